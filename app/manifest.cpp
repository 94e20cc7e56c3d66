#include "app/manifest.h"

#include <string>

#include "app/default_icon.h"

namespace ombrel::manifest {

namespace {
constexpr std::string_view MAIN = MAIN_WINDOW_LABEL;

// The shell's standard core set, then launch at login, then the URL opener.
constexpr Permission PERMISSIONS[] = {
    {"app:name", MAIN},
    {"app:version", MAIN},
    {"app:identifier", MAIN},
    {"app:packaging-type", MAIN},
    {"event:default", MAIN},
    {"image:default", MAIN},
    {"menu:default", MAIN},
    {"path:default", MAIN},
    {"resources:default", MAIN},
    {"tray:default", MAIN},
    {"webview:query", MAIN},
    {"webview:toggle-devtools", MAIN},
    {"window:query", MAIN},
    {"window:toggle-maximize", MAIN},
    {"launch-at-login:enable", MAIN},
    {"launch-at-login:disable", MAIN},
    {"launch-at-login:is-enabled", MAIN},
    {"url-opener:open-url", MAIN},  // schemes: URL_OPENER_SCHEMES
    {"url-opener:reveal-item-in-folder", MAIN},
};
}  // namespace

std::span<const Permission> permissions() { return PERMISSIONS; }

shell::WindowConfig main_window() {
    shell::WindowConfig window;
    window.label = std::string(MAIN_WINDOW_LABEL);
    window.url = "index.html";
    window.width = 0;
    window.height = 0;
    window.visible = false;
    window.transparent = true;
    window.decorations = false;
    window.skip_taskbar = true;
    return window;
}

}  // namespace ombrel::manifest

namespace ombrel {

shell::Context build_app_context() {
    shell::Context context;
    context.product_name = std::string(manifest::PRODUCT_NAME);
    context.version = std::string(manifest::VERSION);
    context.identifier = std::string(manifest::IDENTIFIER);
    context.windows.push_back(manifest::main_window());
    // No page content is shipped: the page table stays empty.
    context.default_window_icon = default_window_icon();
    return context;
}

}  // namespace ombrel
