// Lines, shapes, fills, edges and single pixels. Coordinates are logical; right and bottom edges of
// rectangles are outside, as on Windows.
#pragma once

#include "host/gdi/GdiTypes.h"

namespace host {

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous);
// LineTo: from the current position up to, not including, the end point, with the pen.
BOOL LineTo(HDC hdc, int x, int y);
BOOL Polyline(HDC hdc, const POINT* points, int count);
// Rectangle/Ellipse/Polygon: outlined with the pen (inside the rectangle) and filled with the brush; with
// the null pen the filled area is one pixel smaller at the right and bottom, as on Windows.
BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
BOOL Polygon(HDC hdc, const POINT* points, int count);
// FillRect/FrameRect take a brush or a system colour + 1 (as window classes do).
int FillRect(HDC hdc, LPCRECT rect, HBRUSH brush);
int FrameRect(HDC hdc, LPCRECT rect, HBRUSH brush);
BOOL InvertRect(HDC hdc, LPCRECT rect);
// PatBlt: PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS with the selected brush.
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// DrawEdge: the classic 3D edges (raised/sunken outer and inner lines in the 3D colours); BF_MIDDLE fills
// with COLOR_BTNFACE, BF_ADJUST shrinks the rectangle by what was drawn.
BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags);
// DrawFocusRect: a dotted frame drawn by inverting, so that drawing it twice removes it.
BOOL DrawFocusRect(HDC hdc, LPCRECT rect);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
// GetPixel: CLR_INVALID outside the clip rectangle.
COLORREF GetPixel(HDC hdc, int x, int y);

} // namespace host
