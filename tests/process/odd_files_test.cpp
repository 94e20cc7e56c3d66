// The settings file and the identity file as something other than a small
// regular file: a FIFO nobody writes to, a link to an endless device, a
// directory, a huge file. Each is refused as unreadable, at once and without
// reading it, and the program comes up as it does without the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/process/client_fixture.h"

namespace ombrel::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A file of 100 MB that both readers would take if they read it whole: the
// positional form of the settings record, or an identity, followed by blanks.
constexpr const char* kHugePrefix = "[\"china\"]";

void make_huge_file(const fs::path& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const std::string blanks(1 << 20, ' ');
    std::fputs(kHugePrefix, out);
    for (int mib = 0; mib < 100; ++mib) ASSERT_EQ(std::fwrite(blanks.data(), 1, blanks.size(), out), blanks.size());
    ASSERT_EQ(std::fclose(out), 0);
}

struct OddFile {
    const char* kind;
    std::function<void(const fs::path& at, const fs::path& scratch)> make;
    bool readable;  // a link to a regular file is read like the file
};

class OddFilesTest : public ClientFixture {
protected:
    void SetUp() override { make_huge_file(scratch_.path() / "huge"); }
    TempDir scratch_;
};

TEST_F(OddFilesTest, AFileThatIsNotASmallRegularFileIsUnreadableAndTheProgramStillComesUp) {
    const OddFile kinds[] = {
        {"FIFO", [](const fs::path& at, const fs::path&) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0) << errno; }, false},
        {"link to /dev/zero", [](const fs::path& at, const fs::path&) { fs::create_symlink("/dev/zero", at); }, false},
        {"directory", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }, false},
        {"100 MB file", [](const fs::path& at, const fs::path& scratch) { fs::create_hard_link(scratch / "huge", at); },
         false},
        {"link to a small regular file",
         [](const fs::path& at, const fs::path& scratch) {
             write_file(scratch / (at.filename().string() + ".small"), kHugePrefix);
             fs::create_symlink(scratch / (at.filename().string() + ".small"), at);
         },
         true},
    };
    for (const char* name : {"config.json", "device_uuid.txt"}) {
        const bool settings = std::string(name) == "config.json";
        for (const OddFile& kind : kinds) {
            SCOPED_TRACE(std::string(name) + " as " + kind.kind);
            fs::remove_all(data_dir());
            fs::create_directories(data_dir());
            // The other file is an ordinary one, so only this one's reading shows.
            if (settings)
                write_file(data_dir() / "device_uuid.txt", "ordinary-identity");
            else
                save_mode("none");
            kind.make(data_dir() / name, scratch_.path());

            ClientProcess client(options());
            const auto menu = client.wait_for_menu(1, 5s);
            ASSERT_TRUE(menu) << "not up 5 s after the start: " << client.stderr_text();
            wait_until_handled(client);  // every line of the start has been read, not only the menu
            const auto lines = client.stderr_lines();
            auto has = [&](const std::string& line) {
                return std::find(lines.begin(), lines.end(), line) != lines.end();
            };
            auto has_prefix = [&](const std::string& prefix) {
                return std::any_of(lines.begin(), lines.end(),
                                   [&](const std::string& l) { return starts_with(l, prefix); });
            };
            if (settings) {
                EXPECT_EQ(has("INFO - Loaded config: refresh_mode = china"), kind.readable) << client.stderr_text();
                EXPECT_EQ(marked_ids(*menu).empty(), !kind.readable);
                EXPECT_TRUE(has("INFO - Using device UUID: ordinary-identity")) << client.stderr_text();
            } else {
                EXPECT_EQ(has("INFO - Using device UUID: [\"china\"]"), kind.readable) << client.stderr_text();
                EXPECT_EQ(has_prefix("ERROR - Failed to initialize UUID: "), !kind.readable) << client.stderr_text();
                EXPECT_FALSE(has_prefix("INFO - Created new UUID")) << "an unreadable identity is not replaced";
            }
        }
    }
}

}  // namespace
}  // namespace ombrel::testing
