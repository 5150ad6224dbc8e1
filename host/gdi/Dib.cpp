// Reading device-independent bitmaps into 0x00RRGGBB pixels and writing pixels back as DIB rows.
#include "host/gdi/Dib.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace host {
namespace {

// Takes the bytes as blue, green, red and reads only three of them, so it serves four-byte colour
// table entries, the three-byte ones of a core header and 24-bit pixels alike.
std::uint32_t Quad(const BYTE* p) {
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// A value under a bit mask scaled to 8 bits.
std::uint32_t Channel(std::uint32_t value, std::uint32_t mask) {
    // Without this return an empty mask would shift by 32, which is undefined for a 32-bit value,
    // and then divide by zero.
    if (mask == 0)
        return 0;
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    std::uint32_t v = (value & mask) >> shift;
    if (bits >= 8)
        return v >> (bits - 8);
    return (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1);
}

} // namespace

// Each block is checked against available before it is read: header, then masks, then colour
// table. The order matters, since where each one starts depends on the fields before it.
std::optional<DibLayout> ReadDibLayout(const void* info, std::size_t available, UINT usage,
                                       const DeviceContext* dc) {
    if (info == nullptr || available < sizeof(DWORD))
        return std::nullopt;
    auto* bytes = static_cast<const BYTE*>(info);
    DWORD headerSize;
    std::memcpy(&headerSize, bytes, sizeof headerSize);
    DibLayout layout;
    layout.headerSize = headerSize;
    // A core header has 16-bit unsigned sizes, no compression field and no colour count, so its
    // rows stay bottom-up and its colour table is always full length.
    bool core = headerSize == sizeof(BITMAPCOREHEADER);
    DWORD colorsUsed = 0;
    if (core) {
        if (available < sizeof(BITMAPCOREHEADER))
            return std::nullopt;
        BITMAPCOREHEADER h;
        std::memcpy(&h, bytes, sizeof h);
        layout.width = h.bcWidth;
        layout.height = h.bcHeight;
        layout.bitCount = h.bcBitCount;
    } else {
        // Later headers begin with the fields of BITMAPINFOHEADER, so copying just that prefix
        // below serves them too.
        if (headerSize < sizeof(BITMAPINFOHEADER) || available < headerSize)
            return std::nullopt;
        BITMAPINFOHEADER h;
        std::memcpy(&h, bytes, sizeof h);
        // The lowest LONG has no positive counterpart, so it has to go before the height is
        // negated.
        if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == std::numeric_limits<LONG>::min())
            return std::nullopt;
        layout.width = h.biWidth;
        // A negative height marks rows stored top first: -16 becomes topDown with height 16.
        layout.topDown = h.biHeight < 0;
        layout.height = layout.topDown ? -h.biHeight : h.biHeight;
        layout.bitCount = h.biBitCount;
        layout.compression = h.biCompression;
        colorsUsed = h.biClrUsed;
    }
    // Also catches the zero sizes a core header can carry. The upper limit of 32768 keeps the row
    // and pixel arithmetic in bounds.
    if (layout.width <= 0 || layout.height <= 0 || layout.width > 0x8000 || layout.height > 0x8000)
        return std::nullopt;
    switch (layout.bitCount) {
    case 1:
    case 4:
    case 8:
    case 24:
        if (layout.compression != BI_RGB)
            return std::nullopt;
        break;
    case 16:
    case 32:
        if (layout.compression != BI_RGB && layout.compression != BI_BITFIELDS)
            return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    // Counts the bytes consumed so far, from the start of the header.
    std::size_t offset = headerSize;
    if (layout.compression == BI_BITFIELDS) {
        // The three masks follow a BITMAPINFOHEADER; later headers hold them inside.
        std::size_t at = headerSize == sizeof(BITMAPINFOHEADER) ? headerSize : sizeof(BITMAPINFOHEADER);
        if (available < at + 12)
            return std::nullopt;
        std::memcpy(layout.masks, bytes + at, 12);
        // Only masks outside the header take extra bytes. They end up in colorTableSize, so that
        // DecodePackedDib finds the pixels behind them.
        if (headerSize == sizeof(BITMAPINFOHEADER))
            offset += 12;
    } else if (layout.bitCount == 16) {
        // 16-bit pixels without masks of their own hold five bits per channel, with the top bit
        // ignored.
        layout.masks[0] = 0x7C00;
        layout.masks[1] = 0x03E0;
        layout.masks[2] = 0x001F;
    } else if (layout.bitCount == 32 || layout.bitCount == 24) {
        layout.masks[0] = 0xFF0000;
        layout.masks[1] = 0x00FF00;
        layout.masks[2] = 0x0000FF;
    }
    if (layout.bitCount <= 8) {
        // A colour count of 0 means a full table. At 4 bits, 0 gives 16 entries, 3 gives 3, and 20
        // is cut to 16 because no pixel can index further.
        std::size_t count = colorsUsed != 0 && !core ? colorsUsed : (std::size_t{1} << layout.bitCount);
        count = std::min<std::size_t>(count, std::size_t{1} << layout.bitCount);
        // Palette indexes are WORDs; otherwise a core header has three-byte entries and the others
        // four-byte ones.
        std::size_t entrySize = usage == DIB_PAL_COLORS ? 2 : (core ? 3 : 4);
        if (available < offset + count * entrySize)
            return std::nullopt;
        for (std::size_t i = 0; i < count; ++i) {
            const BYTE* entry = bytes + offset + i * entrySize;
            if (usage == DIB_PAL_COLORS) {
                WORD index;
                std::memcpy(&index, entry, 2);
                // Without a DC there is no palette to look in, so the entry becomes black.
                layout.colors.push_back(dc ? dc->Pixel(PALETTEINDEX(index)) : 0);
            } else {
                layout.colors.push_back(Quad(entry));
            }
        }
        offset += count * entrySize;
        // Pads a short table with black, because DecodeDib indexes colors with raw pixel values
        // and does no range check.
        layout.colors.resize(std::size_t{1} << layout.bitCount, 0);
    }
    layout.colorTableSize = offset - headerSize;
    // Rows are padded to whole 32-bit units: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32 = 3
    // units, 12 bytes.
    layout.stride =
        ((static_cast<std::size_t>(layout.width) * static_cast<std::size_t>(layout.bitCount) + 31) / 32) * 4;
    return layout;
}

std::optional<PixelImage> DecodeDib(const DibLayout& layout, const void* bits, std::size_t available) {
    // This one check covers every row read below. It relies on stride and colors being filled in
    // as ReadDibLayout does.
    if (bits == nullptr || available < layout.imageSize())
        return std::nullopt;
    PixelImage image;
    image.width = layout.width;
    image.height = layout.height;
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    auto* data = static_cast<const BYTE*>(bits);
    for (int row = 0; row < layout.height; ++row) {
        const BYTE* src = data + static_cast<std::size_t>(row) * layout.stride;
        // Stored row 0 of a bottom-up DIB 10 rows high goes to y = 9, so the result is top row
        // first either way.
        int y = layout.topDown ? row : layout.height - 1 - row;
        std::uint32_t* out =
            image.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
        for (int x = 0; x < layout.width; ++x) {
            switch (layout.bitCount) {
            case 1:
                // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
                out[x] = layout.colors[(src[x >> 3] >> (7 - (x & 7))) & 1];
                break;
            case 4:
                // Even pixels sit in the high half of the byte, odd ones in the low half: x = 3 is
                // the low half of byte 1.
                out[x] = layout.colors[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF];
                break;
            case 8:
                out[x] = layout.colors[src[x]];
                break;
            case 16: {
                std::uint32_t v = src[2 * x] | (std::uint32_t{src[2 * x + 1]} << 8);
                out[x] = (Channel(v, layout.masks[0]) << 16) | (Channel(v, layout.masks[1]) << 8) |
                         Channel(v, layout.masks[2]);
                break;
            }
            case 24:
                out[x] = Quad(src + 3 * x);
                break;
            case 32: {
                std::uint32_t v;
                // Bits outside the three masks, such as the top byte under the default ones, do
                // not reach the result.
                std::memcpy(&v, src + 4 * x, 4);
                out[x] = (Channel(v, layout.masks[0]) << 16) | (Channel(v, layout.masks[1]) << 8) |
                         Channel(v, layout.masks[2]);
                break;
            }
            default:
                break;
            }
        }
    }
    return image;
}

std::optional<PixelImage> DecodePackedDib(const void* data, std::size_t size) {
    auto layout = ReadDibLayout(data, size, DIB_RGB_COLORS, nullptr);
    if (!layout)
        return std::nullopt;
    std::size_t offset = layout->headerSize + layout->colorTableSize;
    // The subtraction cannot wrap: ReadDibLayout succeeds only when header, masks and table fit in
    // size.
    return DecodeDib(*layout, static_cast<const BYTE*>(data) + offset, size - offset);
}

std::shared_ptr<GdiObject> NewBitmap(int width, int height, int bitsPixel) {
    auto object = std::make_shared<GdiObject>();
    object->type = OBJ_BITMAP;
    BitmapObject bitmap;
    // The surface is RGB24 whatever bitsPixel says; the depth is merely recorded on the object.
    bitmap.surface.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bitsPixel = bitsPixel;
    // New image surfaces start cleared: black pixels.
    object->data = std::move(bitmap);
    return object;
}

void PutPixels(cairo_surface_t* surface, const PixelImage& image, int x, int y) {
    // Cairo must finish pending drawing before the pixel memory is touched directly.
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (int row = 0; row < image.height; ++row) {
        // Rows and columns off the surface are skipped one by one, so a negative position works: y
        // = -2 drops the first two rows.
        int ty = y + row;
        if (ty < 0 || ty >= height)
            continue;
        auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(ty) * stride);
        for (int col = 0; col < image.width; ++col) {
            int tx = x + col;
            if (tx >= 0 && tx < width)
                out[tx] = image.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(image.width) +
                                       static_cast<std::size_t>(col)];
        }
    }
    // Tells cairo that the memory changed behind its back; otherwise it could go on using stale
    // cached contents.
    cairo_surface_mark_dirty(surface);
}

PixelImage GetPixels(cairo_surface_t* surface) {
    cairo_surface_flush(surface);
    PixelImage image;
    image.width = cairo_image_surface_get_width(surface);
    image.height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        // Surface rows are stride bytes apart, which may exceed four bytes per pixel, while
        // image.pixels is packed without gaps. The top byte of an RGB24 pixel is undefined, so it
        // is masked off to let callers compare pixels with 0.
        auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
        for (int x = 0; x < image.width; ++x)
            image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                         static_cast<std::size_t>(x)] = row[x] & 0xFFFFFF;
    }
    return image;
}

} // namespace host
