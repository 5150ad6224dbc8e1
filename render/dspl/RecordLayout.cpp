// The data sizes and points of the display-list records DsplPlayRecord plays.
#include "render/dspl/RecordLayout.h"

#include "render/drvkeys/LittleEndian.h"

#include <cstdint>

namespace dspl {

// Computes how many data bytes a display-list record needs and reads its points as 32-bit
// coordinates. Both depend on the record's width: a point takes 8 bytes when wide and 4 when
// narrow. Indexing a point checks no bounds, so RecordDataSize has to accept the record first.
Point PointData::operator[](std::size_t index) const {
    const host::BYTE* p = At(index);
    if (wide)
        return {drvkeys::ReadI32(p, 0), drvkeys::ReadI32(p, 4)};
    return {drvkeys::ReadI16(p, 0), drvkeys::ReadI16(p, 2)};
}

std::optional<std::size_t> RecordDataSize(host::BYTE flags, host::WORD type, host::DWORD count,
                                          const host::BYTE* data, std::size_t available) {
    const std::uint64_t point = (flags & kRecordWide) != 0 ? 8 : 4;
    const std::uint64_t value = point / 2;
    std::uint64_t size = 0;
    switch (type) {
    case kBezierRun:
    case kRectangles:
    case kPolyline:
    case kPolygonWinding:
    case kPolygonAlternate:
        size = point * count;
        break;
    case kFigure3:
    case kFigure23:
    case kFigure39:
        size = 5 * point;
        break;
    case kFigure7:
        size = 2 * point;
        break;
    case kRoundRect:
        size = 6 * value;
        break;
    case kPixel:
        size = point + 4;
        break;
    case kSpanLine:
        // A count of 0 is handled apart because count - 1 would wrap. A narrow record with count 3
        // takes 2 * (2 + 2 * 2) = 12 bytes.
        size = count == 0 ? 0 : value * (2 + 2 * (std::uint64_t{count} - 1));
        break;
    case kSpanBands:
        for (host::DWORD band = 0; band < count; ++band) {
            // Only the band's leading number must be present here; the check after the switch
            // covers the rest.
            if (size + 2 > available)
                return std::nullopt;
            const host::SHORT n = drvkeys::ReadI16(data, size);
            const std::uint64_t k = n < 2 ? 1 : static_cast<std::uint64_t>(n / 2);
            // A leading number of 6 gives k = 3 and 20 bytes; anything below 2 gives 12.
            size += (2 * k + 4) * 2;
        }
        break;
    case kPolygonListWinding:
    case kPolygonListAlternate: {
        std::uint64_t points = 0;
        if (4 * std::uint64_t{count} > available)
            return std::nullopt;
        for (host::DWORD polygon = 0; polygon < count; ++polygon)
            points += drvkeys::ReadU32(data, 4 * polygon);
        // Narrow polygons of 3 and 4 points take 8 bytes of counts and 28 of points, 36 together.
        size = 4 * std::uint64_t{count} + point * points;
        break;
    }
    default:
        break;
    }
    if (size > available)
        return std::nullopt;
    return static_cast<std::size_t>(size);
}

} // namespace dspl
