// The messages orbui drives a program with: snapshots, clicks on controls and keys.
#include "host/dialog/RemoteControl.h"

#include "host/base/Root.h"
#include "host/dialog/Dialog.h"
#include "host/dialog/DialogState.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/KeyState.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "host/window/WindowHooks.h"

#include "host/base/SystemInfo.h"

#include <sys/stat.h>

#include <mutex>

namespace host {
namespace {

constexpr LPARAM Deliver = 0x100;

// A key typed into the focus of this thread, through the dialog's keyboard rules when the focus is in a
// dialog (what the program's loop does with IsDialogMessageA), else translated and dispatched.
void TypeKey(UINT vk, LPARAM modifiers) {
    HWND focus = GetFocus();
    if (focus == nullptr)
        return;
    HWND dialog = focus;
    while (dialog && (GetWindowLongA(dialog, GWL_STYLE) & WS_CHILD))
        dialog = GetParent(dialog);
    bool shift = (modifiers & HOST_KEY_SHIFT) != 0, control = (modifiers & HOST_KEY_CONTROL) != 0;
    if (shift)
        SetKeyDown(VK_SHIFT, true);
    if (control)
        SetKeyDown(VK_CONTROL, true);
    for (UINT message : {WM_KEYDOWN, WM_KEYUP}) {
        SetKeyDown(vk, message == WM_KEYDOWN);
        MSG msg{GetFocus() ? GetFocus() : focus,
                message,
                vk,
                message == WM_KEYDOWN ? 1 : static_cast<LPARAM>(0xC0000001u),
                GetTickCount(),
                {0, 0}};
        if (dialog == nullptr || !DialogStates::Instance().IsDialog(dialog) ||
            !IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    if (control)
        SetKeyDown(VK_CONTROL, false);
    if (shift)
        SetKeyDown(VK_SHIFT, false);
}

bool RemoteControlDefaults(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_HOST_SNAPSHOT:
        *result = SnapshotWindowToPng(hwnd, SnapshotPath(static_cast<unsigned>(wParam))) ? 1 : 0;
        return true;
    case WM_HOST_CLICK: {
        HWND control = GetDlgItem(hwnd, static_cast<int>(wParam));
        if (control == nullptr || !IsWindowVisible(control)) {
            *result = 0;
            return true;
        }
        RECT client{};
        GetClientRect(control, &client);
        LPARAM at = MAKELONG(static_cast<WORD>(client.right / 2), static_cast<WORD>(client.bottom / 2));
        PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageA(control, WM_LBUTTONUP, 0, at);
        *result = 1;
        return true;
    }
    case WM_HOST_KEY: {
        // Keys are queued as messages of their own, in order, and typed when the program takes each:
        // then the focus and the key state are the ones the earlier keys left, as for a user's keys.
        if (lParam & Deliver) {
            TypeKey(static_cast<UINT>(wParam), lParam & (HOST_KEY_SHIFT | HOST_KEY_CONTROL));
            *result = 1;
            return true;
        }
        PostMessageA(hwnd, WM_HOST_KEY, wParam, (lParam & (HOST_KEY_SHIFT | HOST_KEY_CONTROL)) | Deliver);
        *result = 1;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

std::string SnapshotPath(unsigned number) {
    std::string dir = RootSubdirectory("run") + "/snapshot";
    mkdir(dir.c_str(), 0700);
    return dir + "/" + std::to_string(number) + ".png";
}

void InstallRemoteControl() {
    static std::once_flag once;
    std::call_once(once, [] { AddDefaultHandler(&RemoteControlDefaults); });
}

} // namespace host
