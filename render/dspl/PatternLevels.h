// The pattern bitmap a brush keeps (a GlobalAlloc copy of the host's bytes): a 24-byte header, a palette
// of 4-byte entries (blue, green, red, fourth byte) and the pixel rows.
#pragma once

#include "render/DsplState.h"

#include <cstddef>

namespace dspl {

inline constexpr std::size_t kPatternHeaderSize = 24;
inline constexpr host::WORD kPatternOneBit = 0;
inline constexpr host::WORD kPatternFourBit = 1;
inline constexpr host::WORD kPatternEightBit = 2;
inline constexpr host::WORD kPatternLevels = 3;

struct PatternHeader {
    host::WORD kind;
    host::LONG width;
    host::LONG height;
    host::LONG stride;
    host::LONG pixelOffset; // counted from byte 24
};

PatternHeader ReadPatternHeader(const host::BYTE* pattern);

// Whether the header's rows lie inside a copy of `size` bytes (and, for one bit per pixel, the two palette
// entries); a header from the host that claims more is not read.
bool PatternFits(const PatternHeader& header, std::size_t size);

// The palette entries of a copy of `size` bytes: those between byte 24 and the rows.
std::size_t PaletteEntries(const PatternHeader& header, std::size_t size);

inline const host::BYTE* PatternRow(const host::BYTE* pattern, const PatternHeader& header, host::LONG y) {
    return pattern + kPatternHeaderSize + header.pixelOffset + static_cast<std::size_t>(header.stride) * y;
}

// One 8-bit level per pixel (the red byte of the palette entry for indexed kinds; 0 for an index beyond
// the `paletteEntries`), rows packed, in a GlobalAlloc block; null for kind 0, an unknown kind or a
// failed allocation.
host::BYTE* ConvertPatternToLevels(const host::BYTE* pattern, const PatternHeader& header,
                                   std::size_t paletteEntries);

} // namespace dspl
