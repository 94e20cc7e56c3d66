// Whole-file reads and writes for the tests, the same on every platform.
#include <fstream>
#include <sstream>

#include "tests/support/test_env.h"

namespace ombrel::testing {

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace ombrel::testing
