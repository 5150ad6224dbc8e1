// Drawing into windows: window DCs, painting through WM_PAINT, invalid areas, and snapshots.
//
// Every top-level window of this process has pixels host keeps (its backing store, the size of the
// window); its frame, caption and children are drawn into them, parents before children. A window's
// invalid area is one rectangle (the union of what was invalidated). The window manager draws frames and
// captions itself in the classic look, so a window measures and looks the same everywhere.
#pragma once

#include "host/gdi/GdiTypes.h"

#include <string>

namespace host {

// GetDC: a DC over the client area (NULL: the screen, a DC of the screen's size); GetWindowDC: over the
// whole window, frame included. Children are not clipped out, as for windows without WS_CLIPCHILDREN.
HDC GetDC(HWND hwnd);
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC hdc);
// BeginPaint: validates the window, sends WM_NCPAINT when its frame needs drawing and WM_ERASEBKGND when
// its background does (fErase answers TRUE when that was not done), and gives a DC clipped to rcPaint.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
// InvalidateRect: adds a client rectangle (NULL: all of it) to the invalid area of the window and of the
// children under it; the window's thread then gets WM_PAINT when no posted message waits.
BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, LPCRECT rect);
// GetUpdateRect: the invalid area (client coordinates); FALSE when there is none.
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
// UpdateWindow: sends WM_PAINT at once when the window is invalid.
BOOL UpdateWindow(HWND hwnd);
// RedrawWindow: RDW_INVALIDATE/RDW_VALIDATE, RDW_ERASE, RDW_FRAME, RDW_ALLCHILDREN and RDW_UPDATENOW
// (paints the window and, with RDW_ALLCHILDREN, its children now); the region argument is not supported
// and must be NULL.
BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN region, UINT flags);

// Paints the top-level window of hwnd completely now and writes it (frame included; for a child window,
// only its rectangle) to a PNG file at a native path. FALSE when the window is not of this process or the
// file cannot be written.
BOOL SnapshotWindowToPng(HWND hwnd, const std::string& path);

} // namespace host
