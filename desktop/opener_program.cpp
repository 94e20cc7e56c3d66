/*
 * Turns a program record into a table entry whose probe and open action both search PATH, so a
 * program that vanishes between the two still gives unavailable.
 */
#include "desktop/opener_program.h"

#include <string>
#include <vector>

#include "desktop/launcher_run.h"
#include "desktop/program_search.h"

namespace ombrel::desktop {

UrlOpenerMethod program_opener(const UrlOpenerProgram& program) {
    // Both lambdas outlive this call, so they hold copies of the record and this text.
    const std::string absent = std::string(program.program) + " not found on PATH";
    auto probe = [program, absent]() -> Status {
        if (find_program(program.program)) return {};
        return make_unavailable(absent);
    };
    auto open = [program, absent](const std::string& url, const LateFailure& late_failure) -> Status {
        const auto found = find_program(program.program);
        if (!found) return make_unavailable(absent);
        std::vector<std::string> args;
        // Null slots are skipped: kXdgOpen runs with the URL alone, kGioOpen with open and then
        // the URL.
        for (const char* option : program.options)
            if (option != nullptr) args.emplace_back(option);
        args.push_back(url);
        return run_launcher(*found, args, late_failure);
    };
    return {probe, open};
}

}  // namespace ombrel::desktop
