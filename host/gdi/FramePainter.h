// The frames and captions the window manager draws around windows, in the classic look (private to
// host/gdi).
#pragma once

#include "host/gdi/GdiTypes.h"

namespace host {

// Draws the non-client area of a window (frame, caption with icon, title and close box, client edges).
void PaintFrame(HWND hwnd);
// Where the caption's close box lies, in window coordinates; empty when the window has none.
RECT CloseBoxRect(HWND hwnd);
// Where the caption's "?" button of WS_EX_CONTEXTHELP lies (left of the close box, on windows without
// minimise and maximise boxes, as on Windows); empty when the window has none.
RECT HelpBoxRect(HWND hwnd);
// The part of a window a point (screen coordinates) is over: HTCAPTION, HTCLOSE, HTCLIENT, HTBORDER ...
LRESULT HitTest(HWND hwnd, POINT screen);

inline constexpr LRESULT HTNOWHERE = 0;
inline constexpr LRESULT HTCLIENT = 1;
inline constexpr LRESULT HTCAPTION = 2;
inline constexpr LRESULT HTSYSMENU = 3;
inline constexpr LRESULT HTBORDER = 18;
inline constexpr LRESULT HTCLOSE = 20;
inline constexpr LRESULT HTHELP = 21;

} // namespace host
