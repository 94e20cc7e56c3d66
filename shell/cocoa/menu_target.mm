#if __has_feature(objc_arc)
#error "This file manages memory by hand (retain/release): build it without -fobjc-arc"
#endif

#import "shell/cocoa/menu_target.h"

@implementation OmbrelMenuTarget

- (id)initWithSink:(ombrel::shell::cocoa::MenuEventSink*)sink {
    self = [super init];
    if (self != nil) sink_ = sink;
    return self;
}

- (void)menuItemChosen:(id)sender {
    if (![sender isKindOfClass:[NSMenuItem class]]) return;
    NSMenuItem* item = (NSMenuItem*)sender;
    // The handler may replace the whole menu, which releases this item while
    // AppKit still holds it as the sender: keep it alive until the pool drains.
    [[item retain] autorelease];
    id represented = [item representedObject];
    if (![represented isKindOfClass:[NSString class]]) return;
    const char* utf8 = [(NSString*)represented UTF8String];
    if (utf8 == NULL) return;
    const std::string id_text(utf8);
    sink_->menu_item_chosen(id_text);
}

@end
