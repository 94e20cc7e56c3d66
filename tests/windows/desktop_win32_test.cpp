// The Windows edition's desktop methods against the real Windows API (wine in CI).
#include <gtest/gtest.h>
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>

#include <filesystem>
#include <string>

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
