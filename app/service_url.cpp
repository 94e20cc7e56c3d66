#include "app/service_url.h"

#ifndef OMBREL_SERVICE_URL
#error "OMBREL_SERVICE_URL must be defined by the build"
#endif

namespace ombrel {

std::string_view service_base_url() { return OMBREL_SERVICE_URL; }

}  // namespace ombrel
