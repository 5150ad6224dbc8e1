// The parts of the sheet that are drawn rather than written as one text: the level gauge and the
// consumables notices.
#pragma once

#include "host/gdi/GdiTypes.h"

#include <string>

// One entry of the consumables notice table (32 bytes, ended by an entry whose mask is 0).
struct ConsumableNotice {
    host::DWORD mask;     // the bits of the item's value that show this notice
    host::DWORD resource; // string or bitmap identifier
    host::LONG x;
    host::LONG y;
    host::LONG kind; // 1 bitmap, any other text
    host::LONG bitmapWidth;
    host::LONG bitmapHeight;
    host::DWORD flags; // bit 0: the next notice goes on the next line
};
static_assert(sizeof(ConsumableNotice) == 32);

inline constexpr host::LONG kNoticeBitmap = 1;
inline constexpr host::DWORD kNoticeAdvancesLine = 0x1;

// The program's notice table.
const ConsumableNotice* ConsumableNotices();

// Draws the gauge text character by character from (x, y): double-byte characters and single-byte
// ones other than '*' as text, '*' as a filled black square as wide as the smaller of the character's
// width and height, centred in its cell.
void DrawGauge(host::HDC hdc, int x, int y, const std::string& text);

// Writes the notices whose masks meet `mask` with `font` selected; the first one that advances lines
// is preceded by the header string. `lineOffset` is the page's and grows with each such notice.
void DrawNotices(host::HDC hdc, host::HINSTANCE program, host::DWORD mask, host::HFONT font,
                 const ConsumableNotice* notices, int& lineOffset);
