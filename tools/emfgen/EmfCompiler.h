// Compiles a readable page description into the bytes of an enhanced metafile.
//
// One statement a line; '#' starts a comment; a text in double quotes is UTF-8 and ends the line.
// Coordinates and sizes are hundredths of a millimetre from the frame's top-left corner (y downwards).
//     frame WIDTH HEIGHT                  the picture frame (must come first)
//     pen INDEX solid|dash|dot|dashdot|dashdotdot|null|insideframe WIDTH RRGGBB
//     extpen INDEX cosmetic|geometric STYLE WIDTH RRGGBB    (STYLE as for pen; a cosmetic pen is 1 pixel)
//     brush INDEX solid|null RRGGBB
//     brush INDEX hatch horizontal|vertical|fdiagonal|bdiagonal|cross|diagcross RRGGBB
//     patternbrush INDEX W H RRGGBB...    W x H colours, top row first (a DIB pattern brush)
//     monobrush INDEX W H ROW...          H rows of W '0'/'1': 0 in the text colour, 1 in the background's
//     font INDEX HEIGHT WEIGHT CHARSET "FACE"
//     select INDEX | select stock NUMBER   delete INDEX
//     textcolor RRGGBB   bkcolor RRGGBB   bkmode transparent|opaque
//     align left|center|right [top|baseline|bottom]
//     rop2 black|notmergepen|masknotpen|notcopypen|maskpennot|not|xorpen|notmaskpen|maskpen|notxorpen|nop|
//          mergenotpen|copypen|mergepennot|mergepen|white
//     polyfill alternate|winding   clip L T R B   clip reset   setpixel X Y RRGGBB
//     text X Y "TEXT"    rect L T R B    ellipse L T R B    line X1 Y1 X2 Y2
//     polyline X Y X Y ...   polygon X Y X Y ...   savedc   restoredc
// Block transfers, ROP a name (srccopy, srcpaint, srcand, srcinvert, srcerase, notsrccopy, notsrcerase,
// mergecopy, mergepaint, patcopy, patpaint, patinvert, dstinvert, blackness, whiteness, dstcopy) or
// 0xHHHHHH; the source BITMAP is "bitmap W H RRGGBB..." (sides 1 to 64, colours top row first), a mask
// "mask W H ROW..."; SX SY SW SH, MX MY are pixels of the bitmap and the mask:
//     patblt X Y W H ROP
//     bitblt X Y W H ROP SX SY BITMAP            a bitmap pixel a millimetre (100 units) of the page
//     stretchblt X Y W H ROP SX SY SW SH BITMAP  the source rectangle stretched onto the destination
//     stretchdibits X Y W H ROP SX SY SW SH BITMAP   (SY counted from the bitmap's bottom row)
//     maskblt X Y W H FOREROP BACKROP SX SY MX MY [BITMAP] MASK   mask 1: FOREROP, 0: BACKROP
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace emfgen {

struct CompileResult {
    std::vector<std::uint8_t> bytes; // empty on error
    std::string error;               // "line N: what" on error
};

CompileResult CompileDescription(const std::string& text);

} // namespace emfgen
