#include "app/shell_choice.h"
#import "shell/cocoa/cocoa_backend.h"

namespace ombrel {

std::unique_ptr<shell::Backend> make_shell_backend() { return std::make_unique<shell::cocoa::CocoaBackend>(); }

}  // namespace ombrel
