// The rich edit control: text that wraps and scrolls, its background and character format, selection,
// and typing only when it is not read-only.
#include "host/dialog/RichEdit.h"
#include "host/dialog/Controls.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/KeyState.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace host;

class RichEditControl : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterStandardControls();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "RichParent";
        RegisterClassA(&wc);
        parent = CreateWindowExA(0, "RichParent", "Parent", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
        edit = CreateWindowExA(0, "RichEdit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 10, 10,
                               120, 40, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(7)), nullptr,
                               nullptr);
        ASSERT_NE(edit, nullptr);
    }
    void TearDown() override {
        DestroyWindow(parent);
        UnregisterClassA("RichParent", nullptr);
    }
    void Pump() {
        MSG msg;
        for (int i = 0; i < 100 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
            DispatchMessageA(&msg);
    }
    orbtest::TempRoot root;
    HWND parent = nullptr;
    HWND edit = nullptr;
};

TEST_F(RichEditControl, WrapsScrollsAndClampsAtTheEnd) {
    std::string text =
        "Toner low. Replace the toner cartridge soon so that printing can go on without a stop.";
    SetWindowTextA(edit, text.c_str());
    auto lines = static_cast<int>(SendMessageA(edit, EM_GETLINECOUNT, 0, 0));
    EXPECT_GE(lines, 3);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    SendMessageA(edit, EM_LINESCROLL, 0, 1);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    SendMessageA(edit, WM_VSCROLL, SB_BOTTOM, 0);
    auto last = SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    EXPECT_GT(last, 0);
    EXPECT_LT(last, lines);
    SendMessageA(edit, EM_LINESCROLL, 0, 100);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), last);
    SendMessageA(edit, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), last - 1);
    // New text starts at the top again.
    SetWindowTextA(edit, "Ready");
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(RichEditControl, BackgroundAndCharacterFormat) {
    SetWindowTextA(edit, "Ready");
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(edit, EM_SETBKGNDCOLOR, 0, RGB(255, 255, 192))),
              GetSysColor(COLOR_WINDOW));
    CHARFORMATA format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_BOLD | CFM_SIZE | CFM_COLOR | CFM_FACE;
    format.dwEffects = CFE_BOLD;
    format.yHeight = 240; // 12 points
    format.crTextColor = RGB(0, 0, 255);
    std::strcpy(format.szFaceName, "Arial");
    EXPECT_EQ(SendMessageA(edit, EM_SETCHARFORMAT, SCF_ALL, reinterpret_cast<LPARAM>(&format)), 1);
    CHARFORMATA now{};
    now.cbSize = sizeof now;
    SendMessageA(edit, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&now));
    EXPECT_EQ(now.yHeight, 240);
    EXPECT_EQ(now.dwEffects & (CFE_BOLD | CFE_AUTOCOLOR), CFE_BOLD);
    EXPECT_STREQ(now.szFaceName, "Arial");
    Pump();
    HDC dc = GetDC(edit);
    EXPECT_EQ(GetPixel(dc, 100, 35), RGB(255, 255, 192));
    // Blue text in the first line.
    bool blue = false;
    for (int y = 0; y < 18 && !blue; ++y)
        for (int x = 0; x < 60 && !blue; ++x)
            blue = GetPixel(dc, x, y) == RGB(0, 0, 255);
    EXPECT_TRUE(blue);
    ReleaseDC(edit, dc);
}

TEST_F(RichEditControl, SelectionAndReadOnlyTyping) {
    SetWindowTextA(edit, "abc");
    SendMessageA(edit, EM_SETSEL, 0, -1);
    DWORD from = 9, to = 9;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 3u);
    SendMessageA(edit, WM_CHAR, 'x', 0);
    char text[16] = {};
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "abc");
    SendMessageA(edit, EM_SETREADONLY, FALSE, 0);
    CHARRANGE end{3, 3};
    SendMessageA(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
    SendMessageA(edit, WM_CHAR, 'd', 0);
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "abcd");
    EXPECT_EQ(SendMessageA(edit, WM_GETDLGCODE, 0, 0) & 0x0080 /* DLGC_WANTCHARS */, 0x0080);
}

} // namespace
