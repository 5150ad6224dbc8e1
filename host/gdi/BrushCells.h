// The 8 × 8 cells of hatched brushes and the dash lengths of styled pens, as host draws them and as a
// recording DC describes them to a driver (private to host/gdi).
#pragma once

#include "host/gdi/GdiObject.h"

#include <array>
#include <cstdint>
#include <vector>

namespace host {

// One row byte per cell row, top row first, the leftmost pixel in the high bit; 1 is the hatch line.
// Cells are tiled from the device's (0, 0), so neighbouring fills continue each other's lines.
inline constexpr std::array<std::array<std::uint8_t, 8>, 6> kHatchCells{{
    {0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // HS_HORIZONTAL
    {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, // HS_VERTICAL
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}, // HS_FDIAGONAL: down from left to right
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}, // HS_BDIAGONAL: up from left to right
    {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}, // HS_CROSS
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}, // HS_DIAGCROSS
}};

// Whether the hatch line of `hatch` covers device pixel (x, y).
inline bool HatchCovers(int hatch, int x, int y) {
    const auto& cell = kHatchCells[static_cast<std::size_t>(hatch) % kHatchCells.size()];
    return ((cell[static_cast<std::size_t>(y & 7)] << (x & 7)) & 0x80) != 0;
}

// The on and off lengths of a styled pen in device pixels, starting with a dash; empty for a pen drawn
// solid. Only one-pixel pens are styled (a wider pen of a dashed style draws solid, as on Windows). The
// screen's lengths (dash 18, dot 3, gaps 6 and 3) are kept in proportion on a page of `dpi`, so that a
// dashed line on paper looks as it does on the screen; a gap takes the background colour when the
// background mode is OPAQUE.
inline std::vector<double> PenDashes(const PenObject& pen, int dpi) {
    if (pen.width > 1)
        return {};
    std::vector<double> lengths;
    switch (pen.style) {
    case PS_DASH:
        lengths = {18, 6};
        break;
    case PS_DOT:
        lengths = {3, 3};
        break;
    case PS_DASHDOT:
        lengths = {9, 6, 3, 6};
        break;
    case PS_DASHDOTDOT:
        lengths = {9, 3, 3, 3, 3, 3};
        break;
    default:
        return {};
    }
    const int scale = dpi > 96 ? dpi / 96 : 1; // whole pixels, so the cells repeat exactly
    for (double& length : lengths)
        length *= scale;
    return lengths;
}

} // namespace host
