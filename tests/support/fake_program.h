#pragma once

#include <filesystem>
#include <string>

#include "tests/support/test_env.h"

namespace ombrel::testing {

// Executable /bin/sh scripts in a fresh directory that is put first on PATH
// while the object lives, so code that runs a program by name finds the fake.
class FakePrograms {
public:
    FakePrograms();
    // Shorthand for one program: FakePrograms("osascript", "exit 0").
    FakePrograms(const std::string& name, const std::string& script_body);
    FakePrograms(const FakePrograms&) = delete;
    FakePrograms& operator=(const FakePrograms&) = delete;

    // Writes `name` with "#!/bin/sh" and the body, mode 0755; returns its path.
    std::filesystem::path add(const std::string& name, const std::string& script_body);

    const std::filesystem::path& dir() const { return dir_.path(); }

private:
    TempDir dir_;
    ScopedEnv path_;
};

// Quotes a text for use as one word in a /bin/sh script.
std::string shell_quote(const std::string& text);

}  // namespace ombrel::testing
