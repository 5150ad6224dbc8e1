// The message display: the key filter, the fonts it takes and its background.
#include "ControlsDialog.h"

#include "monitor/toolkit/CRichTextControl.h"

#include "host/dialog/RichEdit.h"
#include "host/gdi/Gdi.h"
#include "host/window/KeyState.h"
#include "host/window/MessageBox.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace host;
using toolkittest::ControlsDialog;

// What reaches the control's own procedure behind the wrapper.
std::vector<WPARAM> keysPassed;
WNDPROC richEditProc = nullptr;
// Stands in for the rich edit's own procedure: it notes each WM_KEYDOWN and then passes every
// message on, so the control keeps working.
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN)
        keysPassed.push_back(wParam);
    // richEditProc must be set before a message arrives here. The test fills it from the return
    // value of SetWindowLongPtrA.
    return CallWindowProcA(richEditProc, hwnd, msg, wParam, lParam);
}

class RichTextControl : public ControlsDialog {
protected:
    HWND Text() { return Item(IDC_TEXT); }
    CHARFORMATA Format() {
        CHARFORMATA format{};
        format.cbSize = sizeof format;
        SendMessageA(Text(), EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
        return format;
    }
    CRichTextControl text;
};

// A null window is refused without using up the one attachment. After the first success a second
// call fails, for the same window as for another, and m_hWnd keeps the first.
TEST_F(RichTextControl, AttachesOnce) {
    EXPECT_EQ(text.Attach(nullptr), 0);
    EXPECT_EQ(text.Attach(Text()), 1);
    EXPECT_EQ(text.Attach(Text()), 0);
    EXPECT_EQ(text.Attach(Item(IDOK)), 0);
    EXPECT_EQ(text.m_hWnd, Text());
}

TEST_F(RichTextControl, OnlyScrollingSelectingAndCopyingKeysGetThrough) {
    // The list is shared by the whole program, so keys from an earlier run must not stay in it.
    keysPassed.clear();
    // The recorder goes in before Attach, so the wrapper sits in front of it. The other way round,
    // it would see the keys before the filter did.
    richEditProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(Text(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingProc)));
    ASSERT_EQ(text.Attach(Text()), 1);
    const std::vector<WPARAM> passed = {VK_TAB,   VK_PRIOR, VK_NEXT, VK_END, VK_HOME, VK_LEFT, VK_UP,
                                        VK_RIGHT, VK_DOWN,  0x41,    0x43,   0x61,    0x63};
    // 0x42 lies between the passed 0x41 and 0x43, and 0x62 between 0x61 and 0x63, so a filter that
    // let whole ranges through would fail.
    const std::vector<WPARAM> swallowed = {'X',       'V',       0x42, VK_DELETE, 0x08 /* back */,
                                           VK_RETURN, VK_INSERT, 0x62};
    for (WPARAM key : passed)
        SendMessageA(Text(), WM_KEYDOWN, key, 0);
    for (WPARAM key : swallowed)
        EXPECT_EQ(SendMessageA(Text(), WM_KEYDOWN, key, 0), 0) << key;
    // Compared after both loops: a swallowed key that got through would show up as an extra entry.
    EXPECT_EQ(keysPassed, passed);

    // The arrows still scroll a long text.
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "Line " + std::to_string(i) + "\r\n";
    SetWindowTextA(Text(), lines.c_str());
    SendMessageA(Text(), WM_KEYDOWN, VK_DOWN, 0);
    // One press of the down key scrolls by one line, so the first visible line goes from 0 to 1.
    EXPECT_EQ(SendMessageA(Text(), EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    // Typed on the keyboard, a letter leaves the text as it was.
    SetFocus(Text());
    // Posted and not sent, so the key passes through the message queue as typed input does.
    PostMessageA(Text(), WM_KEYDOWN, 'X', 0);
    Pump();
    char first[7] = {};
    GetWindowTextA(Text(), first, sizeof first);
    EXPECT_STREQ(first, "Line 0");
}

TEST_F(RichTextControl, TakesTheDialogsFontAsItsCharacterFormat) {
    ASSERT_EQ(text.Attach(Text()), 1);
    // Bold before: the format made from a font is never bold.
    CHARFORMATA bold{};
    bold.cbSize = sizeof bold;
    bold.dwMask = CFM_BOLD;
    bold.dwEffects = CFE_BOLD;
    SendMessageA(Text(), EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&bold));
    EXPECT_EQ(text.SetFont(nullptr), 1);
    CHARFORMATA format = Format();
    EXPECT_STREQ(format.szFaceName, "MS Sans Serif");
    // yHeight counts twips, 20 to a point, so the dialog's 8 point font gives 160.
    EXPECT_EQ(format.yHeight, 8 * 20);
    EXPECT_EQ(format.dwEffects & CFE_BOLD, 0u);
    // The dialog supplied a font, so the wrapper made none of its own.
    EXPECT_FALSE(text.m_hFont);
}

TEST_F(RichTextControl, CharacterFormatsFromLogicalFonts) {
    ASSERT_EQ(text.Attach(Text()), 1);
    struct Case {
        LONG height;
        BYTE charSet;
        const char* face;
        LONG twips;
    } cases[] = {
        {-16, 0, "Arial", 12 * 20}, // 16 pixels at 96 dpi: 12 points
        {-12, 128, "MS Gothic", 9 * 20},
        {10, 0, "Courier", 10 * 20}, // a positive height is taken as points
        {-17, 0, "Arial", 12 * 20},  // truncated: 17 * 72 / 96 = 12.75
    };
    // The points are cut to a whole number before they become twips: 17 pixels give 12.75, then
    // 12, then 240, not 255.
    for (const auto& c : cases) {
        LOGFONTA font{};
        font.lfHeight = c.height;
        font.lfCharSet = c.charSet;
        font.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
        std::snprintf(font.lfFaceName, sizeof font.lfFaceName, "%s", c.face);
        EXPECT_EQ(text.SetCharFormat(font), 1);
        CHARFORMATA format = Format();
        EXPECT_EQ(format.yHeight, c.twips) << c.height;
        EXPECT_EQ(format.bCharSet, c.charSet);
        EXPECT_STREQ(format.szFaceName, c.face);
    }
}

TEST_F(RichTextControl, WithoutAnyFontItMakesANinePointOne) {
    // A rich edit in a plain window, which has no dialog font to give.
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ToolkitPlainParent";
    RegisterClassA(&wc);
    HWND parent = CreateWindowExA(0, "ToolkitPlainParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    HWND edit = CreateWindowExA(0, "RichEdit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 0, 0,
                                100, 50, parent, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    {
        // The inner block ends the wrapper's life while the edit window still exists, so the
        // checks after it can see what its destructor put back.
        CRichTextControl plain;
        ASSERT_EQ(plain.Attach(edit), 1);
        EXPECT_EQ(plain.SetFont(nullptr), 1);
        ASSERT_TRUE(plain.m_hFont);
        LOGFONTA made{};
        ASSERT_NE(GetObjectA(plain.m_hFont.get(), sizeof made, &made), 0);
        // At 96 dpi, 12 pixels are 12 * 72 / 96 = 9 points.
        EXPECT_EQ(made.lfHeight, -12);
        EXPECT_EQ(made.lfCharSet, DEFAULT_CHARSET);
        EXPECT_EQ(made.lfPitchAndFamily, FF_ROMAN);
        EXPECT_STREQ(made.lfFaceName, "");
    }
    // The wrapper gone, the control runs its own procedure again.
    EXPECT_EQ(SendMessageA(edit, WM_KEYDOWN, 'X', 0), 0);
    // The window's user data is back to 0, so no pointer to the destroyed wrapper is left there.
    EXPECT_EQ(GetWindowLongPtrA(edit, GWLP_USERDATA), 0);
    // Destroying the parent takes the child edit with it, and it comes first because a class
    // cannot be unregistered while a window of it exists.
    DestroyWindow(parent);
    UnregisterClassA("ToolkitPlainParent", nullptr);
}

TEST_F(RichTextControl, PaintsOnTheBackgroundGiven) {
    ASSERT_EQ(text.Attach(Text()), 1);
    text.SetBackground(RGB(10, 200, 90));
    Repaint();
    RECT client{};
    GetClientRect(Text(), &client);
    // The sample lies near the bottom right corner, away from where text starts, so it shows the
    // bare background.
    EXPECT_EQ(PixelOf(Text(), client.right - 3, client.bottom - 3), RGB(10, 200, 90));
}

} // namespace
