// Drawing objects and device contexts: pens, brushes, fonts, bitmaps, palettes, stock objects, system
// colours, device capabilities.
//
// Every device context draws into pixels host keeps (the backing store of a window, or a bitmap) through
// cairo; a screen is 96 dpi true colour. Handles are valid in the process that made them. Failures answer
// 0/NULL/FALSE and set ERROR_INVALID_HANDLE or ERROR_INVALID_PARAMETER.
#pragma once

#include "host/gdi/GdiTypes.h"

namespace host {

// CreatePen/CreatePenIndirect: PS_SOLID, PS_NULL and PS_INSIDEFRAME draw; PS_DASH, PS_DOT, PS_DASHDOT
// and PS_DASHDOTDOT of width 1 draw dashed (lengths kept in proportion on a printer's page), the
// pattern going on from one LineTo to the next until MoveToEx, its gaps in the background colour when
// the background mode is OPAQUE; wider pens of those styles draw solid.
HPEN CreatePen(int style, int width, COLORREF color);
HPEN CreatePenIndirect(const LOGPEN* pen);
// CreateSolidBrush/CreateBrushIndirect (BS_SOLID, BS_NULL, BS_HATCHED, BS_PATTERN with lbHatch an
// HBITMAP, BS_DIBPATTERNPT with lbHatch a packed DIB and lbColor its usage). Every fill with a brush
// (FillRect, shapes, PatBlt and the pattern of raster operations) draws its hatch or pattern.
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);
// CreateHatchBrush: HS_HORIZONTAL to HS_DIAGCROSS lines in the colour; between them the background
// colour when the DC's background mode is OPAQUE, the page left as it is when TRANSPARENT.
HBRUSH CreateHatchBrush(int hatch, COLORREF color);
// CreatePatternBrush: the bitmap's pixels (a copy) tiled from the device's (0, 0); a one-bit bitmap
// paints 0 bits in the DC's text colour and 1 bits in its background colour.
HBRUSH CreatePatternBrush(HBITMAP bitmap);
// CreateDIBPatternBrushPt: the same from a packed DIB (header, colour table, bits); usage DIB_RGB_COLORS.
HBRUSH CreateDIBPatternBrushPt(LPCVOID packedDib, UINT usage);
// CreateFontIndirectA/CreateFontA: the face is matched to an installed font: "MS Sans Serif", "Helv",
// "MS Shell Dlg", "System", "" and other Western sans faces to DejaVu Sans; "ＭＳ ゴシック" and other
// Japanese faces (face name bytes in code page 932) or SHIFTJIS_CHARSET to IPA Gothic. lfHeight < 0
// is the character height in pixels, > 0 the cell height, 0 the default size.
HFONT CreateFontIndirectA(const LOGFONTA* font);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
// GetStockObject: brushes, pens, fonts (SYSTEM_FONT bold, DEFAULT_GUI_FONT and ANSI_VAR_FONT 8 point
// sans) and DEFAULT_PALETTE; deleting one does nothing and answers TRUE.
HGDIOBJ GetStockObject(int index);
// DeleteObject: FALSE for an unknown handle. An object still selected into a DC stays usable there
// until it is replaced (Windows leaves that undefined).
BOOL DeleteObject(HGDIOBJ object);
// SelectObject: answers the object it replaced (for bitmaps: only into memory DCs; a bitmap already in
// another memory DC fails), NULL on failure.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
// GetObjectA: LOGPEN, LOGBRUSH, LOGFONTA, BITMAP (bmBits NULL) or a WORD entry count for a palette; with
// a null buffer the size needed.
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
DWORD GetObjectType(HGDIOBJ object);

// GetSysColor/GetSysColorBrush: the classic colour scheme. System colour brushes are stock objects.
DWORD GetSysColor(int index);
HBRUSH GetSysColorBrush(int index);

// CreateCompatibleDC: a memory DC holding a 1 x 1 monochrome bitmap until one is selected, at the
// resolution (LOGPIXELSX/Y) of `hdc` (a printer's for a printer DC), 96 dpi without one.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
// CreateCompatibleBitmap: a bitmap of the DC's format (true colour; monochrome for a memory DC that
// holds its initial bitmap), filled black.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// CreateBitmap: 1 bit (monochrome, rows padded to 16 bits) or 24/32 bits per pixel; bits may be NULL.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, LPCVOID bits);

int SaveDC(HDC hdc);
BOOL RestoreDC(HDC hdc, int saved);

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
COLORREF SetDCPenColor(HDC hdc, COLORREF color);
UINT SetTextAlign(HDC hdc, UINT align);
int SetPolyFillMode(HDC hdc, int mode);
// SetROP2/GetROP2: R2_BLACK to R2_WHITE, how pens and the fills of shapes combine with the page (not
// text, FillRect or bitmap transfers); SetROP2 answers the previous mix, 0 for a bad handle or mix.
int SetROP2(HDC hdc, int mix);
int GetROP2(HDC hdc);
int SetStretchBltMode(HDC hdc, int mode);
int GetStretchBltMode(HDC hdc);
// SetViewportOrgEx: where logical (0, 0) lies in the DC.
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous);
BOOL GetViewportOrgEx(HDC hdc, LPPOINT point);
// IntersectClipRect: narrows the clip rectangle (logical coordinates); answers SIMPLEREGION or NULLREGION.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
// SelectClipRgn with a null region: the clip becomes the whole DC again (host keeps rectangular clips
// only, so a region handle answers RGN_ERROR). Answers SIMPLEREGION.
int SelectClipRgn(HDC hdc, HRGN region);
int GetClipBox(HDC hdc, LPRECT rect);
inline constexpr int RGN_ERROR = 0; // ERROR on Windows
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;

// GetDeviceCaps: a 96 dpi true-colour raster display (ORB_PALETTE_DISPLAY=1 makes it an 8-bit palette
// display, for tests); HORZRES/VERTRES are the screen size (GetSystemMetrics), or the bitmap's for a
// memory DC, whose LOGPIXELSX/Y are those of the DC it was made compatible with.
int GetDeviceCaps(HDC hdc, int index);

// Palettes. A true-colour display has no palette to realise: RealizePalette answers 0 and colours are
// used as they are; an 8-bit palette display (see GetDeviceCaps) realises the entries it was given.
HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC hdc);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);

// MulDiv: number * numerator / denominator rounded half away from zero, computed in 64 bits; -1 when
// the denominator is 0 or the result does not fit in 32 bits.
int MulDiv(int number, int numerator, int denominator);

} // namespace host
