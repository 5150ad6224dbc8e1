// Keyboard accelerators: keys of an accelerator table turned into commands.
#pragma once

#include "host/base/module/Resource.h"
#include "host/window/UserTypes.h"

namespace host {

// TranslateAcceleratorA: for a WM_KEYDOWN or WM_SYSKEYDOWN whose virtual key and Shift, Ctrl and Alt
// match an FVIRTKEY entry, or a WM_CHAR (WM_SYSCHAR with Alt) that matches a character entry, sends
// WM_COMMAND (WM_SYSCOMMAND for system menu commands is not done here) with HIWORD 1 and the entry's
// command to the window, and answers TRUE; otherwise FALSE and the message is left to the caller.
int TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg);

} // namespace host
