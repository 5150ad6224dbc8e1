// TranslateAcceleratorA and the accelerator tables it reads.
#include "host/dialog/Accelerators.h"

#include "host/window/KeyState.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"

#include <vector>

namespace host {

int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg) {
    if (msg == nullptr || hwnd == nullptr)
        return FALSE;
    bool keyDown = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool character = msg->message == WM_CHAR || msg->message == 0x0106; // WM_SYSCHAR
    if (!keyDown && !character)
        return FALSE;
    // The first call only counts the entries, the second fills a buffer of that size.
    int count = CopyAcceleratorTableA(table, nullptr, 0);
    if (count <= 0)
        return FALSE;
    std::vector<ACCEL> entries(static_cast<std::size_t>(count));
    CopyAcceleratorTableA(table, entries.data(), count);
    // A negative key state has its top bit set, which means the key is down.
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    bool alt = msg->message == WM_SYSKEYDOWN || msg->message == 0x0106 || GetKeyState(VK_MENU) < 0;
    for (const ACCEL& entry : entries) {
        bool matches = false;
        if (entry.fVirt & FVIRTKEY) {
            // The modifiers must match exactly, not just be present: with Shift also held, an
            // entry for Ctrl alone does not match.
            matches = keyDown && entry.key == msg->wParam && ((entry.fVirt & FSHIFT) != 0) == shift &&
                      ((entry.fVirt & FCONTROL) != 0) == control && ((entry.fVirt & FALT) != 0) == alt;
        } else {
            // A character entry ("^C" is character 3); Alt must match, the rest is in the character.
            matches = character && entry.key == (msg->wParam & 0xFFFF) && ((entry.fVirt & FALT) != 0) == alt;
        }
        if (!matches)
            continue;
        // The command is handled before this returns, and later entries for the same key are not
        // tried.
        SendMessageA(hwnd, WM_COMMAND, MAKELONG(entry.cmd, 1), 0);
        return TRUE;
    }
    return FALSE;
}

} // namespace host
