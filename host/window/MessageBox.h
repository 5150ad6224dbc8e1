// Message boxes.
#pragma once

#include "host/base/WinTypes.h"

namespace host {

inline constexpr UINT MB_OK = 0x00000000;
inline constexpr UINT MB_OKCANCEL = 0x00000001;
inline constexpr UINT MB_YESNO = 0x00000004;
inline constexpr UINT MB_ICONHAND = 0x00000010;
inline constexpr UINT MB_ICONERROR = MB_ICONHAND;
inline constexpr UINT MB_ICONQUESTION = 0x00000020;
inline constexpr UINT MB_ICONEXCLAMATION = 0x00000030;
inline constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
inline constexpr UINT MB_ICONASTERISK = 0x00000040;
inline constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
inline constexpr UINT MB_TOPMOST = 0x00040000;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// MessageBoxA: shows text and caption with the buttons and icon of type and answers the button chosen.
// Headless (no display, or ORB_DISPLAY=none) nobody can answer: the box is written to standard error as
// "caption: text", appended to $ORB_ROOT/run/messagebox.log (one line, for tests to read), and answered
// with its default button (IDOK, or IDYES for MB_YESNO). With a display (once the dialogs are in use) the
// line is still written, and a real box is shown and answers the button chosen.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

} // namespace host
