// Device-independent bitmaps to pixels and back (private to host/gdi).
#pragma once

#include "host/gdi/DeviceContext.h"
#include "host/gdi/GdiTypes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace host {

// Pixels top row first, 0x00RRGGBB.
struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// The header of a DIB (BITMAPINFOHEADER or its later forms, or BITMAPCOREHEADER), its colour table and
// the byte size of its rows.
struct DibLayout {
    int width = 0;
    int height = 0; // positive; topDown tells the row order
    bool topDown = false;
    int bitCount = 0;
    DWORD compression = BI_RGB;
    std::size_t headerSize = 0;
    std::size_t colorTableSize = 0; // bytes after the header
    std::vector<std::uint32_t> colors;
    std::uint32_t masks[3] = {0, 0, 0}; // BI_BITFIELDS
    std::size_t stride = 0;
    std::size_t imageSize() const { return stride * static_cast<std::size_t>(height); }
};

// Reads the header and colour table; nullopt for a form that is not supported or does not fit in
// `available` bytes. DIB_PAL_COLORS tables are looked up in the DC's palette.
std::optional<DibLayout> ReadDibLayout(const void* info, std::size_t available, UINT usage,
                                       const DeviceContext* dc);
// Decodes the pixel rows (bits of layout.imageSize() bytes, unless limited by available).
std::optional<PixelImage> DecodeDib(const DibLayout& layout, const void* bits, std::size_t available);
// A packed DIB (header, colour table, bits in one block), as bitmap resources hold them.
std::optional<PixelImage> DecodePackedDib(const void* data, std::size_t size);

// A new bitmap object with a black RGB24 surface.
std::shared_ptr<GdiObject> NewBitmap(int width, int height, int bitsPixel);
// Copies pixels into a bitmap surface at (x, y), clipped.
void PutPixels(cairo_surface_t* surface, const PixelImage& image, int x, int y);
// The pixels of a surface.
PixelImage GetPixels(cairo_surface_t* surface);

} // namespace host
