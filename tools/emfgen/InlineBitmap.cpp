// Inline bitmaps of page descriptions to DIB headers and rows.
#include "tools/emfgen/InlineBitmap.h"

#include <cstring>

namespace emfgen {
namespace {

// Turns the words of an inline bitmap into DIB bytes, 24-bit pixels for colours and one bit a
// pixel for masks. ReadInlineBitmap checks the keyword, the sides and the number of words left,
// then has Header build the fixed fields and fills the rows from the bottom up. The result is
// built locally and the caller's position moves only after the last word is accepted, so a failed
// read leaves that position unchanged.
bool Side(const std::string& word, int& side) {
    // At most two digits get through, so std::stoi can neither throw nor overflow; "07" reads as
    // 7, while "-1" and "100" are refused.
    if (word.empty() || word.size() > 2 || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    side = std::stoi(word);
    return side >= 1 && side <= kMaxInlineSide;
}

// The size of T decides how many bytes are written, so callers spell out the exact field width;
// the bytes go out in the host's order.
template <class T>
void Append(std::vector<std::uint8_t>& out, T value) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

std::vector<std::uint8_t> Header(int width, int height, int bitCount, std::uint32_t colours) {
    std::vector<std::uint8_t> info;
    Append(info, std::uint32_t{40});
    Append(info, std::int32_t{width});
    Append(info, std::int32_t{height}); // bottom-up
    Append(info, std::uint16_t{1});
    Append(info, static_cast<std::uint16_t>(bitCount));
    for (std::uint32_t v : {0u, 0u, 0u, 0u}) // BI_RGB, size, resolution
        Append(info, v);
    Append(info, colours);
    Append(info, std::uint32_t{0});
    return info;
}

} // namespace

std::optional<InlineDib> ReadInlineBitmap(const std::vector<std::string>& words, std::size_t& at) {
    int width = 0, height = 0;
    // The length test comes first, so the three words are read only when they exist.
    if (at + 3 > words.size() || (words[at] != "bitmap" && words[at] != "mask") ||
        !Side(words[at + 1], width) || !Side(words[at + 2], height))
        return std::nullopt;
    const bool mask = words[at] == "mask";
    std::size_t next = at + 3;
    // A mask takes one word a row, a bitmap one word a pixel: "mask 2 3" needs 3 more words,
    // "bitmap 2 3" needs 6.
    const std::size_t cells =
        mask ? static_cast<std::size_t>(height) : static_cast<std::size_t>(width * height);
    if (next + cells > words.size())
        return std::nullopt;
    InlineDib dib;
    if (mask) {
        dib.info = Header(width, height, 1, 2);
        for (std::uint32_t colour : {0x000000u, 0xFFFFFFu})
            Append(dib.info, colour);
        const std::size_t stride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
        dib.bits.assign(stride * static_cast<std::size_t>(height), 0);
        for (int y = 0; y < height; ++y) {
            const std::string& row = words[next + static_cast<std::size_t>(y)];
            if (row.size() != static_cast<std::size_t>(width) ||
                row.find_first_not_of("01") != std::string::npos)
                return std::nullopt;
            // The top row of the description lands in the last stride, as a positive height means
            // bottom-up rows.
            std::uint8_t* out = dib.bits.data() + static_cast<std::size_t>(height - 1 - y) * stride;
            for (int x = 0; x < width; ++x)
                if (row[static_cast<std::size_t>(x)] == '1')
                    out[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    } else {
        dib.info = Header(width, height, 24, 0);
        // Rows round up to whole 32-bit units: two pixels are 48 bits, which take 8 bytes.
        const std::size_t stride = ((static_cast<std::size_t>(width) * 24 + 31) / 32) * 4;
        dib.bits.assign(stride * static_cast<std::size_t>(height), 0);
        for (int y = 0; y < height; ++y) {
            std::uint8_t* out = dib.bits.data() + static_cast<std::size_t>(height - 1 - y) * stride;
            for (int x = 0; x < width; ++x) {
                const std::string& colour = words[next + static_cast<std::size_t>(y * width + x)];
                if (colour.size() != 6 ||
                    colour.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
                    return std::nullopt;
                const unsigned long rgb = std::stoul(colour, nullptr, 16);
                // DIB pixels are stored blue, green, red, so FF0000 is written as 00 00 FF.
                out[3 * x] = static_cast<std::uint8_t>(rgb);
                out[3 * x + 1] = static_cast<std::uint8_t>(rgb >> 8);
                out[3 * x + 2] = static_cast<std::uint8_t>(rgb >> 16);
            }
        }
    }
    at = next + cells;
    return dib;
}

} // namespace emfgen
