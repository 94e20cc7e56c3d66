#if __has_feature(objc_arc)
#error "This file manages memory by hand (retain/release): build it without -fobjc-arc"
#endif

#import "shell/cocoa/main_thread_call.h"

#import <Foundation/Foundation.h>

// Carries one piece of work to the main thread; it does not own the work, which outlives the call.
@interface OmbrelMainThreadCall : NSObject {
    const std::function<void()>* work_;
}
- (id)initWithWork:(const std::function<void()>*)work;
- (void)run;
@end

@implementation OmbrelMainThreadCall

- (id)initWithWork:(const std::function<void()>*)work {
    self = [super init];
    if (self != nil) work_ = work;
    return self;
}

- (void)run {
    (*work_)();
}

@end

namespace ombrel::shell::cocoa {

void run_on_main_thread(const std::function<void()>& work) {
    if ([NSThread isMainThread]) {
        work();
        return;
    }
    // Threads other than the main one have no autorelease pool of their own.
    @autoreleasepool {
        OmbrelMainThreadCall* call = [[OmbrelMainThreadCall alloc] initWithWork:&work];
        [call performSelectorOnMainThread:@selector(run) withObject:nil waitUntilDone:YES];
        [call release];
    }
}

}  // namespace ombrel::shell::cocoa
