#include "desktop/setter_root_window.h"

#include "desktop/desktop_environment.h"
#include "desktop/picture_program.h"

namespace ombrel::desktop {

SetterMethod root_window_setter(const RootWindowProgram& program) {
    auto set_picture = [program](const std::string& path) -> Status {
        const std::string tool = program.program;
        auto found = find_setter_program(tool);
        if (!found) return found.error_record();
        std::vector<std::string> args;
        for (const char* option : program.options)
            if (option != nullptr) args.emplace_back(option);
        args.push_back(path);
        auto done = run_setter_program(tool, found.value(), args);
        if (!done) return done.error_record();
        log_setter_success(tool);
        return {};
    };
    return {plain_x11_probe, set_picture};
}

}  // namespace ombrel::desktop
