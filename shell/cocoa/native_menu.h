#pragma once

// Objective-C++ only: the native menu of a tray icon, built from the menu model.

#import <AppKit/AppKit.h>

#include "base/result.h"
#include "shell/menu.h"

@class OmbrelMenuTarget;

namespace ombrel::shell::cocoa {

// A new autoreleased menu with one plain item per model entry, in order: the label
// as title, the model's enabled flag, no key equivalent, no check state. Choosing
// an item sends its id to the target.
Result<NSMenu*> build_native_menu(const MenuModel& model, OmbrelMenuTarget* target);

// An autoreleased string of the UTF-8 text, or nil when the text is not valid UTF-8.
NSString* make_ns_string(const std::string& text);

}  // namespace ombrel::shell::cocoa
