// Text output and measurement. Strings are bytes in the system code page (counts are in bytes, as
// Windows counts them); they are drawn through pango with the font selected into the DC.
#pragma once

#include "host/gdi/GdiTypes.h"

namespace host {

// TextOutA/ExtTextOutA: at (x, y) by the text alignment; OPAQUE mode (or ETO_OPAQUE) fills the
// background colour behind the text (the rectangle for ETO_OPAQUE), ETO_CLIPPED clips to it.
BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int count);
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, LPCRECT rect, LPCSTR text, UINT count, const INT* dx);
// ExtTextOutW: the same with UTF-16 text (count in characters), independent of the system code page.
BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, LPCRECT rect, LPCWSTR text, UINT count, const INT* dx);
// GetTextExtentPoint32A: width and height (the font's cell height) of a single line.
BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int count, SIZE* size);
BOOL GetTextExtentPointA(HDC hdc, LPCSTR text, int count, SIZE* size);
// GetTextMetricsA: ascent, descent, average character width and the rest of the selected font.
BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* metrics);
// GetTextFaceA: the face name of the selected font as it was asked for.
int GetTextFaceA(HDC hdc, int count, LPSTR face);
// DrawTextA: formats text in a rectangle (DT_* flags: alignment, DT_SINGLELINE with vertical centring,
// DT_WORDBREAK, DT_EXPANDTABS, DT_NOPREFIX ('&' underlines the next character, "&&" is one '&'),
// DT_END_ELLIPSIS, DT_NOCLIP). DT_CALCRECT draws nothing and sets the rectangle's right and bottom to
// the text's extent. Answers the height of the text, 0 on failure. count -1: up to the NUL.
int DrawTextA(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format);

// SystemParametersInfoA, the font-smoothing actions: SPI_GETFONTSMOOTHING answers whether text is drawn
// with smoothed (grey) edges into *value (a BOOL), SPI_SETFONTSMOOTHING sets it from `param` for the
// whole process (whatever winIni asks; nothing is stored). Text on a recording printer DC is never
// smoothed. Other actions answer FALSE with ERROR_INVALID_PARAMETER.
inline constexpr UINT SPI_GETFONTSMOOTHING = 0x004A;
inline constexpr UINT SPI_SETFONTSMOOTHING = 0x004B;
BOOL SystemParametersInfoA(UINT action, UINT param, LPVOID value, UINT winIni);

} // namespace host
