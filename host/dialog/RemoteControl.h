// Messages by which a tool of the session (orbui) drives the windows of a program from outside: snapshots,
// clicks on controls and keys. Their parameters are plain numbers, so they cross between processes; the
// default window procedure handles them, so every window of a program that passes on what it does not
// handle (every dialog does) answers them.
#pragma once

#include "host/window/UserTypes.h"

#include <string>

namespace host {

// wParam: a number N. Paints the window's top-level window now and writes it to
// $ORB_ROOT/run/snapshot/N.png (see SnapshotPath); answers 1, or 0 when it could not be written.
inline constexpr UINT WM_HOST_SNAPSHOT = 0x03E0;
// wParam: a control id. Presses and releases the left mouse button at the centre of the window's child
// with that id, as a user's click does (WM_LBUTTONDOWN, WM_LBUTTONUP posted to it); answers 1, 0 when
// there is no such child.
inline constexpr UINT WM_HOST_CLICK = 0x03E1;
// wParam: a virtual key; lParam: the modifiers held with it (HOST_KEY_SHIFT, HOST_KEY_CONTROL). Queues
// the key; when the program takes it, WM_KEYDOWN
// and WM_KEYUP go to the focus of the window's thread then, through IsDialogMessageA when the focus is in
// a dialog (a program's own message loop does not see them: accelerators of its loop are not applied).
// Answers 1.
inline constexpr UINT WM_HOST_KEY = 0x03E2;
inline constexpr LPARAM HOST_KEY_SHIFT = 1;
inline constexpr LPARAM HOST_KEY_CONTROL = 2;

// Where WM_HOST_SNAPSHOT with wParam N writes.
std::string SnapshotPath(unsigned number);
// Installs the handling of these messages in the default window procedure (once; dialogs do it).
void InstallRemoteControl();

} // namespace host
