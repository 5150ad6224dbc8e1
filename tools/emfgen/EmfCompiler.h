// Compiles a readable page description into the bytes of an enhanced metafile.
//
// One statement a line; '#' starts a comment; a text in double quotes is UTF-8 and ends the line.
// Coordinates and sizes are hundredths of a millimetre from the frame's top-left corner (y downwards).
//     frame WIDTH HEIGHT                  the picture frame (must come first)
//     pen INDEX solid|null WIDTH RRGGBB    brush INDEX solid|null RRGGBB
//     font INDEX HEIGHT WEIGHT CHARSET "FACE"
//     select INDEX | select stock NUMBER   delete INDEX
//     textcolor RRGGBB   bkmode transparent|opaque   align left|center|right [top|baseline|bottom]
//     text X Y "TEXT"    rect L T R B    ellipse L T R B    line X1 Y1 X2 Y2
//     polyline X Y X Y ...   polygon X Y X Y ...   savedc   restoredc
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
