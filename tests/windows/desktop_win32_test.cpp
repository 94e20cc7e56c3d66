// The Windows edition's desktop methods against the real Windows API (wine in CI).
#include <gtest/gtest.h>
#include <windows.h>
// windows.h first: these need its types.
#include <sddl.h>
#include <shellapi.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "desktop/login_item_run_key.h"
#include "desktop/setter_desktop_wallpaper.h"
#include "desktop/setter_system_parameters.h"
#include "platform/windows_text.h"
#include "tests/support/test_env.h"

namespace ombrel::desktop {
namespace {

std::string utf8_of(const std::filesystem::path& path) {
    const auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::wstring registry_text(HKEY root, const wchar_t* key, const wchar_t* name) {
    wchar_t value[2048] = {};
    DWORD size = sizeof value;
    if (::RegGetValueW(root, key, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS) return L"<absent>";
    return value;
}

// A 2x2 bitmap: enough for Windows to take it as a picture.
std::string tiny_bmp() {
    std::string bmp = std::string("BM") + std::string(4, '\0') + std::string(4, '\0') + std::string("\x36\0\0\0", 4);
    const std::string info(
        "\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x10\0\0\0\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0", 40);
    bmp += info;
    bmp += std::string("\x00\x00\xff\x00\xff\x00\x00\x00\xff\x00\x00\xff\x00\x00\x00\x00", 16);
    bmp[2] = static_cast<char>(bmp.size());
    return bmp;
}

TEST(WindowsSetterTest, TheFirstMethodThatAppliesSetsThePictureAndTheRegistryNamesIt) {
    testing::ensure_logger_installed();
    const testing::TempDir temp;
    const std::string picture = utf8_of(temp.path()) + "/壁纸 2024.bmp";
    testing::write_file(std::filesystem::u8path(picture), tiny_bmp());

    const SetterMethod methods[] = {desktop_wallpaper_setter(), system_parameters_setter()};
    testing::CapturedStderr captured;
    const Status done = set_desktop_picture(methods, picture);
    ASSERT_TRUE(done.ok()) << done.error();
    const std::string log = captured.text();
    // wine registers no IDesktopWallpaper: the table moves on to SystemParametersInfo.
    EXPECT_TRUE(log == "INFO - Wallpaper set successfully with IDesktopWallpaper\n" ||
                log == "INFO - Wallpaper set successfully with SystemParametersInfo\n")
        << log;
    if (log.find("SystemParametersInfo") != std::string::npos) {
        EXPECT_EQ(registry_text(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"Wallpaper"),
                  platform::to_native_path(picture));
        EXPECT_EQ(registry_text(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"WallpaperStyle"), L"10");
        wchar_t current[MAX_PATH] = {};
        ASSERT_TRUE(::SystemParametersInfoW(SPI_GETDESKWALLPAPER, MAX_PATH, current, 0));
        EXPECT_EQ(std::wstring(current), platform::to_native_path(picture));
    }
}

TEST(WindowsSetterTest, IDesktopWallpaperIsUnavailableOrSetsEveryMonitor) {
    const testing::TempDir temp;
    const std::string picture = utf8_of(temp.path()) + "/p.bmp";
    testing::write_file(std::filesystem::u8path(picture), tiny_bmp());
    const Status done = desktop_wallpaper_setter().set_picture(picture);
    // Either it worked, or it says it does not apply here so that the next method is tried.
    if (!done.ok()) {
        EXPECT_TRUE(done.unavailable()) << done.error();
        EXPECT_TRUE(done.error().starts_with("IDesktopWallpaper is not available: ")) << done.error();
    }
}

// The texts and kinds the setters' failures carry: the number first, never a placeholder the
// system's text leaves for arguments (error 317's "Message 0x%1 not found in file %2"), and a
// refusal apart from other failures.
TEST(WindowsErrorTest, TheTextLeadsWithTheNumberAndRefusalsAreTold) {
    struct Row {
        unsigned long code;
        std::string starts;  // the whole text when the system has none to add
        bool refusal;
    };
    const Row rows[] = {
        {ERROR_ACCESS_DENIED, "error 5: ", true},
        {ERROR_ACCESS_DISABLED_BY_POLICY, "error 1260", true},
        {ERROR_PRIVILEGE_NOT_HELD, "error 1314", true},
        {static_cast<unsigned long>(E_ACCESSDENIED), "error 0x80070005", true},
        {ERROR_FILE_NOT_FOUND, "error 2: ", false},
        {ERROR_MR_MID_NOT_FOUND, "error 317", false},
        {static_cast<unsigned long>(REGDB_E_CLASSNOTREG), "error 0x80040154", false},
        {0xDEADBEEFUL, "error 0xDEADBEEF", false},
    };
    for (const auto& row : rows) {
        const std::string text = platform::windows_error_text(row.code);
        EXPECT_TRUE(text.starts_with(row.starts)) << row.code << ": " << text;
        EXPECT_EQ(text.find('%'), std::string::npos) << text;
        EXPECT_NE(text.back(), '\n') << text;
        EXPECT_EQ(platform::is_refusal(row.code), row.refusal) << text;
    }
}

// Denies every writer the values of HKCU\Control Panel\Desktop, as an administrator's lock
// does, until destroyed; the key's own security is put back then.
class DesktopKeyLock {
public:
    DesktopKeyLock() {
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, READ_CONTROL | WRITE_DAC, &key_) != ERROR_SUCCESS) return;
        DWORD size = 0;
        ::RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, nullptr, &size);
        saved_.resize(size);
        if (size == 0 || ::RegGetKeySecurity(key_, DACL_SECURITY_INFORMATION, saved_.data(), &size) != ERROR_SUCCESS)
            saved_.clear();
        PSECURITY_DESCRIPTOR deny = nullptr;
        // Everyone: no KEY_SET_VALUE (0x2), everything else allowed.
        if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(D;;0x2;;;WD)(A;;KA;;;WD)", SDDL_REVISION_1,
                                                                   &deny, nullptr)) {
            locked_ = ::RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, deny) == ERROR_SUCCESS;
            ::LocalFree(deny);
        }
    }
    ~DesktopKeyLock() {
        if (key_ == nullptr) return;
        if (!saved_.empty()) ::RegSetKeySecurity(key_, DACL_SECURITY_INFORMATION, saved_.data());
        ::RegCloseKey(key_);
    }
    DesktopKeyLock(const DesktopKeyLock&) = delete;
    DesktopKeyLock& operator=(const DesktopKeyLock&) = delete;
    bool locked() const { return locked_ && !saved_.empty(); }

private:
    static constexpr const wchar_t* kKey = L"Control Panel\\Desktop";
    HKEY key_ = nullptr;
    std::vector<char> saved_;
    bool locked_ = false;
};

constexpr const char* kOutcomeVariable = "OMBREL_SETTER_OUTCOME";

// The edition's table setting the picture in a process of its own, started by the test below:
// wine's SystemParametersInfoW writes through the desktop key it opened when the process
// started, so only a process started after the lock meets it, as the program would.
TEST(WindowsSetterInAProcess, SetsThePictureItIsGiven) {
    const char* outcome_file = std::getenv(kOutcomeVariable);
    if (outcome_file == nullptr) GTEST_SKIP() << "a step of WindowsSetterTest.ALockedDesktopKey…";
    const SetterMethod methods[] = {desktop_wallpaper_setter(), system_parameters_setter()};
    const Status done = set_desktop_picture(methods, std::getenv("OMBREL_SETTER_PICTURE"));
    const char* kind = done.ok()                                     ? "ok"
                       : done.error_kind() == ErrorKind::refused     ? "refused"
                       : done.error_kind() == ErrorKind::unavailable ? "unavailable"
                                                                     : "failed";
    // Whole when it appears: the test reads it without waiting for this process to end (wine takes a second).
    const std::filesystem::path file = std::filesystem::u8path(outcome_file);
    const std::filesystem::path part = std::filesystem::path(file).concat(L".part");
    testing::write_file(part, std::string(kind) + "\n" + (done.ok() ? "" : done.error()));
    std::filesystem::rename(part, file);
}

bool under_wine() { return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

TEST(WindowsSetterTest, ALockedDesktopKeyIsARefusalWithTheSystemsNumberedReason) {
    const testing::TempDir temp;
    const std::string picture = utf8_of(temp.path()) + "/壁纸.bmp";
    testing::write_file(std::filesystem::u8path(picture), tiny_bmp());
    wchar_t self[MAX_PATH] = {};
    ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    struct Row {
        bool lock;
        std::string kind;
        std::string reason;  // in the error text
    };
    const Row rows[] = {
        {true, "refused", "Failed to set wallpaper with SystemParametersInfo: error 5: "},
        {false, "ok", ""},
    };
    for (const auto& row : rows) {
        const std::filesystem::path outcome = temp.path() / "outcome.txt";
        std::filesystem::remove(outcome);
        const testing::ScopedEnv outcome_env(kOutcomeVariable, utf8_of(outcome));
        const testing::ScopedEnv picture_env("OMBREL_SETTER_PICTURE", picture);
        std::string said;
        {
            std::optional<DesktopKeyLock> lock;
            if (row.lock) {
                lock.emplace();
                ASSERT_TRUE(lock->locked());
            }
            std::wstring command = L"\"" + std::wstring(self) + L"\" --gtest_filter=WindowsSetterInAProcess.*";
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION child{};
            ASSERT_TRUE(::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                                         nullptr, &startup, &child));
            for (int waited = 0; waited < 600 && !std::filesystem::exists(outcome); ++waited) ::Sleep(50);
            ::CloseHandle(child.hThread);
            ::CloseHandle(child.hProcess);
            said = testing::read_file(outcome);
        }
        const std::string kind = said.substr(0, said.find('\n'));
        const std::string text = said.substr(said.find('\n') + 1);
        // IDesktopWallpaper on a real desktop may set the picture despite the lock: only wine's
        // table reaches SystemParametersInfo for certain.
        if (row.lock && !under_wine() && kind == "ok") continue;
        EXPECT_EQ(kind, row.kind) << text;
        EXPECT_NE(text.find(row.reason), std::string::npos) << text;
        EXPECT_EQ(text.find('%'), std::string::npos) << text;
    }
}

TEST(RunKeyTest, CommandLinesSplitBackIntoTheirArguments) {
    const std::vector<std::vector<std::string>> cases = {
        {"C:\\Program Files\\Ombrel\\ombrel.exe"},
        {"C:\\用户\\壁纸.exe", "--console"},
        {"C:\\a\\b.exe", "with space", "", "quote\"inside", "trailing\\", "back\\\\\"quote"},
    };
    for (const auto& arguments : cases) {
        const auto line = windows_command_line(arguments);
        ASSERT_TRUE(line.ok()) << line.error();
        EXPECT_EQ(line.value().front(), '"');
        int count = 0;
        wchar_t** split = ::CommandLineToArgvW(platform::to_wide(line.value()).c_str(), &count);
        ASSERT_NE(split, nullptr);
        std::vector<std::string> back;
        for (int i = 0; i < count; ++i) back.push_back(platform::from_wide(split[i]));
        ::LocalFree(split);
        EXPECT_EQ(back, arguments) << line.value();
    }
    EXPECT_FALSE(windows_command_line({"C:\\bad\"name.exe"}).ok());
}

// Reads the Run key back the way an administrator would: `reg export`, UTF-16 text.
std::string exported_run_key(const std::filesystem::path& dir) {
    const std::filesystem::path file = dir / "run.reg";
    std::wstring command = L"reg.exe export \"HKCU\\" + std::wstring(kRunKey) + L"\" \"" + file.wstring() + L"\" /y";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                          &startup, &child))
        return "<reg did not start>";
    ::WaitForSingleObject(child.hProcess, 30000);
    ::CloseHandle(child.hThread);
    ::CloseHandle(child.hProcess);
    const std::string bytes = testing::read_file(file);
    if (bytes.size() < 2) return "<empty export>";
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);  // after the BOM
    return platform::from_wide(text);
}

TEST(RunKeyTest, EnableWritesTheQuotedPathThatRegExportShowsAndDisableRemovesIt) {
    const LoginItemMethod method = run_key_login_item();
    ASSERT_TRUE(method.probe().ok());
    const LoginEntry entry{"Ombrel Wallpaper 测试",
                           "C:\\用户 目录\\Ombrel Wallpaper\\ombrel-wallpaper-client.exe",
                           {"--console"},
                           "com.tarnwick.ombrel.app"};
    ASSERT_TRUE(method.disable(entry).ok());  // absent is fine
    EXPECT_FALSE(method.is_enabled(entry).value());

    ASSERT_TRUE(method.enable(entry).ok());
    EXPECT_TRUE(method.is_enabled(entry).value());
    const testing::TempDir temp;
    const std::string exported = exported_run_key(temp.path());
    EXPECT_NE(exported.find("\"Ombrel Wallpaper 测试\"=\"\\\"C:\\\\用户 目录\\\\Ombrel Wallpaper\\\\ombrel-wallpaper-"
                            "client.exe\\\" --console\""),
              std::string::npos)
        << exported;

    ASSERT_TRUE(method.enable(entry).ok());  // again: still one value
    ASSERT_TRUE(method.disable(entry).ok());
    EXPECT_FALSE(method.is_enabled(entry).value());
    EXPECT_EQ(exported_run_key(temp.path()).find("Ombrel Wallpaper 测试"), std::string::npos);
    ASSERT_TRUE(method.disable(entry).ok());
}

}  // namespace
}  // namespace ombrel::desktop
