// How a one-bit page shows a grey level: an ordered (Bayer) 8 × 8 screen, fixed to the sheet's device
// pixels, so that a level of 128 is every other pixel black and neighbouring fills of one level join
// without seams. Black and white stay black and white; level v covers about (255 - v) / 255 of a cell.
#pragma once

#include <array>
#include <cstdint>

namespace driver {

// The order in which a cell's pixels turn black as the level falls (0 first).
inline constexpr std::array<std::array<std::uint8_t, 8>, 8> kBayerOrder{{
    {0, 32, 8, 40, 2, 34, 10, 42},
    {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},
    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},
    {63, 31, 55, 23, 61, 29, 53, 21},
}};

// Whether device pixel (x, y) of a one-bit page is black for a grey level (0 black, 255 white). The
// thresholds run 2, 6, ... 254, so 0 is always black and 255 never.
inline bool HalftoneBlack(int level, int x, int y) {
    const int order = kBayerOrder[static_cast<std::size_t>(y & 7)][static_cast<std::size_t>(x & 7)];
    return level < 4 * (63 - order) + 2;
}

} // namespace driver
