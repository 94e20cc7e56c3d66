#pragma once

// Objective-C++ only: the object that menu items send their action to.

#include <string>

#import <AppKit/AppKit.h>

namespace ombrel::shell::cocoa {

// Receives the id of each chosen menu item, on the main thread.
class MenuEventSink {
public:
    virtual ~MenuEventSink() = default;
    virtual void menu_item_chosen(const std::string& item_id) = 0;
};

}  // namespace ombrel::shell::cocoa

// Target of every tray menu item; the item's id travels as its represented object.
// It does not own the sink, which must outlive it.
@interface OmbrelMenuTarget : NSObject {
    ombrel::shell::cocoa::MenuEventSink* sink_;
}
- (id)initWithSink:(ombrel::shell::cocoa::MenuEventSink*)sink;
- (void)menuItemChosen:(id)sender;
@end
