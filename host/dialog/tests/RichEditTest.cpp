// The rich edit control: text that wraps and scrolls, its background and character format, selection
// by messages, keys and the mouse, copying to the clipboard, and typing only when it is not read-only.
#include "host/dialog/RichEdit.h"
#include "host/dialog/Controls.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/Clipboard.h"
#include "host/window/KeyState.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace host;

// Each test gets a fresh read-only multiline control of 120 by 40 pixels, so small that one
// sentence wraps over more lines than fit, and drives it with messages. What the control did is
// read back through messages, from its pixels or from the clipboard; tests that read pixels call
// Pump first so that pending paints are done. The clipboard outlives a single step, so a check
// that nothing was copied first puts a marker text there. The free functions below the first tests
// plant that marker, read the clipboard and type keys with Ctrl held.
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
        // Bounded at 100 messages: WM_PAINT comes back as long as a window has an invalid area, so
        // an endless loop would hang the test if a paint never validated it.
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
    // SB_BOTTOM gives the furthest position the control allows; it serves as the reference for the
    // clamping below, as the exact line depends on the font.
    SendMessageA(edit, WM_VSCROLL, SB_BOTTOM, 0);
    auto last = SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    EXPECT_GT(last, 0);
    EXPECT_LT(last, lines);
    // A hundred lines is far more than the text has, so the view must stay where SB_BOTTOM left
    // it.
    SendMessageA(edit, EM_LINESCROLL, 0, 100);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), last);
    // One line back from the end, which also shows that the overshoot above was not remembered.
    SendMessageA(edit, WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), last - 1);
    // New text starts at the top again.
    SetWindowTextA(edit, "Ready");
    EXPECT_EQ(SendMessageA(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 1);
}

TEST_F(RichEditControl, BackgroundAndCharacterFormat) {
    SetWindowTextA(edit, "Ready");
    // The message returns the previous colour, which is the system's window colour until one is
    // set.
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(edit, EM_SETBKGNDCOLOR, 0, RGB(255, 255, 192))),
              GetSysColor(COLOR_WINDOW));
    CHARFORMATA format{};
    format.cbSize = sizeof format;
    // CFM_COLOR without CFE_AUTOCOLOR in the effects turns the automatic colour off; otherwise
    // crTextColor would not be used. The check of dwEffects below covers this.
    format.dwMask = CFM_BOLD | CFM_SIZE | CFM_COLOR | CFM_FACE;
    format.dwEffects = CFE_BOLD;
    // Heights are in twips, 20 to the point: 12 * 20 = 240.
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
    // Near the lower right corner, which the one short line of text does not reach, so this is
    // plain background.
    EXPECT_EQ(GetPixel(dc, 100, 35), RGB(255, 255, 192));
    // Blue text in the first line.
    bool blue = false;
    // The colour must match exactly, so a pixel blended with the background would not count; one
    // full blue pixel is enough.
    for (int y = 0; y < 18 && !blue; ++y)
        for (int x = 0; x < 60 && !blue; ++x)
            blue = GetPixel(dc, x, y) == RGB(0, 0, 255);
    EXPECT_TRUE(blue);
    ReleaseDC(edit, dc);
}

// A font set on the control (as a dialog does with its font) becomes its default character format.
TEST_F(RichEditControl, ASetFontBecomesTheCharacterFormat) {
    LOGFONTA log{};
    // A negative height is the character height in pixels: 16 * 72 / 96 = 12 points, which the
    // format reports as 240 twips.
    log.lfHeight = -16; // 12 points at 96 dpi
    log.lfWeight = FW_BOLD;
    log.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(log.lfFaceName, "MS Shell Dlg");
    HFONT font = CreateFontIndirectA(&log);
    SendMessageA(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    CHARFORMATA now{};
    now.cbSize = sizeof now;
    SendMessageA(edit, EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&now));
    EXPECT_EQ(now.yHeight, 240);
    EXPECT_EQ(now.bCharSet, SHIFTJIS_CHARSET);
    // A font carries no colour, so the automatic colour stays on, unlike after EM_SETCHARFORMAT
    // with CFM_COLOR.
    EXPECT_EQ(now.dwEffects & (CFE_BOLD | CFE_ITALIC | CFE_AUTOCOLOR), CFE_BOLD | CFE_AUTOCOLOR);
    EXPECT_STREQ(now.szFaceName, "MS Shell Dlg");
    DeleteObject(font);
}

TEST_F(RichEditControl, SelectionAndReadOnlyTyping) {
    SetWindowTextA(edit, "abc");
    SendMessageA(edit, EM_SETSEL, 0, -1);
    // 9 is no possible answer for a text of three characters, so a value the control failed to
    // write would show.
    DWORD from = 9, to = 9;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 0u);
    EXPECT_EQ(to, 3u);
    // The whole text is selected here, so a control that took the key would be left with "x".
    SendMessageA(edit, WM_CHAR, 'x', 0);
    char text[16] = {};
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "abc");
    SendMessageA(edit, EM_SETREADONLY, FALSE, 0);
    // An empty range behind the last character. Without it the selection of the whole text would
    // still stand and the 'd' would replace it, giving "d" and not "abcd".
    CHARRANGE end{3, 3};
    SendMessageA(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
    SendMessageA(edit, WM_CHAR, 'd', 0);
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "abcd");
    // Asks a dialog to leave typed characters to the control; other bits may be set too, so this
    // one is masked out.
    EXPECT_EQ(SendMessageA(edit, WM_GETDLGCODE, 0, 0) & 0x0080 /* DLGC_WANTCHARS */, 0x0080);
}

// The clipboard's CF_TEXT, or "(none)".
std::string ClipboardText() {
    // A text of its own for this failure, so that a failed comparison shows the clipboard could
    // not be opened and not that it was empty.
    if (!OpenClipboard(nullptr))
        return "(not open)";
    HANDLE block = GetClipboardData(CF_TEXT);
    // The text is copied while the block is locked. The block belongs to the clipboard, so it is
    // unlocked but not freed.
    std::string text = block ? static_cast<const char*>(GlobalLock(block)) : "(none)";
    if (block)
        GlobalUnlock(block);
    CloseClipboard();
    return text;
}

void PutOnClipboard(const char* text) {
    // In a helper ASSERT_TRUE leaves the helper alone; the calling test goes on with the failure
    // recorded.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // The clipboard wants movable memory; the extra byte is for the terminating zero.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::strlen(text) + 1);
    std::strcpy(static_cast<char*>(GlobalLock(block)), text);
    GlobalUnlock(block);
    // From here on the system owns the block, so it must not be freed here.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

// A key typed with Ctrl held, as the keyboard input does it.
void ControlKey(HWND edit, WPARAM key) {
    // WM_KEYDOWN does not say which modifiers are held, so the key state has to be set before the
    // message is sent.
    SetKeyDown(VK_CONTROL, true);
    SendMessageA(edit, WM_KEYDOWN, key, 0);
    SendMessageA(edit, WM_KEYUP, key, 0);
    // Released again, or later keys would count as Ctrl combinations too.
    SetKeyDown(VK_CONTROL, false);
}

TEST_F(RichEditControl, CopiesTheSelectionByKeysAndWmCopy) {
    SetWindowTextA(edit, "Toner low. Replace soon.");
    // Each case selects in one way and copies in another, so the ways of selecting (messages,
    // Ctrl+A) and of copying (WM_COPY, keys) are both covered. The ends of a range are exclusive:
    // 11 to 18 is "Replace", seven characters.
    struct Case {
        const char* how;
        std::function<void()> select;
        std::function<void()> copy;
        std::string expected;
    } cases[] = {
        {"WM_COPY", [&] { SendMessageA(edit, EM_SETSEL, 0, 9); }, [&] { SendMessageA(edit, WM_COPY, 0, 0); },
         "Toner low"},
        {"Ctrl+C", [&] { SendMessageA(edit, EM_SETSEL, 11, 18); }, [&] { ControlKey(edit, 'C'); }, "Replace"},
        {"Ctrl+Insert",
         [&] {
             // Characters 6, 7 and 8, the word "low"; the full stop at 9 is left out.
             CHARRANGE range{6, 9};
             SendMessageA(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
         },
         [&] { ControlKey(edit, VK_INSERT); }, "low"},
        {"Ctrl+A, Ctrl+C", [&] { ControlKey(edit, 'A'); }, [&] { ControlKey(edit, 'C'); },
         "Toner low. Replace soon."},
        // Nothing selected: the clipboard keeps what it had.
        {"an empty selection", [&] { SendMessageA(edit, EM_SETSEL, 4, 4); },
         [&] { SendMessageA(edit, WM_COPY, 0, 0); }, "before"},
        {"no selection", [&] { SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(-1), 0); },
         [&] { ControlKey(edit, 'C'); }, "before"},
        // Without Ctrl the letter is no command.
        {"C alone", [&] { SendMessageA(edit, EM_SETSEL, 0, -1); },
         [&] { SendMessageA(edit, WM_KEYDOWN, 'C', 0); }, "before"},
    };
    for (const auto& c : cases) {
        // Planted anew for each case, so a text left by the case before cannot pass for a copy,
        // and a case that must not copy has something to keep.
        PutOnClipboard("before");
        c.select();
        c.copy();
        EXPECT_EQ(ClipboardText(), c.expected) << c.how;
    }
    // The copy is the control's: it owns the clipboard.
    SendMessageA(edit, EM_SETSEL, 0, 5);
    // The marker was put there with no window as owner, so the owner found next can come only from
    // this copy.
    SendMessageA(edit, WM_COPY, 0, 0);
    EXPECT_EQ(GetClipboardOwner(), edit);
}

TEST_F(RichEditControl, CopiesJapaneseTextWholeCharactersOnly) {
    orbtest::ScopedEnvironment environment;
    // Set before the text, as the code page decides which bytes belong together as one character.
    environment.Set("ORB_CODEPAGE", "932");
    // "トナー残量" in code page 932: five double-byte characters.
    const std::string toner = "\x83\x67\x83\x69\x81\x5B\x8E\x63\x97\xCA";
    SetWindowTextA(edit, toner.c_str());
    ControlKey(edit, 'A');
    ControlKey(edit, 'C');
    // The byte text must come back unchanged, including second bytes that would be ordinary
    // letters if read on their own.
    EXPECT_EQ(ClipboardText(), toner);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The same copy must also be available as UTF-16, converted by code page 932.
    HANDLE wide = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(wide))), u"トナー残量");
    GlobalUnlock(wide);
    // Closed before the next copy, for which the control has to open the clipboard itself.
    CloseClipboard();
    // A selection that ends inside a character stops before it; one that starts inside takes it whole.
    SendMessageA(edit, EM_SETSEL, 1, 5);
    SendMessageA(edit, WM_COPY, 0, 0);
    EXPECT_EQ(ClipboardText(), toner.substr(0, 4));
}

TEST_F(RichEditControl, ASubclassThatEatsKeysOrTheCopyStopsIt) {
    SetWindowTextA(edit, "Paper out");
    // Static because a lambda that captures cannot become a WNDPROC; the filter can reach only
    // variables that outlive the call.
    static WNDPROC original = nullptr;
    static UINT eaten = 0;
    // Eats WM_KEYDOWN of 'C' or WM_COPY, passes everything else on.
    WNDPROC filter = [](HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // With eaten at 0 neither half is true and every message goes through.
        if ((eaten == WM_KEYDOWN && msg == WM_KEYDOWN && wParam == 'C') ||
            (eaten == WM_COPY && msg == WM_COPY))
            return 0;
        return CallWindowProcA(original, hwnd, msg, wParam, lParam);
    };
    // The call returns the procedure it replaces, which the filter needs for passing messages on.
    original =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(filter)));
    // Eating the key keeps the command from the control. Eating WM_COPY stops Ctrl+C only if the
    // control answers the key by sending itself that message through its window procedure, which
    // the second round therefore checks.
    for (UINT eats : {WM_KEYDOWN, WM_COPY}) {
        eaten = eats;
        PutOnClipboard("before");
        ControlKey(edit, 'A'); // passed on: selects
        ControlKey(edit, 'C');
        EXPECT_EQ(ClipboardText(), "before") << "eating " << eats;
    }
    // The counter-check: the selection from Ctrl+A still stands, and with nothing eaten the same
    // key does copy, so the filter was what stopped it.
    eaten = 0;
    ControlKey(edit, 'C');
    EXPECT_EQ(ClipboardText(), "Paper out");
    // Put back before TearDown, so the window is destroyed with its own procedure.
    SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
}

TEST_F(RichEditControl, TheMouseSelectsByDraggingAndShiftClickAndTheSelectionShowsWithTheFocus) {
    SetWindowTextA(edit, "Ready to print");
    auto at = [](int x, int y) { return static_cast<LPARAM>(MAKELONG(x, y)); };
    CHARRANGE range{};
    // Down before the first character, dragged past the end of the line: all of it.
    SendMessageA(edit, WM_LBUTTONDOWN, 1, at(0, 5));
    // 115 is still inside the 120 pixel wide control but behind the end of the text, so the
    // selection runs to its length, 14.
    SendMessageA(edit, WM_MOUSEMOVE, 1, at(115, 5));
    SendMessageA(edit, WM_LBUTTONUP, 0, at(115, 5));
    SendMessageA(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.cpMin, 0);
    EXPECT_EQ(range.cpMax, 14);
    // Nothing set the focus before, so the button press must have done it.
    EXPECT_EQ(GetFocus(), edit);
    // The selection shows in the highlight colour while the control has the focus.
    Pump();
    auto highlighted = [&] {
        HDC dc = GetDC(edit);
        bool found = false;
        // Searches the first line's left part; one pixel in exactly the highlight colour is
        // enough.
        for (int y = 0; y < 18 && !found; ++y)
            for (int x = 0; x < 60 && !found; ++x)
                found = GetPixel(dc, x, y) == GetSysColor(COLOR_HIGHLIGHT);
        ReleaseDC(edit, dc);
        return found;
    };
    EXPECT_TRUE(highlighted());
    // Losing the focus hides the highlight but must not drop the selection, whose length is
    // checked again below.
    SetFocus(parent);
    Pump();
    EXPECT_FALSE(highlighted());
    // A move without the button, after the release, changes nothing.
    SendMessageA(edit, WM_MOUSEMOVE, 0, at(30, 5));
    SendMessageA(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.cpMax - range.cpMin, 14);
    // A click, then a Shift click further on: from the click to the Shift click.
    SendMessageA(edit, WM_LBUTTONDOWN, 1, at(0, 5));
    SendMessageA(edit, WM_LBUTTONUP, 0, at(0, 5));
    SendMessageA(edit, WM_LBUTTONDOWN, 1 | 4 /* MK_SHIFT */, at(115, 5));
    SendMessageA(edit, WM_LBUTTONUP, 4, at(115, 5));
    SendMessageA(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.cpMin, 0);
    EXPECT_EQ(range.cpMax, 14);
    // Dragged over the middle: a part of the text, which the copy takes.
    SendMessageA(edit, WM_LBUTTONDOWN, 1, at(115, 5));
    SendMessageA(edit, WM_MOUSEMOVE, 1, at(40, 5));
    SendMessageA(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
    // Which character lies at 40 pixels depends on the font, so only the limits are checked.
    EXPECT_GT(range.cpMin, 0);
    EXPECT_LT(range.cpMin, 14);
    EXPECT_EQ(range.cpMax, 14);
    SendMessageA(edit, WM_COPY, 0, 0);
    // The selection reaches the end of the text, so the expected copy is everything from cpMin on.
    EXPECT_EQ(ClipboardText(), std::string("Ready to print").substr(static_cast<std::size_t>(range.cpMin)));
}

} // namespace
