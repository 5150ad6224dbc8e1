// The messages orbui drives a program with: snapshots, clicks on controls and keys.
#include "host/dialog/RemoteControl.h"

#include "host/base/Root.h"
#include "host/dialog/Dialog.h"
#include "host/dialog/DialogState.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/KeyInput.h"
#include "host/window/KeyState.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "host/window/WindowHooks.h"

#include "host/base/SystemInfo.h"

#include <sys/stat.h>

#include <mutex>
#include <utility>

namespace host {
namespace {

bool RemoteControlDefaults(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    switch (msg) {
    case WM_HOST_SNAPSHOT:
        *result = SnapshotWindowToPng(hwnd, SnapshotPath(static_cast<unsigned>(wParam))) ? 1 : 0;
        return true;
    case WM_HOST_CLICK: {
        HWND control = GetDlgItem(hwnd, static_cast<int>(wParam));
        *result = 0;
        if (control == nullptr || !IsWindowVisible(control))
            return true;
        if (!TakesUserInput(control)) {
            // A dialog disabled by a modal one brings that forward; a greyed control takes nothing.
            HWND top = control;
            while (GetWindowLongA(top, GWL_STYLE) & WS_CHILD)
                top = GetParent(top);
            if (!IsWindowEnabled(top))
                if (HWND popup = EnabledPopupOf(top))
                    SetForegroundWindow(popup);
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
        // Queued as the user's keys are, modifiers first: the program's loop takes them in order, each
        // for the focus the keys before it left.
        const std::pair<LPARAM, UINT> modifiers[] = {
            {HOST_KEY_SHIFT, VK_SHIFT}, {HOST_KEY_CONTROL, VK_CONTROL}, {HOST_KEY_ALT, VK_MENU}};
        for (auto [bit, vk] : modifiers)
            if (lParam & bit)
                QueueKeyInput(hwnd, vk, true);
        QueueKeyInput(hwnd, static_cast<UINT>(wParam), true);
        QueueKeyInput(hwnd, static_cast<UINT>(wParam), false);
        for (auto [bit, vk] : modifiers)
            if (lParam & bit)
                QueueKeyInput(hwnd, vk, false);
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
