#include "menu/launch_at_login_plugin.h"

#include <utility>

#include "platform/executable_path.h"

namespace ombrel {

namespace {

class LaunchAtLoginPlugin final : public shell::Plugin {
public:
    explicit LaunchAtLoginPlugin(desktop::LoginItemTable methods) : methods_(methods) {}

    Status initialize(shell::App& app) override {
        auto program = platform::executable_path();
        if (!program) return program.error_record();
        const shell::Context& context = app.context();
        app.manage(std::make_shared<desktop::LaunchAtLogin>(
            methods_, desktop::LoginEntry{context.product_name, std::move(program).value(), {}, context.identifier}));
        return {};
    }

private:
    desktop::LoginItemTable methods_;
};

}  // namespace

std::unique_ptr<shell::Plugin> launch_at_login_plugin(desktop::LoginItemTable methods) {
    return std::make_unique<LaunchAtLoginPlugin>(methods);
}

}  // namespace ombrel
