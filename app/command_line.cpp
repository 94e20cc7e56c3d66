#include "app/command_line.h"

#include <cstdio>
#include <string_view>

#include "app/manifest.h"

namespace ombrel {

namespace {

void print_usage(std::FILE* out) {
    std::fprintf(out, "Usage: %.*s [--console]\n", static_cast<int>(manifest::PACKAGE_NAME.size()),
                 manifest::PACKAGE_NAME.data());
}

}  // namespace

CommandLine read_command_line(int argc, char** argv) {
    CommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--console") {
            line.console_forced = true;
        } else if (arg == "--help" || arg == "-h") {
            print_usage(stdout);
            line.exit_status = 0;
            return line;
        } else {
            std::fprintf(stderr, "%.*s: unknown option '%s'\n", static_cast<int>(manifest::PACKAGE_NAME.size()),
                         manifest::PACKAGE_NAME.data(), argv[i]);
            print_usage(stderr);
            line.exit_status = 2;
            return line;
        }
    }
    return line;
}

}  // namespace ombrel
