// The pieces of the notification-area shell that need no running desktop: the
// icon drawn for the size asked, the program's icon file as built into it, the
// popup menu built from the model, and the balloon a notice becomes.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <set>
#include <vector>

#include "platform/windows_text.h"
#include "shell/win32/balloon.h"
#include "shell/win32/popup_menu.h"
#include "shell/win32/tray_icon_image.h"

namespace ombrel::shell::win32 {
namespace {

std::vector<std::uint8_t> pixels(int size, std::uint8_t red) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size * size * 4), 0);
    for (std::size_t i = 0; i < out.size(); i += 4) {
        out[i] = red;
        out[i + 3] = 0xFF;
    }
    return out;
}

// What NOTIFYICONDATAW holds of a notice: title and text whole when they fit, else cut to
// the structure's arrays, never inside a surrogate pair, always terminated.
TEST(BalloonTest, TheNoticeBecomesAnInfoBalloonCutToItsArrays) {
    NOTIFYICONDATAW data{};
    fill_balloon(data, {"choice_not_saved", "无法保存壁纸选择", "请检查磁盘空间。", ""});
    EXPECT_EQ(data.uFlags & NIF_INFO, static_cast<UINT>(NIF_INFO));
    EXPECT_EQ(data.dwInfoFlags, static_cast<DWORD>(NIIF_WARNING));
    EXPECT_EQ(std::wstring(data.szInfoTitle), L"无法保存壁纸选择");
    EXPECT_EQ(std::wstring(data.szInfo), L"请检查磁盘空间。");

    // 254 units, then a character outside the BMP (two units) that would end past the array.
    const std::string long_body = std::string(254, 'a') + "\xF0\x9F\x98\x80" + "tail";
    fill_balloon(data, {"x", std::string(100, 'T'), long_body, ""});
    EXPECT_EQ(std::wstring(data.szInfoTitle), std::wstring(std::size(data.szInfoTitle) - 1, L'T'));
    EXPECT_EQ(std::wstring(data.szInfo), std::wstring(254, L'a'));

    // News rather than something to act on (a second start's answer): the information picture.
    fill_balloon(data, {"already_running", "Ombrel壁纸已在运行", "请点击通知区域中的 Ombrel壁纸 图标打开菜单。", ""},
                 NIIF_INFO);
    EXPECT_EQ(data.dwInfoFlags, static_cast<DWORD>(NIIF_INFO));
    EXPECT_EQ(std::wstring(data.szInfoTitle), L"Ombrel壁纸已在运行");

    const std::wstring fits = cut_utf16(L"ab\xD83D\xDE00", 5);  // 4 units and the terminator
    EXPECT_EQ(fits, L"ab\xD83D\xDE00");
    EXPECT_EQ(cut_utf16(L"ab\xD83D\xDE00", 4), L"ab");  // the pair would be cut: it goes whole
}

TEST(TrayIconImageTest, TheSizeAskedForElseTheNextLargerElseTheLargest) {
    const auto p16 = pixels(16, 16);
    const auto p24 = pixels(24, 24);
    const auto p32 = pixels(32, 32);
    const IconImage sizes[] = {{16, 16, p16}, {24, 24, p24}, {32, 32, p32}};
    const Icon icon{32, 32, p32, sizes};
    for (const auto& [asked, drawn] :
         std::vector<std::pair<int, int>>{{16, 16}, {20, 24}, {24, 24}, {32, 32}, {40, 32}, {8, 16}}) {
        EXPECT_EQ(image_for_size(icon, asked).width, drawn) << asked;
    }
    const Icon single{32, 32, p32};
    EXPECT_EQ(image_for_size(single, 16).width, 32);
}

TEST(TrayIconImageTest, TheHandleHoldsThePixelsInWindowsOrder) {
    std::vector<std::uint8_t> rgba = pixels(24, 0x20);
    rgba[1] = 0x40;  // first pixel: red 0x20, green 0x40, blue 0x00
    rgba[2] = 0x60;
    const auto handle = make_icon_handle(IconImage{24, 24, rgba});
    ASSERT_TRUE(handle.ok()) << handle.error();
    ICONINFO info{};
    ASSERT_TRUE(::GetIconInfo(handle.value(), &info));
    BITMAP bitmap{};
    ASSERT_TRUE(::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap));
    EXPECT_EQ(bitmap.bmWidth, 24);
    EXPECT_EQ(bitmap.bmHeight, 24);
    BITMAPINFO request{};
    request.bmiHeader.biSize = sizeof request.bmiHeader;
    request.bmiHeader.biWidth = 24;
    request.bmiHeader.biHeight = -24;
    request.bmiHeader.biPlanes = 1;
    request.bmiHeader.biBitCount = 32;
    request.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint8_t> bgra(24 * 24 * 4);
    HDC screen = ::GetDC(nullptr);
    ASSERT_EQ(::GetDIBits(screen, info.hbmColor, 0, 24, bgra.data(), &request, DIB_RGB_COLORS), 24);
    ::ReleaseDC(nullptr, screen);
    EXPECT_EQ(bgra[0], 0x60);
    EXPECT_EQ(bgra[1], 0x40);
    EXPECT_EQ(bgra[2], 0x20);
    EXPECT_EQ(bgra[3], 0xFF);
    ::DeleteObject(info.hbmColor);
    ::DeleteObject(info.hbmMask);
    ::DestroyIcon(handle.value());

    EXPECT_EQ(make_icon_handle(IconImage{24, 24, std::span(rgba).first(100)}).error(),
              "invalid tray icon: 24x24 pixels in 100 bytes");
}

// The sizes of the icon group that the build put into this executable, as Explorer reads them.
std::set<int> program_icon_sizes() {
    std::set<int> sizes;
    HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    if (found == nullptr) return sizes;
    const auto* bytes = static_cast<const std::uint8_t*>(::LockResource(::LoadResource(nullptr, found)));
    const DWORD length = ::SizeofResource(nullptr, found);
    // A 6-byte header (reserved, type, count), then 14 bytes an image; width 0 means 256.
    const int count = bytes[4] | (bytes[5] << 8);
    for (int i = 0; i < count && 6u + 14u * static_cast<unsigned>(i + 1) <= length; ++i) {
        const std::uint8_t* entry = bytes + 6 + 14 * i;
        EXPECT_EQ(entry[0], entry[1]) << "image " << i << " is not square";
        sizes.insert(entry[0] == 0 ? 256 : entry[0]);
    }
    return sizes;
}

TEST(ProgramIconTest, EveryScaleHasItsOwnDrawingAndTheTrayGetsTheSizeAsked) {
    // 100 % to 200 % scale in the notification area, the Start menu and Explorer's views.
    EXPECT_EQ(program_icon_sizes(), (std::set<int>{16, 20, 24, 32, 40, 48, 64, 256}));
    for (const int pixels : {16, 20, 24, 28, 32, 40, 48}) {
        HICON icon = load_program_icon(pixels);
        ASSERT_NE(icon, nullptr) << pixels;
        ICONINFO info{};
        ASSERT_TRUE(::GetIconInfo(icon, &info));
        BITMAP bitmap{};
        ASSERT_TRUE(::GetObjectW(info.hbmColor, sizeof bitmap, &bitmap));
        EXPECT_EQ(bitmap.bmWidth, pixels);
        EXPECT_EQ(bitmap.bmHeight, pixels);
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
        ::DestroyIcon(icon);
    }
}

TEST(ProgramIconTest, TheNotificationAreaSizeFollowsTheScale) {
    for (const auto& [dpi, pixels] : std::vector<std::pair<unsigned, int>>{{96, 16}, {120, 20}, {144, 24}, {192, 32}})
        EXPECT_EQ(notification_icon_pixels(dpi), pixels) << dpi;
    EXPECT_GE(notification_area_dpi(), 96u);
}

TEST(PopupMenuTest, RowsCarryTheLabelsInOrderAndDisabledOnesAreGrayed) {
    const MenuModel model = {{"daily_china", "每日壁纸刷新(中国)", true},
                             {"daily_global", "每日壁纸刷新(国际) ✓", true},
                             {"separator1", "--------------", false},
                             {"autostart", "开机自启动", true},
                             {"open_website", "打开Ombrel壁纸网站 & more", true},
                             {"quit", "退出", true}};
    const auto menu = build_popup_menu(model);
    ASSERT_TRUE(menu.ok()) << menu.error();
    ASSERT_EQ(::GetMenuItemCount(menu.value()), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(::GetMenuItemID(menu.value(), i), static_cast<UINT>(i + 1));
        wchar_t label[128] = {};
        ::GetMenuStringW(menu.value(), static_cast<UINT>(i), label, 128, MF_BYPOSITION);
        std::wstring expected = platform::to_wide(model[static_cast<std::size_t>(i)].label);
        if (i == 4) expected = L"打开Ombrel壁纸网站 && more";  // "&" would underline the next letter
        EXPECT_EQ(label, expected) << i;
        const UINT state = ::GetMenuState(menu.value(), static_cast<UINT>(i), MF_BYPOSITION);
        EXPECT_EQ((state & MF_GRAYED) != 0, i == 2) << i;
        EXPECT_EQ(state & MF_CHECKED, 0u) << i;  // marks live in the label text
    }
    ::DestroyMenu(menu.value());
}

}  // namespace
}  // namespace ombrel::shell::win32
