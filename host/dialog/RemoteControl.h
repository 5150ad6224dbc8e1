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
// there is no such child or it may take no input: it, its dialog or a window it lies in is disabled (a
// dialog disabled by a modal one brings that forward, as a click on it does on Windows).
inline constexpr UINT WM_HOST_CLICK = 0x03E1;
// wParam: a virtual key; lParam: the modifiers held with it (HOST_KEY_SHIFT, HOST_KEY_CONTROL,
// HOST_KEY_ALT). Queues the modifiers going down, the key going down and up and the modifiers going up as
// keyboard input of the window's thread (KeyInput.h): the program's own message loop takes them as
// WM_KEYDOWN/WM_KEYUP (WM_SYSKEYDOWN/WM_SYSKEYUP with Alt) for its focus, as a user's keys. Answers 1.
inline constexpr UINT WM_HOST_KEY = 0x03E2;
inline constexpr LPARAM HOST_KEY_SHIFT = 1;
inline constexpr LPARAM HOST_KEY_CONTROL = 2;
inline constexpr LPARAM HOST_KEY_ALT = 4;

// Where WM_HOST_SNAPSHOT with wParam N writes.
std::string SnapshotPath(unsigned number);
// Installs the handling of these messages in the default window procedure (once; dialogs do it).
void InstallRemoteControl();

} // namespace host
