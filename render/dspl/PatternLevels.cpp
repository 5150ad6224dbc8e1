// Checking a brush's pattern copy and converting its pixels to one 8-bit level each.
#include "render/dspl/PatternLevels.h"

#include "host/base/GlobalMemory.h"
#include "render/drvkeys/LittleEndian.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace dspl {

namespace {

// Bytes a row of the kind needs for `width` pixels.
std::uint64_t RowBytes(host::WORD kind, host::LONG width) {
    // Width is widened to 64 bits before rounding up, so the additions cannot overflow. It must be
    // positive: a negative one would turn into a huge unsigned number, which is why PatternFits
    // tests the sign first.
    const auto w = static_cast<std::uint64_t>(width);
    switch (kind) {
    case kPatternOneBit:
        // Part bytes count as whole ones: 9 one-bit pixels need (9 + 7) / 8 = 2 bytes, and 5
        // four-bit pixels need 3.
        return (w + 7) / 8;
    case kPatternFourBit:
        return (w + 1) / 2;
    default:
        return w;
    }
}

} // namespace

PatternHeader ReadPatternHeader(const host::BYTE* pattern) {
    return {drvkeys::ReadU16(pattern, 0), drvkeys::ReadI32(pattern, 4), drvkeys::ReadI32(pattern, 8),
            drvkeys::ReadI32(pattern, 12), drvkeys::ReadI32(pattern, 16)};
}

bool PatternFits(const PatternHeader& header, std::size_t size) {
    if (header.kind > kPatternLevels || header.width <= 0 || header.height <= 0 || header.stride < 0 ||
        header.pixelOffset < 0 || size < kPatternHeaderSize)
        return false;
    const std::uint64_t available = size - kPatternHeaderSize;
    // The last row needs only its pixel bytes, not a full stride. Four-bit rows of width 5, height
    // 3, stride 4 and offset 64 need 64 + 4 * 2 + 3 = 75 bytes after the header.
    const std::uint64_t rows = static_cast<std::uint64_t>(header.pixelOffset) +
                               static_cast<std::uint64_t>(header.stride) * (header.height - 1) +
                               RowBytes(header.kind, header.width);
    // The one-bit kind needs 8 bytes for palette entries 0 and 1. A single row never steps by the
    // stride, so its stride may be anything from 0 up.
    return rows <= available && (header.kind != kPatternOneBit || available >= 8) &&
           (header.height == 1 ||
            static_cast<std::uint64_t>(header.stride) >= RowBytes(header.kind, header.width));
}

std::size_t PaletteEntries(const PatternHeader& header, std::size_t size) {
    if (size < kPatternHeaderSize || header.pixelOffset < 0)
        return 0;
    // An incomplete entry at the end is dropped by the division: 10 bytes hold 2 entries.
    return std::min<std::size_t>(static_cast<std::size_t>(header.pixelOffset), size - kPatternHeaderSize) / 4;
}

host::BYTE* ConvertPatternToLevels(const host::BYTE* pattern, const PatternHeader& header,
                                   std::size_t paletteEntries) {
    // One-bit patterns keep their bits and are sent as they are by RealizeBrush. Rows are read
    // below from the header alone, so it must already have passed PatternFits.
    if (header.kind == kPatternOneBit || header.kind > kPatternLevels)
        return nullptr;
    const auto width = static_cast<std::size_t>(header.width);
    auto* levels = static_cast<host::BYTE*>(host::GlobalAlloc(host::GMEM_FIXED, width * header.height));
    if (levels == nullptr)
        return nullptr;
    const host::BYTE* palette = pattern + kPatternHeaderSize;
    const auto red = [palette, paletteEntries](unsigned index) {
        return index < paletteEntries ? palette[4 * index + 2] : host::BYTE{0};
    };
    for (host::LONG y = 0; y < header.height; ++y) {
        const host::BYTE* source = PatternRow(pattern, header, y);
        host::BYTE* out = levels + width * y;
        for (std::size_t x = 0; x < width; ++x) {
            // The high half of a byte is the left pixel: 0xA3 gives index 10, then index 3.
            if (header.kind == kPatternFourBit)
                out[x] = red((x % 2 == 0) ? source[x / 2] >> 4 : source[x / 2] & 0x0F);
            else if (header.kind == kPatternEightBit)
                out[x] = red(source[x]);
            else
                out[x] = source[x];
        }
    }
    return levels;
}

} // namespace dspl
