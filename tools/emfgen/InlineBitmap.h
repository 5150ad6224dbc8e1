// Small bitmaps written inline in a page description, as the DIBs metafile records carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emfgen {

struct InlineDib {
    std::vector<std::uint8_t> info; // BITMAPINFOHEADER and colour table
    std::vector<std::uint8_t> bits; // rows bottom-up, padded to four bytes
};

inline constexpr int kMaxInlineSide = 64;

// From words[at] on: "bitmap W H RRGGBB ..." (W x H colours, top row first) as a 24-bit DIB, or
// "mask W H ROW ..." (H rows of W '0'/'1' characters, top row first) as a one-bit DIB of black 0 and
// white 1. Sides 1 to kMaxInlineSide. `at` moves past what was read; nullopt when the words are not one.
std::optional<InlineDib> ReadInlineBitmap(const std::vector<std::string>& words, std::size_t& at);

} // namespace emfgen
