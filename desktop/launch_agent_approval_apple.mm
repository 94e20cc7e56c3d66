#if __has_feature(objc_arc)
#error "This file manages memory by hand (retain/release): build it without -fobjc-arc"
#endif

#import "desktop/launch_agent_approval.h"

#import <Foundation/Foundation.h>
#import <ServiceManagement/ServiceManagement.h>

namespace ombrel::desktop {

AgentApproval launch_agent_approval(const std::string& plist_path) {
    if (@available(macOS 13.0, *)) {
        @autoreleasepool {
            NSString* path = [[[NSString alloc] initWithBytes:plist_path.data()
                                                       length:plist_path.size()
                                                     encoding:NSUTF8StringEncoding] autorelease];
            // A path that is not UTF-8 cannot be asked about; the file decides, as before macOS 13.
            if (path == nil) return AgentApproval::file_decides;
            const SMAppServiceStatus status = [SMAppService statusForLegacyURL:[NSURL fileURLWithPath:path
                                                                                          isDirectory:NO]];
            // Not registered or not found: the system has not read the file yet; launchd will at login.
            return status == SMAppServiceStatusRequiresApproval ? AgentApproval::switched_off
                                                                : AgentApproval::file_decides;
        }
    }
    return AgentApproval::file_decides;
}

}  // namespace ombrel::desktop
