#include "wallpaper/pipeline_config.h"

#include "app/service_url.h"

namespace ombrel {

const PipelineConfig& default_pipeline_config() {
    static const PipelineConfig config{std::string(service_base_url()), std::string()};
    return config;
}

}  // namespace ombrel
