// The pattern generator kept in the state block: hatch cells and dash arrays scaled to the resolution.
#include "render/DsplEntries.h"

#include <algorithm>
#include <array>

namespace dspl {

namespace {

using HatchCell = std::array<host::WORD, 16>;

// Each word is one row of a 16 by 16 cell, with bit 15 as the leftmost pixel. The order is a
// horizontal line, a vertical line, a diagonal falling to the right, one rising to the right, a
// cross and a diagonal cross. The diagonals end in 0x8001 so that they run on across the edges of
// neighbouring cells.
constexpr std::array<HatchCell, 6> kHatchCells = {{
    {0, 0, 0, 0, 0, 0, 0, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0, 0, 0},
    {0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180,
     0x0180, 0x0180, 0x0180},
    {0xC000, 0x6000, 0x3000, 0x1800, 0x0C00, 0x0600, 0x0300, 0x0180, 0x00C0, 0x0060, 0x0030, 0x0018, 0x000C,
     0x0006, 0x0003, 0x8001},
    {0x0003, 0x0006, 0x000C, 0x0018, 0x0030, 0x0060, 0x00C0, 0x0180, 0x0300, 0x0600, 0x0C00, 0x1800, 0x3000,
     0x6000, 0xC000, 0x8001},
    {0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0x0180, 0xFFFF, 0xFFFF, 0x0180, 0x0180, 0x0180, 0x0180,
     0x0180, 0x0180, 0x0180},
    {0xC001, 0x6003, 0x3006, 0x180C, 0x0C18, 0x0630, 0x0360, 0x01C0, 0x01C0, 0x0360, 0x0630, 0x0C18, 0x180C,
     0x3006, 0x6003, 0xC001},
}};

// The cell for `index` with every bit repeated sx times across and every row sy times down.
host::DWORD Hatch(const DsplPatternRequest& request) {
    // Whole multiples of 300 set the scale: 600 gives 2, 1200 gives 4. The lower bound of 1 keeps
    // the cell from being empty at small resolutions and the division by sx below from being by
    // zero.
    const host::DWORD sx = std::max<host::DWORD>(request.xResolution / 300, 1);
    const host::DWORD sy = std::max<host::DWORD>(request.yResolution / 300, 1);
    // Width in the high word, height in the low: 600 by 600 gives 32 and 32, or 0x00200020.
    const host::DWORD size = (16 * sx) << 16 | (16 * sy);
    // A null buffer is a size query, which RealizeBrush makes before it allocates and calls again.
    if (request.buffer == nullptr || request.style >= kHatchCells.size())
        return size;
    auto* out = static_cast<host::BYTE*>(request.buffer);
    const host::DWORD rowBytes = 2 * sx;
    for (const host::WORD sourceRow : kHatchCells[request.style]) {
        host::BYTE* row = out;
        // The loop below only sets bits, so the row has to start at zero.
        std::fill(row, row + rowBytes, host::BYTE{0});
        for (host::DWORD bit = 0; bit < 16 * sx; ++bit) {
            // With sx = 2, output bits 0 and 1 both read source bit 15.
            if ((sourceRow >> (15 - bit / sx)) & 1)
                row[bit / 8] |= static_cast<host::BYTE>(0x80 >> (bit % 8));
        }
        out += rowBytes;
        for (host::DWORD copy = 1; copy < sy; ++copy, out += rowBytes)
            std::copy(row, row + rowBytes, out);
    }
    return size;
}

host::DWORD DashArray(const DsplPatternRequest& request) {
    // At 600 with line width 3 the dash is 75 + 3 and the gap 25 + 3. Below 300 the base lengths
    // stay at 37 and 12, which is what 300 itself gives.
    const auto d = static_cast<host::LONG>(request.xResolution);
    const auto w = static_cast<host::LONG>(request.lineWidth);
    host::LONG dash = d < 300 ? 37 + w : d / 8 + w;
    host::LONG gap = d < 300 ? 12 + w : d / 24 + w;
    // Here the gap no longer grows with the line width: 600 gives 8.
    if (d >= 300 && (request.flags & 1) != 0 && request.style == 2)
        gap = d / 72;
    std::array<host::LONG, 6> entries{};
    host::DWORD count = 0;
    switch (request.style) {
    case 1:
        entries = {dash, gap};
        count = 2;
        break;
    case 2:
        entries = {gap, gap};
        count = 2;
        break;
    case 3:
        entries = {dash, gap, gap, gap};
        count = 4;
        break;
    case 4:
        entries = {dash, gap, gap, gap, gap, gap};
        count = 6;
        break;
    default:
        return 0;
    }
    // The count is returned without a buffer too; a caller that passes one needs room for up to
    // six entries.
    if (request.buffer != nullptr)
        std::copy_n(entries.begin(), count, static_cast<host::LONG*>(request.buffer));
    return count;
}

} // namespace

host::DWORD WINAPI GeneratePattern(const DsplPatternRequest* request) {
    if (request == nullptr)
        return 0;
    switch (request->kind) {
    case 1:
        return Hatch(*request);
    case 2:
        return DashArray(*request);
    default:
        return 0;
    }
}

} // namespace dspl
