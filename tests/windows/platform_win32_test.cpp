// The Win32 file, identity and text wrappers, with names outside ASCII as a
// Chinese user's profile gives them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/log_sink.h"
#include "platform/directory_files.h"
#include "platform/file_io.h"
#include "platform/host_system.h"
#include "platform/this_process.h"
#include "platform/windows_text.h"
#include "tests/support/test_env.h"

namespace ombrel::platform {
namespace {

std::string utf8_of(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

class Win32FilesTest : public ::testing::Test {
protected:
    // A folder whose name holds Chinese characters and a blank, with "/" as the program writes paths.
    void SetUp() override {
        dir_ = utf8_of(temp_.path()) + "/壁纸 目录";
        ASSERT_TRUE(create_directories(dir_ + "/子/孙").ok());
    }
    testing::TempDir temp_;
    std::string dir_;
};

TEST_F(Win32FilesTest, WholeFilesRoundTripAndReplaceLeavesNoTemporaryFile) {
    const std::string path = dir_ + "/设置.json";
    EXPECT_EQ(entry_kind(path), EntryKind::absent);
    ASSERT_TRUE(write_whole_file(path, "first").ok());
    EXPECT_EQ(read_whole_file(path).value(), "first");
    EXPECT_EQ(entry_kind(path), EntryKind::regular_file);
    EXPECT_EQ(entry_kind(dir_), EntryKind::other);

    // Replacing an existing file and creating a new one both go through a temporary file and a move.
    ASSERT_TRUE(replace_file_atomically(path, std::string(100000, 'x')).ok());
    EXPECT_EQ(read_whole_file(path).value(), std::string(100000, 'x'));
    ASSERT_TRUE(replace_file_atomically(dir_ + "/新.txt", "new", ".part-").ok());
    EXPECT_EQ(read_whole_file(dir_ + "/新.txt").value(), "new");

    std::set<std::string> names;
    for (const auto& file : regular_files_in(dir_)) names.insert(file.name);
    EXPECT_EQ(names, (std::set<std::string>{"设置.json", "新.txt"}));

    ASSERT_TRUE(remove_file(path).ok());
    EXPECT_FALSE(path_exists(path));
    EXPECT_FALSE(remove_file(path).ok());
    EXPECT_FALSE(read_whole_file(path).ok());
}

// A data folder deeper than the 260 characters of old (a long profile path): the
// files of the data directory go through all the same. On Windows this holds
// where long paths are enabled and the manifest declares them.
TEST_F(Win32FilesTest, FilesInAFolderPastTwoHundredSixtyCharacters) {
    std::string deep = dir_;
    while (deep.size() <= 300) deep += "/" + std::string(40, 'd') + "壁纸";
    deep += "/.ombrel-wallpaper-client";
    ASSERT_TRUE(create_directories(deep).ok());
    const std::string picture = deep + "/" + std::string(60, 'p') + ".jpg";
    ASSERT_GT(to_wide(picture).size(), 300u);
    ASSERT_TRUE(write_whole_file(deep + "/config.json", "{}").ok());
    ASSERT_TRUE(replace_file_atomically(picture, std::string(5000, 'x')).ok());
    EXPECT_EQ(read_whole_file(picture).value(), std::string(5000, 'x'));
    EXPECT_EQ(entry_kind(picture), EntryKind::regular_file);
    EXPECT_EQ(regular_files_in(deep).size(), 2u);
    ASSERT_TRUE(remove_file(picture).ok());
    EXPECT_FALSE(path_exists(picture));
}

// What the build put into the executable's manifest, as the loader reads it.
TEST(Win32ManifestTest, DeclaresLongPathsAndPerMonitorScale) {
    HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr);
    const std::string manifest(static_cast<const char*>(::LockResource(::LoadResource(nullptr, found))),
                               ::SizeofResource(nullptr, found));
    EXPECT_NE(manifest.find(R"(<longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true<)"),
              std::string::npos)
        << manifest;
    EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor<"), std::string::npos);
}

TEST_F(Win32FilesTest, AReplacementDroppedBeforeCommitLeavesTheTargetAlone) {
    const std::string path = dir_ + "/picture.jpg";
    ASSERT_TRUE(write_whole_file(path, "old").ok());
    {
        FileReplacement replacement;
        ASSERT_TRUE(replacement.open(path, ".partial-").ok());
        ASSERT_TRUE(replacement.append("new bytes").ok());
        EXPECT_EQ(regular_files_in(dir_).size(), 2u);  // the target and the temporary file
    }
    EXPECT_EQ(read_whole_file(path).value(), "old");
    EXPECT_EQ(regular_files_in(dir_).size(), 1u);

    FileReplacement replacement;
    ASSERT_TRUE(replacement.open(path).ok());
    ASSERT_TRUE(replacement.append("new").ok());
    ASSERT_TRUE(replacement.commit().ok());
    EXPECT_EQ(read_whole_file(path).value(), "new");
    EXPECT_FALSE(replacement.append("more").ok());  // nothing open after the commit
}

TEST_F(Win32FilesTest, FailuresCarryTheSystemsText) {
    // A file another program holds open without sharing cannot be replaced; nothing is left behind.
    const std::string locked = dir_ + "/locked.txt";
    ASSERT_TRUE(write_whole_file(locked, "keep").ok());
    HANDLE holder = ::CreateFileW(to_native_path(locked).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    const Status refused = replace_file_atomically(locked, "lost");
    ::CloseHandle(holder);
    ASSERT_FALSE(refused.ok());
    EXPECT_FALSE(refused.error().empty());
    EXPECT_EQ(read_whole_file(locked).value(), "keep");
    EXPECT_EQ(regular_files_in(dir_).size(), 1u);
    // A folder under the name cannot be written either.
    EXPECT_FALSE(replace_file_atomically(dir_ + "/子", "x").ok());
    EXPECT_EQ(regular_files_in(dir_).size(), 1u);

    // A file in the way of a folder.
    const Status blocked = create_directories(locked + "/below");
    ASSERT_FALSE(blocked.ok());
    EXPECT_FALSE(blocked.error().empty());
    EXPECT_TRUE(create_directories(dir_ + "/子/孙").ok());  // already there
}

TEST_F(Win32FilesTest, IdentityIgnoresTheCaseOfTheNameAndTimesAreRecent) {
    ASSERT_TRUE(write_whole_file(dir_ + "/Picture.JPG", "p").ok());
    ASSERT_TRUE(write_whole_file(dir_ + "/other.jpg", "o").ok());
    const auto upper = identity_of(dir_ + "/Picture.JPG");
    const auto lower = identity_of(dir_ + "/picture.jpg");
    ASSERT_TRUE(upper && lower);
    EXPECT_EQ(*upper, *lower);
    EXPECT_NE(*upper, *identity_of(dir_ + "/other.jpg"));
    EXPECT_FALSE(identity_of(dir_ + "/missing.jpg"));

    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (const auto& file : regular_files_in(dir_)) {
        EXPECT_EQ(file.bytes, 1u) << file.name;
        EXPECT_NEAR(static_cast<double>(file.modified_ns / 1000000000), static_cast<double>(now), 120.0) << file.name;
    }
}

TEST(Win32PlatformTest, WideTextRoundTripsAndReplacesWhatIsIllFormed) {
    EXPECT_EQ(to_wide("每日壁纸刷新(国际) ✓"), L"每日壁纸刷新(国际) ✓");
    EXPECT_EQ(from_wide(L"退出 \U0001F600"), "退出 \xF0\x9F\x98\x80");
    EXPECT_EQ(to_wide("a\xFF"
                      "b"),
              L"a\uFFFDb");
    EXPECT_EQ(from_wide(std::wstring(L"a") + wchar_t(0xD800) + L"b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(to_native_path("C:/users/名字/.ombrel-wallpaper-client/a.jpg"),
              L"C:\\users\\名字\\.ombrel-wallpaper-client\\a.jpg");
}

TEST(Win32PlatformTest, HomeIsTheProfileFolderAndTheExecutableIsThisOne) {
    wchar_t profile[MAX_PATH] = {};
    ASSERT_GT(::GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH), 0u);
    std::string expected = from_wide(profile);
    std::replace(expected.begin(), expected.end(), '\\', '/');
    const auto home = data_home_directory();
    ASSERT_TRUE(home.ok()) << home.error();
    EXPECT_EQ(home.value(), expected);
    // HOME plays no part on Windows.
    const testing::ScopedEnv unset("HOME", std::nullopt);
    EXPECT_EQ(data_home_directory().value(), expected);
    EXPECT_EQ(user_home_directory().value(), expected);

    const auto self = executable_path();
    ASSERT_TRUE(self.ok()) << self.error();
    EXPECT_TRUE(self.value().ends_with("windows_tests.exe")) << self.value();
    EXPECT_TRUE(path_exists(self.value()));
}

TEST(Win32PlatformTest, EntropyFillsLargeBuffersAndTheProcessIdIsTheSystems) {
    std::array<std::uint8_t, 4096> first{};
    std::array<std::uint8_t, 4096> second{};
    ASSERT_TRUE(fill_random_bytes(first).ok());
    ASSERT_TRUE(fill_random_bytes(second).ok());
    EXPECT_NE(first, second);
    EXPECT_EQ(std::set<std::uint8_t>(first.begin(), first.end()).size(), 256u);

    EXPECT_EQ(current_process_id(), static_cast<ProcessId>(::GetCurrentProcessId()));
}

// A temporary file its writer still holds open stays; once closed, the sweep may take it.
TEST(Win32PlatformTest, AFileSomeoneHasOpenIsNotRemoved) {
    testing::TempDir dir;
    const std::string path = (dir.path() / ".ombrel-download-1-0").string();
    HANDLE writer = ::CreateFileW(to_native_path(path).c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(remove_unless_locked(path));
    EXPECT_TRUE(path_exists(path));
    ::CloseHandle(writer);
    EXPECT_TRUE(remove_unless_locked(path));
    EXPECT_FALSE(path_exists(path));
}

// The process as the Start menu or the login starts a program of the GUI subsystem: no standard error.
class NoStandardError {
public:
    NoStandardError() : saved_(::_dup(2)) { ::_close(2); }
    ~NoStandardError() {
        ::_dup2(saved_, 2);
        ::_close(saved_);
    }
    NoStandardError(const NoStandardError&) = delete;
    NoStandardError& operator=(const NoStandardError&) = delete;

private:
    int saved_;
};

// Standard error on the NUL device, as a launcher may start the program: open, and dropping all.
class NulStandardError {
public:
    NulStandardError() : saved_(::_dup(2)) {
        const int nul = ::_wopen(L"NUL", _O_WRONLY);
        ::_dup2(nul, 2);
        ::_close(nul);
    }
    ~NulStandardError() {
        ::_dup2(saved_, 2);
        ::_close(saved_);
    }
    NulStandardError(const NulStandardError&) = delete;
    NulStandardError& operator=(const NulStandardError&) = delete;

private:
    int saved_;
};

std::string run_line_pattern(const std::string& version) {
    return R"(INFO - Ombrel Wallpaper )" + std::regex_replace(version, std::regex(R"(\.)"), R"(\.)") +
           R"( started (\d{4})-(\d\d)-(\d\d) (\d\d):(\d\d):(\d\d) \(UTC[+-]\d\d:\d\d\)\n)";
}

// Each run's lines in the log file follow one line with the version and the local date and time,
// whatever standard error is: none, the NUL device, or a file (or a console, or a pipe) that gets
// the lines as well, without that line.
TEST(Win32LogFileTest, EachRunStartsWithItsVersionAndLocalTime) {
    const testing::TempDir temp;
    const std::filesystem::path file = temp.path() / "数据" / "ombrel-wallpaper-client.log";
    enum class StandardError { none, nul, file };
    struct Run {
        std::string version;
        StandardError standard_error;
        std::size_t filled_before;  // bytes of older runs already in the file
        std::vector<std::string> lines;
        std::string file_after;  // a pattern of the whole file
    };
    const std::string first = run_line_pattern("1.2.3") + "INFO - 一\nERROR - two\n";
    const std::string second = first + run_line_pattern("1.2.4") + "WARN - three\n";
    const std::string third = second + run_line_pattern("1.2.5") + "INFO - on standard error too\n";
    const Run runs[] = {
        {"1.2.3", StandardError::none, 0, {"INFO - 一\n", "ERROR - two\n"}, first},
        {"1.2.4", StandardError::nul, 0, {"WARN - three\n"}, second},
        {"1.2.5", StandardError::file, 0, {"INFO - on standard error too\n"}, third},
        // A full file is moved aside to ….log.1; the new one starts with the run's line too.
        {"1.2.6",
         StandardError::none,
         1024 * 1024 - 20,
         {"INFO - after the move\n"},
         run_line_pattern("1.2.6") + "INFO - after the move\n"},
    };
    for (const auto& run : runs) {
        if (run.filled_before > 0) {
            std::FILE* out = ::_wfopen(file.c_str(), L"wb");
            ASSERT_NE(out, nullptr);
            const std::string filler(run.filled_before, 'x');
            std::fwrite(filler.data(), 1, filler.size(), out);
            std::fclose(out);
        }
        std::string on_standard_error;
        {
            const auto path = file.u8string();
            log::set_log_file(std::string(path.begin(), path.end()), "Ombrel Wallpaper " + run.version);
            std::optional<NoStandardError> closed;
            std::optional<NulStandardError> nul;
            std::optional<testing::CapturedStderr> captured;
            switch (run.standard_error) {
                case StandardError::none: closed.emplace(); break;
                case StandardError::nul: nul.emplace(); break;
                case StandardError::file: captured.emplace(); break;
            }
            for (const auto& line : run.lines) log::write_log_line(line);
            if (captured) on_standard_error = captured->text();
        }
        const std::string text = testing::read_file(file);
        EXPECT_TRUE(std::regex_match(text, std::regex(run.file_after))) << run.version << ":\n" << text;
        if (run.standard_error == StandardError::file) {
            EXPECT_EQ(on_standard_error, run.lines.front());
        }
        if (run.filled_before > 0) {
            EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(file).concat(L".1")), run.filled_before);
        }
    }
    // The time is the local time of the run.
    std::smatch when;
    const std::string text = testing::read_file(file);
    ASSERT_TRUE(std::regex_search(text, when, std::regex(run_line_pattern("1.2.6"))));
    SYSTEMTIME logged{};
    logged.wYear = static_cast<WORD>(std::stoi(when[1]));
    logged.wMonth = static_cast<WORD>(std::stoi(when[2]));
    logged.wDay = static_cast<WORD>(std::stoi(when[3]));
    logged.wHour = static_cast<WORD>(std::stoi(when[4]));
    logged.wMinute = static_cast<WORD>(std::stoi(when[5]));
    logged.wSecond = static_cast<WORD>(std::stoi(when[6]));
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    const auto seconds = [](const SYSTEMTIME& time) {
        FILETIME file_time{};
        ::SystemTimeToFileTime(&time, &file_time);
        return static_cast<double>((static_cast<unsigned long long>(file_time.dwHighDateTime) << 32) |
                                   file_time.dwLowDateTime) /
               1e7;
    };
    EXPECT_NEAR(seconds(logged), seconds(now), 120.0);
    log::set_log_file("", "");
}

}  // namespace
}  // namespace ombrel::platform
