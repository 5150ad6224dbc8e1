// The page data the raster drawing module hands to the output module through the rendering module's
// NVDataOut: (block, size, kind, rows). Kind 1 is the page header below; kind 2 carries `rows` packed rows
// of the page, top row first, as the header's depth says.
#pragma once

#include <cstdint>

namespace driver {

constexpr std::uint32_t kRasterPageHeader = 1;
constexpr std::uint32_t kRasterPageRows = 2;

struct RasterPageHeader {
    char magic[4];            // "ORBP"
    std::uint32_t width;      // pixels
    std::uint32_t height;     // rows
    std::uint16_t resolution; // dots per inch, both directions
    std::uint16_t depth;      // 1: one bit per pixel, 1 = black, most significant bit leftmost; 8: 0 = black
    std::uint32_t bytesPerRow;
};
static_assert(sizeof(RasterPageHeader) == 20);

} // namespace driver
