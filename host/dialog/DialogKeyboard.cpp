// The keyboard rules of dialogs: Tab order, groups, the default button, Escape.
#include "host/dialog/Controls.h"
#include "host/dialog/Dialog.h"
#include "host/dialog/DialogState.h"
#include "host/window/KeyState.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageBox.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <cstdint>
#include <vector>

namespace host {
namespace {

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

// Looks at the control's own style bits, not at whether it shows on screen, so the answer is the
// same while the dialog itself is still hidden.
bool CanTakeFocus(HWND control) {
    DWORD style = StyleOf(control);
    return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Takes the direct children in sibling order, which is the order Tab and the arrows follow. The
// list is a snapshot.
std::vector<HWND> Controls(HWND dialog) {
    std::vector<HWND> list;
    for (HWND c = GetWindow(dialog, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
        list.push_back(c);
    return list;
}

// The control of the dialog that holds (or is) a window.
HWND ControlOf(HWND dialog, HWND hwnd) {
    // Climbs from a nested window, such as an edit inside a compound control, to the direct child
    // of the dialog. For the dialog itself the climb passes it by and ends in null.
    while (hwnd && GetParent(hwnd) != dialog) {
        hwnd = GetParent(hwnd);
        // GetParent answers the owner for a window that is not a child, so the climb must stop
        // here or it would walk into unrelated windows.
        if (hwnd && !(StyleOf(hwnd) & WS_CHILD))
            return nullptr;
    }
    return hwnd;
}

void Click(HWND dialog, int id, HWND button) {
    // A disabled button swallows the key. A missing button does not: the command is still sent
    // with a null handle, so Escape works in a dialog without a Cancel button.
    if (button && !IsWindowEnabled(button))
        return;
    SendMessageA(dialog, WM_COMMAND, MAKELONG(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

// The key of a control's mnemonic: the letter or digit after a single '&' of its text, upper case; 0
// when it has none.
UINT MnemonicOf(HWND control) {
    char text[256] = {};
    GetWindowTextA(control, text, sizeof text);
    for (const char* p = text; p[0] != '\0' && p[1] != '\0'; ++p) {
        if (p[0] != '&')
            continue;
        if (p[1] == '&') {
            ++p;
            continue;
        }
        auto next = static_cast<unsigned char>(p[1]);
        if (next >= 'a' && next <= 'z')
            return next - 'a' + 'A';
        return (next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9') ? next : 0;
    }
    return 0;
}

// Alt+letter: the control whose mnemonic it is acts as a click would (a button is pressed, a check box
// or radio button is focused and clicked); a static's mnemonic moves the focus to the next control that
// takes it. False when no control that may take input has it.
bool ChooseMnemonic(HWND dialog, UINT key) {
    if (key >= 'a' && key <= 'z')
        key = key - 'a' + 'A';
    for (HWND c : Controls(dialog)) {
        DWORD style = StyleOf(c);
        if (!(style & WS_VISIBLE) || MnemonicOf(c) != key)
            continue;
        LRESULT code = SendMessageA(c, WM_GETDLGCODE, 0, 0);
        if (code & DLGC_STATIC) {
            if (style & SS_NOPREFIX)
                continue;
            HWND next = GetNextDlgTabItem(dialog, c, FALSE);
            if (next != nullptr && next != c)
                SetDialogFocus(dialog, next);
            return true;
        }
        if (!CanTakeFocus(c))
            continue;
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            Click(dialog, GetDlgCtrlID(c), c);
            return true;
        }
        SetDialogFocus(dialog, c);
        if (code & DLGC_BUTTON)
            SendMessageA(c, BM_CLICK, 0, 0);
        return true;
    }
    return false;
}

} // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    auto list = Controls(dialog);
    if (list.empty())
        return nullptr;
    int n = static_cast<int>(list.size());
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (list[static_cast<std::size_t>(i)] == control)
            start = i;
    // For an unknown or null control the start is chosen so that the first step lands on an end of
    // the list: index 0 going forward, n - 1 going back.
    if (start < 0)
        start = previous ? 0 : n - 1;
    for (int step = 1; step <= n; ++step) {
        // Adding n before the second remainder keeps the index positive: with n = 4 and start = 0,
        // one step back gives (-1 + 4) % 4 = 3. Step n returns to the start, so a lone tab stop
        // finds itself.
        int i = ((start + (previous ? -step : step)) % n + n) % n;
        HWND c = list[static_cast<std::size_t>(i)];
        if ((StyleOf(c) & WS_TABSTOP) && CanTakeFocus(c))
            return c;
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    auto list = Controls(dialog);
    int n = static_cast<int>(list.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (list[static_cast<std::size_t>(i)] == control)
            at = i;
    if (at < 0)
        return nullptr;
    // The group: from the control with WS_GROUP at or before it up to the next one with WS_GROUP.
    int first = at;
    // The first control begins a group even without WS_GROUP, because the search stops at index 0.
    while (first > 0 && !(StyleOf(list[static_cast<std::size_t>(first)]) & WS_GROUP))
        --first;
    int last = at + 1;
    while (last < n && !(StyleOf(list[static_cast<std::size_t>(last)]) & WS_GROUP))
        ++last;
    int size = last - first;
    for (int step = 1; step <= size; ++step) {
        // Wraps inside the group. With WS_GROUP at 2 and 5 and the control at 4, first is 2 and
        // size is 3, so one step forward gives 2 + (2 + 1) % 3 = 2.
        int i = first + (((at - first) + (previous ? -step : step)) % size + size) % size;
        HWND c = list[static_cast<std::size_t>(i)];
        // WS_TABSTOP is not asked for, unlike with Tab: the arrows also reach the radio buttons of
        // a group that Tab skips.
        if (CanTakeFocus(c))
            return c;
    }
    return control;
}

BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
    if (msg == nullptr || dialog == nullptr)
        return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        HWND control = ControlOf(dialog, msg->hwnd);
        LRESULT code =
            control ? SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
        bool wantsAll = (code & DLGC_WANTALLKEYS) != 0;
        switch (msg->wParam) {
        case VK_TAB:
            if (wantsAll || (code & DLGC_WANTTAB))
                break;
            if (HWND next = GetNextDlgTabItem(dialog, control, GetKeyState(VK_SHIFT) < 0 ? TRUE : FALSE))
                SetDialogFocus(dialog, next);
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
            if (wantsAll || (code & DLGC_WANTARROWS) || !control)
                break;
            if (HWND next =
                    GetNextDlgGroupItem(dialog, control, msg->wParam == VK_LEFT || msg->wParam == VK_UP)) {
                SetDialogFocus(dialog, next);
                // Moving onto an automatic radio button checks it.
                if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
                    SendMessageA(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        case VK_RETURN: {
            if (wantsAll)
                break;
            // The focused push button, else the default one.
            if (control && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
                Click(dialog, GetDlgCtrlID(control), control);
                return TRUE;
            }
            LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
            int id =
                HIWORD(static_cast<UINT_PTR>(def)) == DC_HASDEFID ? LOWORD(static_cast<UINT_PTR>(def)) : IDOK;
            Click(dialog, id, GetDlgItem(dialog, id));
            return TRUE;
        }
        case VK_ESCAPE:
            if (wantsAll)
                break;
            Click(dialog, IDCANCEL, GetDlgItem(dialog, IDCANCEL));
            return TRUE;
        default:
            break;
        }
    }
    if (msg->message == WM_SYSCHAR && (static_cast<std::uint32_t>(msg->lParam) & (1u << 29)) &&
        ChooseMnemonic(dialog, static_cast<UINT>(msg->wParam)))
        return TRUE;
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

} // namespace host
