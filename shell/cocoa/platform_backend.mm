#import "shell/cocoa/cocoa_backend.h"

namespace ombrel::shell {

std::unique_ptr<Backend> make_platform_backend() { return std::make_unique<cocoa::CocoaBackend>(); }

}  // namespace ombrel::shell
