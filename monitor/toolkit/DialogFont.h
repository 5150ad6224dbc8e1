// The dialog font rule of double-byte systems and the hand-out of a font to every control.
#pragma once

#include "host/gdi/GdiTypes.h"
#include "host/window/UserTypes.h"

// On a system with double-byte support, a dialog whose template font is "MS Sans Serif" or "Helv" (those
// faces have no double-byte characters) gets the stock GUI font instead: at the stock font's own height
// for an 8-point template font, else at the template's point size. The new font is sent to the dialog
// (WM_SETFONT, redraw) and answered for the caller to keep and delete; null when no font was made.
host::HFONT CreateDialogFont(host::HWND dialog);

// EnumChildWindows callback: sends WM_SETFONT with the font in lParam (redraw) to the child; continues.
host::BOOL SetChildFont(host::HWND child, host::LPARAM font);
