// The demo dialog of the resource library: built from its template, drawn, clicked and driven by keys.
#include "DemoDialog.h"
#include "host/base/module/Module.h"
#include "host/dialog/Accelerators.h"
#include "host/dialog/Controls.h"
#include "host/dialog/Dialog.h"
#include "host/dialog/Menus.h"
#include "host/dialog/RemoteControl.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/FramePainter.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Rects.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/KeyState.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageBox.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace host;

struct Seen {
    std::vector<std::pair<int, WORD>> commands; // id, notification
    std::vector<WPARAM> sysCommands;
    std::vector<UINT> drawActions;
    LPARAM initParam = 0;
    HWND initFocus = nullptr;
};
Seen seen;

INT_PTR DemoProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        seen.initParam = lParam;
        seen.initFocus = reinterpret_cast<HWND>(wParam);
        return TRUE;
    case WM_COMMAND:
        seen.commands.emplace_back(LOWORD(wParam), HIWORD(wParam));
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)
            EndDialog(dialog, LOWORD(wParam) == IDOK ? 42 : 7);
        return TRUE;
    case WM_SYSCOMMAND:
        seen.sysCommands.push_back(wParam);
        return FALSE;
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        if (item->CtlType == ODT_BUTTON && item->CtlID == IDC_OWNER) {
            seen.drawActions.push_back(item->itemAction);
            FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_HIGHLIGHT));
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

// Messages the check box receives, seen through a subclass.
std::vector<UINT> checkBoxMessages;
WNDPROC checkBoxProc = nullptr;
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP)
        checkBoxMessages.push_back(msg);
    return CallWindowProcA(checkBoxProc, hwnd, msg, wParam, lParam);
}

class DemoDialog : public ::testing::Test {
protected:
    void SetUp() override {
        seen = Seen{};
        module = LoadLibraryExA(DEMO_RESOURCES, nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_DEMO), nullptr, DemoProc, 1234);
        ASSERT_NE(dialog, nullptr);
        ShowWindow(dialog, SW_SHOWNORMAL);
        Pump();
    }
    void TearDown() override {
        if (IsWindow(dialog))
            DestroyWindow(dialog);
        FreeLibrary(module);
    }
    void Pump() {
        MSG msg;
        for (int i = 0; i < 500 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
            if (!IsDialogMessageA(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
    }
    // A key pressed and released on the focused control, through the dialog's keyboard rules.
    void Key(UINT vk) {
        HWND focus = GetFocus();
        PostMessageA(focus, WM_KEYDOWN, vk, 0);
        PostMessageA(focus, WM_KEYUP, vk, 0);
        Pump();
    }
    HWND Item(int id) { return GetDlgItem(dialog, id); }

    orbtest::TempRoot root;
    HMODULE module = nullptr;
    HWND dialog = nullptr;
};

TEST_F(DemoDialog, BuildsEveryControlInDialogUnits) {
    EXPECT_EQ(seen.initParam, 1234);
    EXPECT_EQ(seen.initFocus, Item(IDC_KEEP)); // the first control with WS_TABSTOP
    EXPECT_EQ(GetFocus(), Item(IDC_KEEP));
    for (int id : {IDC_TITLE, IDC_ICON, IDC_GROUP, IDC_KEEP, IDC_SOUND, IDC_COLOUR, IDC_MONO, IDC_OWNER,
                   IDC_RIGHT, IDC_LINE, IDC_SUPPLIES, IDC_NOTES, IDC_HELPBTN, IDOK, IDCANCEL})
        EXPECT_NE(Item(id), nullptr) << id;
    char className[32] = {};
    GetClassNameA(dialog, className, sizeof className);
    EXPECT_STREQ(className, "#32770");
    // Sizes: dialog units through the dialog font's base units.
    RECT units{0, 0, 50, 14};
    ASSERT_TRUE(MapDialogRect(dialog, &units));
    RECT ok{};
    GetWindowRect(Item(IDOK), &ok);
    EXPECT_EQ(ok.right - ok.left, units.right);
    EXPECT_EQ(ok.bottom - ok.top, units.bottom);
    RECT client{};
    GetClientRect(dialog, &client);
    RECT whole{0, 0, 360, 150};
    MapDialogRect(dialog, &whole);
    EXPECT_EQ(client.right, whole.right);
    EXPECT_EQ(client.bottom, whole.bottom);
    // The font reaches the controls.
    EXPECT_EQ(SendMessageA(Item(IDOK), WM_GETFONT, 0, 0), SendMessageA(dialog, WM_GETFONT, 0, 0));
    EXPECT_NE(SendMessageA(dialog, WM_GETFONT, 0, 0), 0);
    EXPECT_EQ(LOWORD(static_cast<UINT_PTR>(SendMessageA(dialog, DM_GETDEFID, 0, 0))), IDOK);
    // The icon static took its icon from the same library, at its size.
    EXPECT_NE(SendMessageA(Item(IDC_ICON), STM_GETICON, 0, 0), 0);
}

TEST_F(DemoDialog, ClickingACheckBoxIsTheMessagesOfAUsersClick) {
    checkBoxProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(Item(IDC_KEEP), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingProc)));
    checkBoxMessages.clear();
    SendMessageA(Item(IDC_KEEP), BM_CLICK, 0, 0);
    EXPECT_EQ(checkBoxMessages, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_KEEP), BST_CHECKED);
    ASSERT_EQ(seen.commands.size(), 1u);
    EXPECT_EQ(seen.commands[0], (std::pair<int, WORD>{IDC_KEEP, BN_CLICKED}));
    // A plain check box leaves its state to the program.
    SendMessageA(Item(IDC_SOUND), BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_SOUND), BST_UNCHECKED);
    // Radio buttons of a group clear each other.
    SendMessageA(Item(IDC_COLOUR), BM_CLICK, 0, 0);
    SendMessageA(Item(IDC_MONO), BM_CLICK, 0, 0);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_COLOUR), BST_UNCHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_MONO), BST_CHECKED);
    SetWindowLongPtrA(Item(IDC_KEEP), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(checkBoxProc));
}

TEST_F(DemoDialog, KeyboardNavigation) {
    ASSERT_EQ(GetFocus(), Item(IDC_KEEP));
    Key(VK_SPACE);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_KEEP), BST_CHECKED);
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), Item(IDC_SOUND));
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), Item(IDC_COLOUR));
    // Arrows move within the radio group and check the button they reach.
    Key(VK_DOWN);
    EXPECT_EQ(GetFocus(), Item(IDC_MONO));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_MONO), BST_CHECKED);
    // Every radio button has WS_TABSTOP (as the resource compiler gives it): Shift+Tab stops at each.
    SetKeyDown(VK_SHIFT, true);
    Key(VK_TAB);
    EXPECT_EQ(GetFocus(), Item(IDC_COLOUR));
    Key(VK_TAB);
    SetKeyDown(VK_SHIFT, false);
    EXPECT_EQ(GetFocus(), Item(IDC_SOUND));
    // Escape is Cancel, Enter the default button (EndDialog hides this modeless dialog: show it again).
    seen.commands.clear();
    Key(VK_ESCAPE);
    ASSERT_FALSE(seen.commands.empty());
    EXPECT_EQ(seen.commands.back().first, IDCANCEL);
    EXPECT_FALSE(IsWindowVisible(dialog));
    ShowWindow(dialog, SW_SHOWNORMAL);
    SetFocus(Item(IDC_SOUND));
    Key(VK_RETURN);
    EXPECT_EQ(seen.commands.back().first, IDOK);
    // On a focused push button Enter clicks it.
    SetFocus(Item(IDC_HELPBTN));
    Key(VK_RETURN);
    EXPECT_EQ(seen.commands.back(), (std::pair<int, WORD>{IDC_HELPBTN, BN_CLICKED}));
}

// The default frame: on a focused push button, else (the focus in another control) on the default one.
TEST_F(DemoDialog, TheDefaultFrameFollowsTheFocus) {
    auto framed = [&](int id) {
        return (GetWindowLongA(GetDlgItem(dialog, id), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
    };
    const struct {
        int focus;
        int framed;
    } cases[] = {{IDC_SUPPLIES, IDOK}, {IDC_HELPBTN, IDC_HELPBTN},
                 {IDC_NOTES, IDOK},    {IDCANCEL, IDCANCEL},
                 {IDOK, IDOK},         {IDC_KEEP, IDOK}};
    for (const auto& c : cases) {
        SetFocus(GetDlgItem(dialog, c.focus));
        for (int id : {IDOK, IDCANCEL, IDC_HELPBTN})
            EXPECT_EQ(framed(id), id == c.framed) << "focus " << c.focus << ", button " << id;
    }
}

TEST_F(DemoDialog, DrawsItselfAndItsOwnerDrawnButton) {
    std::string path = root.path() + "/demo.png";
    ASSERT_TRUE(SnapshotWindowToPng(dialog, path));
    ASSERT_FALSE(seen.drawActions.empty());
    EXPECT_EQ(seen.drawActions.back(), ODA_DRAWENTIRE);
    HDC dc = GetDC(dialog);
    EXPECT_EQ(GetPixel(dc, 2, 2), GetSysColor(COLOR_3DFACE));
    RECT owner{};
    GetWindowRect(Item(IDC_OWNER), &owner);
    POINT inside{owner.left + 5, owner.top + 5};
    ScreenToClient(dialog, &inside);
    EXPECT_EQ(GetPixel(dc, inside.x, inside.y), GetSysColor(COLOR_HIGHLIGHT));
    // The default button's black frame.
    RECT ok{};
    GetWindowRect(Item(IDOK), &ok);
    POINT corner{ok.left, ok.top};
    ScreenToClient(dialog, &corner);
    EXPECT_EQ(GetPixel(dc, corner.x, corner.y), GetSysColor(COLOR_WINDOWFRAME));
    ReleaseDC(dialog, dc);
}

// Greying the system menu's Close greys the close box (and tells the window manager it may not close).
TEST_F(DemoDialog, AGreyedCloseGreysTheCloseBox) {
    RECT box = CloseBoxRect(dialog);
    ASSERT_FALSE(IsRectEmpty(&box));
    // The first pixel of the cross's diagonal, as the caption draws it.
    int left = box.left + (box.right - box.left - 6) / 2 - 1,
        top = box.top + (box.bottom - box.top - 6) / 2 - 1;
    for (bool greyed : {true, false}) {
        EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE,
                       MF_BYCOMMAND | (greyed ? MF_GRAYED : MF_ENABLED));
        EXPECT_EQ(IsCloseEnabled(dialog), greyed ? FALSE : TRUE);
        ASSERT_TRUE(SnapshotWindowToPng(dialog, root.path() + "/close.png"));
        HDC dc = GetWindowDC(dialog);
        EXPECT_EQ(GetPixel(dc, left, top), GetSysColor(greyed ? COLOR_3DSHADOW : COLOR_BTNTEXT)) << greyed;
        ReleaseDC(dialog, dc);
    }
}

INT_PTR ModalProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_INITDIALOG) {
        // As a user pressing Enter once the dialog runs.
        PostMessageA(GetDlgItem(dialog, IDOK), WM_KEYDOWN, VK_RETURN, 0);
        return TRUE;
    }
    return DemoProc(dialog, msg, wParam, lParam);
}

TEST_F(DemoDialog, ModalDialogAnswersEndDialogsResult) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "DemoOwner";
    RegisterClassA(&wc);
    HWND owner = CreateWindowExA(0, "DemoOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                 nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_DEMO), owner, ModalProc, 0), 42);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(FindWindowA("#32770", "Printer status"), dialog); // the modal one is gone
    EXPECT_EQ(DialogBoxParamA(module, MAKEINTRESOURCEA(999), owner, ModalProc, 0), -1);
    DestroyWindow(owner);
    UnregisterClassA("DemoOwner", nullptr);
}

TEST_F(DemoDialog, AcceleratorsTurnKeysIntoCommands) {
    HACCEL table = LoadAcceleratorsA(module, MAKEINTRESOURCEA(IDA_DEMO));
    ASSERT_NE(table, nullptr);
    struct Case {
        UINT message;
        WPARAM key;
        bool control, shift;
        int command; // 0: not translated
    } cases[] = {
        {WM_KEYDOWN, VK_F1, false, false, IDM_HELP},
        {WM_KEYDOWN, VK_F1, true, false, 0},
        {WM_CHAR, 'R' - '@', true, false, IDM_REFRESH},
        {WM_KEYDOWN, 'S', true, true, IDM_SAVE},
        {WM_KEYDOWN, 'S', true, false, 0},
        {WM_KEYUP, VK_F1, false, false, 0},
    };
    for (const auto& c : cases) {
        seen.commands.clear();
        SetKeyDown(VK_CONTROL, c.control);
        SetKeyDown(VK_SHIFT, c.shift);
        MSG msg{dialog, c.message, c.key, 0, 0, {0, 0}};
        EXPECT_EQ(TranslateAcceleratorA(dialog, table, &msg), c.command ? TRUE : FALSE) << c.key;
        if (c.command) {
            ASSERT_EQ(seen.commands.size(), 1u);
            EXPECT_EQ(seen.commands[0], (std::pair<int, WORD>{c.command, 1}));
        } else {
            EXPECT_TRUE(seen.commands.empty());
        }
    }
    SetKeyDown(VK_CONTROL, false);
    SetKeyDown(VK_SHIFT, false);
}

TEST_F(DemoDialog, SystemMenuAndPopupMenus) {
    HMENU system = GetSystemMenu(dialog, FALSE);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(GetSystemMenu(dialog, FALSE), system);
    // A dialog frame has no size or minimise boxes: Move, a separator, Close.
    ASSERT_EQ(GetMenuItemCount(system), 3);
    EXPECT_EQ(GetMenuItemID(system, 0), SC_MOVE);
    EXPECT_EQ(GetMenuState(system, 1, MF_BYPOSITION), MF_SEPARATOR);
    EXPECT_EQ(GetMenuItemID(system, 2), SC_CLOSE);
    // The program's own items after a separator, and Close greyed.
    EXPECT_TRUE(AppendMenuA(system, MF_SEPARATOR, 0, nullptr));
    EXPECT_TRUE(AppendMenuA(system, MF_STRING, 0x0110, "&About..."));
    EXPECT_EQ(EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(system, SC_CLOSE, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(system, SC_CLOSE, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(GetMenuState(system, 4242, MF_BYCOMMAND), static_cast<UINT>(-1));
    char text[32] = {};
    EXPECT_EQ(GetMenuStringA(system, 0x0110, text, sizeof text, MF_BYCOMMAND), 9);
    EXPECT_STREQ(text, "&About...");
    EXPECT_EQ(GetSystemMenu(dialog, TRUE), nullptr);
    EXPECT_EQ(GetMenuItemCount(GetSystemMenu(dialog, FALSE)), 3);

    // Headless, a popup menu is dismissed at once: nothing chosen, no command.
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 100, "Refresh");
    AppendMenuA(popup, MF_STRING | MF_CHECKED, 101, "Keep on top");
    EXPECT_EQ(CheckMenuItem(popup, 101, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    seen.commands.clear();
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, dialog, nullptr), 0);
    EXPECT_TRUE(seen.commands.empty());
    EXPECT_TRUE(DestroyMenu(popup));
    EXPECT_FALSE(DestroyMenu(popup));
}

// Keys typed as orbui types them (each queued by the window) before the menu opens: the menu takes them.
BOOL TrackWithKeys(HWND dialog, HMENU menu, UINT flags, const std::vector<UINT>& keys) {
    for (UINT vk : keys)
        SendMessageA(dialog, WM_HOST_KEY, vk, 0);
    return TrackPopupMenu(menu, flags, 10, 10, 0, dialog, nullptr);
}

// The keys still waiting for the thread, taken: those that go down.
std::vector<WPARAM> KeysLeft() {
    std::vector<WPARAM> down;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
            down.push_back(msg.wParam);
    return down;
}

TEST_F(DemoDialog, PopupMenuKeys) {
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, 100, "&Refresh");
    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(popup, MF_STRING | MF_CHECKED, 101, "&Keep on top");
    AppendMenuA(popup, MF_STRING | MF_GRAYED, 102, "&Print");
    AppendMenuA(popup, MF_STRING, 104, "&Status");
    AppendMenuA(popup, MF_STRING, 105, "&Settings");
    AppendMenuA(popup, MF_STRING, 106, "Copy A && &B");
    AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(popup, MF_STRING, 103, "&Help\tF1");
    struct Case {
        std::vector<UINT> keys;
        BOOL chosen;
    } cases[] = {
        {{}, 0}, // nobody typed: dismissed
        {{VK_DOWN, VK_RETURN}, 100},
        {{VK_DOWN, VK_DOWN, VK_RETURN}, 101},          // over the separator
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 104}, // over the greyed item
        {{VK_UP, VK_RETURN}, 103},                     // from none, Up is the last
        {{VK_UP, VK_UP, VK_RETURN}, 106},
        {{VK_END, VK_DOWN, VK_RETURN}, 100}, // wrapping both ways
        {{VK_HOME, VK_UP, VK_RETURN}, 103},
        {{VK_END, VK_HOME, VK_RETURN}, 100},
        {{VK_RETURN}, 0}, // nothing highlighted
        {{VK_DOWN, VK_ESCAPE}, 0},
        {{VK_DOWN, VK_LEFT}, 0}, // keys without meaning, then none left: dismissed
        {{'K'}, 101},
        {{'H'}, 103},
        {{'B'}, 106},            // after an ampersand shown as itself
        {{'P'}, 0},              // the greyed item's
        {{'X'}, 0},              // nobody's
        {{'S', VK_RETURN}, 104}, // shared: highlights the first of them
        {{'S', 'S', VK_RETURN}, 105},
        {{'S', 'S', 'S', VK_RETURN}, 104},
        {{VK_DOWN, VK_DOWN, VK_DOWN, 'S', VK_RETURN}, 105}, // the next after the highlight
    };
    for (const auto& c : cases) {
        std::string keys;
        for (UINT vk : c.keys)
            keys += std::to_string(vk) + " ";
        EXPECT_EQ(TrackWithKeys(dialog, popup, TPM_RETURNCMD, c.keys), c.chosen) << keys;
        EXPECT_TRUE(KeysLeft().empty()) << keys;
    }

    // A key after the one that chooses is not the menu's: it stays for the window.
    SendMessageA(dialog, WM_HOST_KEY, 'K', 0);
    SendMessageA(dialog, WM_HOST_KEY, VK_DOWN, 0);
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 10, 10, 0, dialog, nullptr), 101);
    EXPECT_EQ(KeysLeft(), std::vector<WPARAM>{VK_DOWN});

    // Without TPM_RETURNCMD the owner hears the command.
    seen.commands.clear();
    EXPECT_EQ(TrackWithKeys(dialog, popup, TPM_LEFTALIGN, {'K'}), TRUE);
    EXPECT_EQ(seen.commands, (std::vector<std::pair<int, WORD>>{{101, 0}}));
    seen.commands.clear();
    EXPECT_EQ(TrackWithKeys(dialog, popup, TPM_LEFTALIGN, {VK_ESCAPE}), TRUE);
    EXPECT_TRUE(seen.commands.empty());
    DestroyMenu(popup);

    // An empty menu takes Escape and Enter as dismissal.
    HMENU empty = CreatePopupMenu();
    EXPECT_EQ(TrackWithKeys(dialog, empty, TPM_RETURNCMD, {VK_DOWN, VK_RETURN}), 0);
    DestroyMenu(empty);
}

TEST_F(DemoDialog, SystemMenuChosenByKeysIsASystemCommand) {
    // Move, a separator, Close: Up from none is Close, which reaches the dialog as SC_CLOSE and closes it
    // as Cancel does.
    HMENU system = GetSystemMenu(dialog, FALSE);
    // With TPM_RETURNCMD the command is only answered.
    EXPECT_EQ(TrackWithKeys(dialog, system, TPM_RETURNCMD, {'M'}), static_cast<BOOL>(SC_MOVE));
    EXPECT_TRUE(seen.sysCommands.empty());
    seen.commands.clear();
    EXPECT_EQ(TrackWithKeys(dialog, system, TPM_LEFTALIGN, {VK_UP, VK_RETURN}), TRUE);
    EXPECT_EQ(seen.sysCommands, std::vector<WPARAM>{SC_CLOSE});
    Pump();
    EXPECT_EQ(seen.commands, (std::vector<std::pair<int, WORD>>{{IDCANCEL, BN_CLICKED}}));
}

TEST(DialogItems, NumbersAndTexts) {
    orbtest::TempRoot root;
    HMODULE module = LoadLibraryExA(DEMO_RESOURCES, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HWND dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_DEMO), nullptr, DemoProc, 0);
    ASSERT_NE(dialog, nullptr);
    struct Case {
        const char* text;
        BOOL isSigned;
        UINT value;
        BOOL translated;
    } cases[] = {{"42", FALSE, 42, TRUE},        {" -7 ", TRUE, static_cast<UINT>(-7), TRUE},
                 {"-7", FALSE, 0, FALSE},        {"12x", TRUE, 0, FALSE},
                 {"", TRUE, 0, FALSE},           {"4294967295", FALSE, 4294967295u, TRUE},
                 {"4294967296", FALSE, 0, FALSE}};
    for (const auto& c : cases) {
        SetDlgItemTextA(dialog, IDC_RIGHT, c.text);
        BOOL translated = -1;
        EXPECT_EQ(GetDlgItemInt(dialog, IDC_RIGHT, &translated, c.isSigned), c.value) << c.text;
        EXPECT_EQ(translated, c.translated) << c.text;
    }
    SetDlgItemInt(dialog, IDC_RIGHT, static_cast<UINT>(-12), TRUE);
    char text[16] = {};
    EXPECT_EQ(GetDlgItemTextA(dialog, IDC_RIGHT, text, sizeof text), 3u);
    EXPECT_STREQ(text, "-12");
    DestroyWindow(dialog);
    FreeLibrary(module);
}

} // namespace
