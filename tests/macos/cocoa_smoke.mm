// Drives the Cocoa backend through its public interface: the tray icon and its menu, menu events, the menu replaced
// from another thread, and the exit request. Built on Linux against GNUstep (and runnable under Xvfb), and buildable
// on macOS as is.
//
//   cocoa_smoke                      run every check, end with status 0 when all hold
//   COCOA_SMOKE_EXIT=N cocoa_smoke   end from inside the loop with status N
//   COCOA_SMOKE_TERMINATE=1 cocoa_smoke
//                                    ask AppKit to terminate, as logout or a Quit
//                                    sent by the system does; prints "terminating"
//                                    and whatever exit handlers or destructors run
//
// No command-line arguments: AppKit takes plain arguments for files to open.
#if __has_feature(objc_arc)
#error "This file manages memory by hand (retain/release): build it without -fobjc-arc"
#endif

#import <AppKit/AppKit.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#import "desktop/desktop_changes.h"
#import "shell/cocoa/cocoa_backend.h"
#import "shell/cocoa/main_thread_call.h"
#import "shell/cocoa/user_notice.h"

#ifdef GNUSTEP
// Menus handed to a status item on a thread other than the main one: AppKit
// objects belong to the main thread.
static int g_menus_set_elsewhere = 0;

// GNUstep's status bar is a stub that makes no items, and its NSStatusItem
// keeps neither menu nor image. This stand-in keeps both, owning its menu as
// AppKit's item does, so the backend's own work can be checked here.
@interface RecordingStatusItem : NSStatusItem {
    NSMenu* menu_;
    NSImage* image_;
    NSString* accessibility_label_;
}
- (void)setAccessibilityLabel:(NSString*)label;
- (NSString*)accessibilityLabel;
@end

@implementation RecordingStatusItem
- (void)dealloc {
    [menu_ release];
    [image_ release];
    [accessibility_label_ release];
    [super dealloc];
}
- (void)setAccessibilityLabel:(NSString*)label {
    [label retain];
    [accessibility_label_ release];
    accessibility_label_ = label;
}
- (NSString*)accessibilityLabel {
    return accessibility_label_;
}
- (void)setMenu:(NSMenu*)menu {
    if (![NSThread isMainThread]) ++g_menus_set_elsewhere;
    [menu retain];
    [menu_ release];
    menu_ = menu;
}
- (NSMenu*)menu {
    return menu_;
}
- (void)setImage:(NSImage*)image {
    [image retain];
    [image_ release];
    image_ = image;
}
- (NSImage*)image {
    return image_;
}
@end
#endif

using ombrel::shell::Icon;
using ombrel::shell::IconImage;
using ombrel::shell::MenuItem;
using ombrel::shell::MenuModel;
using ombrel::Status;
using ombrel::shell::cocoa::CocoaBackend;
using ombrel::shell::cocoa::NoticeCounts;
using ombrel::shell::cocoa::run_on_main_thread;
using ombrel::shell::cocoa::user_notice_counts;

namespace {

// The name the app hands the backend (manifest::PRODUCT_NAME, the bundle's CFBundleName).
constexpr const char* kProductName = "Ombrel Wallpaper";

int g_failures = 0;

NSStatusItem* test_status_item() {
#ifdef GNUSTEP
    return [[[RecordingStatusItem alloc] init] autorelease];
#else
    return ombrel::shell::cocoa::system_status_item();
#endif
}

NSStatusItem* no_status_item() { return nil; }

void check(bool condition, const std::string& what) {
    if (!condition) {
        ++g_failures;
        std::printf("FAIL: %s\n", what.c_str());
    }
}

std::string text_of(NSString* string) {
    const char* utf8 = [string UTF8String];
    return utf8 == NULL ? std::string() : std::string(utf8);
}

MenuModel tray_model(bool marked) {
    const std::string mark = marked ? " \u2713" : "";
    return {
        {"daily_china", "每日壁纸刷新(中国)", true},  {"daily_global", "每日壁纸刷新(国际)" + mark, true},
        {"separator1", "--------------", false},      {"autostart", "开机自启动" + mark, true},
        {"open_website", "打开Ombrel壁纸网站", true}, {"quit", "退出", true},
    };
}

std::vector<std::uint8_t> icon_pixels() {
    std::vector<std::uint8_t> pixels(32 * 32 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return pixels;
}

// Checks that the native menu shows the model: titles, enabled flags, ids, and
// nothing the model does not ask for.
void check_menu_matches(NSMenu* menu, const MenuModel& model, const std::string& when) {
    check(menu != nil, when + ": the status item has a menu");
    if (menu == nil) return;
    check(![menu autoenablesItems], when + ": auto-enabling is off");
    check([menu numberOfItems] == static_cast<NSInteger>(model.size()), when + ": one native item per model item");
    if ([menu numberOfItems] != static_cast<NSInteger>(model.size())) return;
    for (std::size_t i = 0; i < model.size(); ++i) {
        NSMenuItem* item = [menu itemAtIndex:static_cast<NSInteger>(i)];
        const std::string where = when + ": item " + model[i].id;
        check(text_of([item title]) == model[i].label, where + " has the model's label");
        check(([item isEnabled] ? true : false) == model[i].enabled, where + " is enabled as the model says");
        check([[item keyEquivalent] length] == 0, where + " has no key equivalent");
        check([item state] == NSControlStateValueOff, where + " has no native check state");
        check([item submenu] == nil, where + " has no submenu");
        check(![item isSeparatorItem], where + " is a plain item");
        check(text_of([item representedObject]) == model[i].id, where + " carries its id");
    }
}

// Chooses every item through the menu, as a click would, and returns the ids delivered.
std::vector<std::string> choose_every_item(NSMenu* menu, std::vector<std::string>& events) {
    events.clear();
    for (NSInteger i = 0; i < [menu numberOfItems]; ++i) {
        NSMenuItem* item = [menu itemAtIndex:i];
        if ([item isEnabled]) [menu performActionForItemAtIndex:i];
    }
    return events;
}

std::vector<std::string> enabled_ids(const MenuModel& model) {
    std::vector<std::string> ids;
    for (const MenuItem& item : model)
        if (item.enabled) ids.push_back(item.id);
    return ids;
}

NSBitmapImageRep* bitmap_of(NSImage* image) {
    NSArray* reps = [image representations];
    for (NSUInteger i = 0; i < [reps count]; ++i) {
        id rep = [reps objectAtIndex:i];
        if ([rep isKindOfClass:[NSBitmapImageRep class]]) return (NSBitmapImageRep*)rep;
    }
    return nil;
}

NSImage* image_of(NSStatusItem* item) {
#ifdef GNUSTEP
    return [item image];
#else
    return [[item button] image];
#endif
}

// What VoiceOver reads for the icon: its button's label (the stand-in item's own on GNUstep).
NSString* accessibility_label_of(NSStatusItem* item) {
#ifdef GNUSTEP
    return [(RecordingStatusItem*)item accessibilityLabel];
#else
    return [[item button] accessibilityLabel];
#endif
}

void run_smoke() {
    auto backend = std::make_unique<CocoaBackend>(kProductName, test_status_item);
    CocoaBackend& shell = *backend;

    // The loop never returns, so these locals outlive every callback.
    std::vector<std::string> event_log;
    std::vector<std::string>* events = &event_log;
    bool main_thread_only = true;
    bool* on_main_thread = &main_thread_only;
    int ready_count = 0;
    int* ready_calls = &ready_count;
    bool quit_ends_run = false;  // set for the last event only
    auto handler = [&](const std::string& item_id) {
        if (![NSThread isMainThread]) *on_main_thread = false;
        events->push_back(item_id);
        // What the application does: a feed choice rebuilds the whole menu from
        // inside the event, releasing the item being chosen.
        if (item_id == "daily_global") {
            check(shell.set_menu(tray_model(true)).ok(), "the menu is replaced from inside an event");
        }
        if (item_id == "quit" && quit_ends_run) {
            if (g_failures == 0) std::printf("cocoa smoke: all checks passed\n");
            shell.exit(g_failures == 0 ? 0 : 1);
        }
    };

    auto on_ready = [&]() {
        ++*ready_calls;
        check(*ready_calls == 1, "the ready action runs once");
        check([NSThread isMainThread], "the ready action runs on the main thread");
        check(!shell.set_menu(tray_model(false)).ok(), "no menu can be set before the tray icon exists");

        std::vector<std::uint8_t> pixels = icon_pixels();
        Icon short_icon{32, 32, std::span<const std::uint8_t>(pixels.data(), pixels.size() - 1)};
        check(!shell.create_tray(short_icon, tray_model(false)).ok(), "an icon with too few bytes fails");
        Icon empty_icon{0, 0, {}};
        check(!shell.create_tray(empty_icon, tray_model(false)).ok(), "an empty icon fails");

        // With the drawing at twice the size beside it, for a Retina menu bar.
        const std::vector<std::uint8_t> sharp_pixels(64 * 64 * 4, 0x5a);
        const IconImage drawings[] = {{32, 32, std::span<const std::uint8_t>(pixels)},
                                      {64, 64, std::span<const std::uint8_t>(sharp_pixels)}};
        Icon icon{32, 32, std::span<const std::uint8_t>(pixels), drawings};
        CocoaBackend without_status_bar(kProductName, no_status_item);
        check(!without_status_bar.create_tray(icon, tray_model(false)).ok(), "no status item means no tray icon");

        const MenuModel first = tray_model(false);
        auto tray = shell.create_tray(icon, first);
        check(tray.ok(), "the tray icon is created");
        if (!tray.ok()) {
            std::printf("create_tray: %s\n", tray.error().c_str());
            shell.exit(1);
        }
        check(!shell.create_tray(icon, first).ok(), "a second tray icon fails");
        NSStatusItem* item = shell.status_item();
        check(item != nil, "the status item exists");
        NSString* label = accessibility_label_of(item);
        check(label != nil && [label isEqualToString:[NSString stringWithUTF8String:kProductName]],
              "the icon carries the product's name for VoiceOver");

        // Opening the app again reaches the icon's menu through the delegate, which has nothing
        // else for AppKit to do. GNUstep's stand-in item has no window in a menu bar, so the menu
        // is not opened and the reason is given instead.
        check(![[NSApp delegate] applicationShouldHandleReopen:NSApp hasVisibleWindows:NO],
              "a reopen leaves AppKit nothing to do");
        const std::optional<std::string> why_not = shell.show_menu_from_icon();
        check(why_not.has_value() && why_not->starts_with("the menu-bar icon is not on screen"),
              "an icon with no window on screen is not clicked, and says why");

        // The picture: a copy of the pixels, drawn at menu-bar size.
        const std::vector<std::uint8_t> expected = pixels;
        std::fill(pixels.begin(), pixels.end(), 0);
        NSImage* image = image_of(item);
        check(image != nil, "the status item shows a picture");
        check([image size].width == 18 && [image size].height == 18, "the picture is 18 x 18 points");
        NSBitmapImageRep* bitmap = bitmap_of(image);
        check(bitmap != nil && [bitmap pixelsWide] == 32 && [bitmap pixelsHigh] == 32, "the bitmap is 32 x 32 pixels");
        NSArray* representations = [image representations];
        NSBitmapImageRep* sharp = [representations count] == 2 ? [representations objectAtIndex:1] : nil;
        check(sharp != nil && [sharp pixelsWide] == 64 && [sharp size].width == 18,
              "a 64-pixel drawing of the same 18 points stands beside it for Retina screens");
        if (bitmap != nil) {
#ifdef GNUSTEP
            const NSBitmapFormat straight_alpha = NSAlphaNonpremultipliedBitmapFormat;
#else
            const NSBitmapFormat straight_alpha = NSBitmapFormatAlphaNonpremultiplied;
#endif
            check(([bitmap bitmapFormat] & straight_alpha) != 0, "the bitmap has straight alpha");
            check(std::memcmp([bitmap bitmapData], expected.data(), expected.size()) == 0,
                  "the bitmap holds its own copy of the pixels");
        }

        NSMenu* menu = [[item menu] retain];
        check_menu_matches(menu, first, "first menu");
        std::vector<std::string> ids = enabled_ids(first);
        check(choose_every_item(menu, *events) == ids, "each enabled item delivers its own id, in order");

        // The event for daily_global replaced the menu: a new menu with the marks, same icon.
        NSMenu* second = [item menu];
        check(second != menu, "the whole menu was swapped");
        check(shell.status_item() == item, "the status item stays");
        check(image_of(item) == image, "the picture stays");
        check_menu_matches(second, tray_model(true), "replaced menu");
        [menu release];

        MenuModel broken = tray_model(false);
        broken[0].label = "\xff\xfe";
        check(!shell.set_menu(broken).ok(), "a label that is not UTF-8 fails");
        check([item menu] == second, "a failed rebuild keeps the previous menu");

        check(*on_main_thread, "menu events arrive on the main thread");

        // A change of displays (posted to the default center) reaches the watch; the Space name on the
        // default center does not (macOS posts it to the workspace's own center, which GNUstep serves
        // through its distributed notification daemon, so that delivery is left to a Mac).
        static int desktop_changes = 0;
        ombrel::desktop::watch_desktop_changes([] { ++desktop_changes; });
        [[NSNotificationCenter defaultCenter] postNotificationName:NSApplicationDidChangeScreenParametersNotification
                                                            object:NSApp];
        check(desktop_changes == 1, "a change of displays is reported");
        [[NSNotificationCenter defaultCenter] postNotificationName:@"NSWorkspaceActiveSpaceDidChangeNotification"
                                                            object:nil];
        check(desktop_changes == 1, "the Space notification is not taken from the default center");

        // What the command thread does: set_menu from another thread returns once the main
        // thread has swapped the menu, and hands back the error when it could not. The checks
        // and the quit go back to the main thread; the loop keeps running meanwhile.
        std::thread([&shell, item, second, events, &quit_ends_run] {
            const MenuModel third = tray_model(false);
            const Status set_elsewhere = shell.set_menu(third);
            NSMenu* after = [item menu];
            MenuModel broken_elsewhere = tray_model(true);
            broken_elsewhere[3].label = "\xc3";
            const Status failed_elsewhere = shell.set_menu(broken_elsewhere);
            NSMenu* after_failure = [item menu];
            // A notice from the command thread returns at once and is posted on the main thread.
            shell.show_notice({"choice_not_saved", "无法保存壁纸选择", "请检查磁盘空间。", ""});
            run_on_main_thread([] {});  // the post, queued before, has run
            run_on_main_thread([&] {
                const NoticeCounts counts = user_notice_counts();
                check(counts.delivered + counts.dropped == 1, "the notice reached the notification centre once");
#ifdef GNUSTEP
                // Debian's GNUstep declares NSUserNotificationCenter but has none: dropped, with a log line.
                check(counts.dropped == 1, "without a notification centre the notice is dropped");
#endif
                check(set_elsewhere.ok(), "set_menu from another thread succeeds");
                check(after != second, "the menu was swapped before set_menu returned to the other thread");
                check_menu_matches(after, third, "menu set from another thread");
                check(!failed_elsewhere.ok() && failed_elsewhere.error() == "menu item autostart is not valid UTF-8",
                      "the error of a failed set_menu reaches the other thread");
                check(after_failure == after, "a failed set_menu from another thread keeps the menu");
#ifdef GNUSTEP
                check(g_menus_set_elsewhere == 0, "the status item gets its menus on the main thread only");
#endif

                // Ends the run through the quit item's handler.
                events->clear();
                quit_ends_run = true;
                const NSInteger quit_index = [after indexOfItemWithRepresentedObject:@"quit"];
                check(quit_index == 5, "quit is the last item");
                [after performActionForItemAtIndex:quit_index];
                std::printf("FAIL: the exit request returned\n");
                std::fflush(stdout);
                std::_Exit(1);
            });
        }).detach();
    };

    backend.release();  // ends with the process
    shell.run(on_ready, handler);
}

// Reports, on standard output, when static destructors run at the end.
struct DestructorWitness {
    ~DestructorWitness() { std::printf(" and static destructors ran"); }
};

void report_exit_handlers() { std::printf(" and exit handlers ran"); }

}  // namespace

int main() {
    @autoreleasepool {
        if (std::getenv("COCOA_SMOKE_TERMINATE") != nullptr) {
            static DestructorWitness witness;
            std::atexit(report_exit_handlers);
            static CocoaBackend* backend = new CocoaBackend(kProductName);  // ends with the process
            backend->run(
                []() {
                    // No newline: ending the process must flush what is buffered.
                    std::printf("terminating");
                    [NSApp terminate:nil];
                    std::printf(" and terminate: returned");
                    std::fflush(stdout);
                    std::_Exit(3);
                },
                [](const std::string&) {});
        }
        if (const char* exit_status = std::getenv("COCOA_SMOKE_EXIT")) {
            static const int code = std::atoi(exit_status);
            static CocoaBackend* backend = new CocoaBackend(kProductName);  // ends with the process
            backend->run(
                []() {
                    // No newline: the exit request must flush what is buffered.
                    std::printf("ending with %d", code);
                    backend->exit(code);
                },
                [](const std::string&) {});
        }
        run_smoke();
    }
    return 1;
}
