// The display-list records DsplPlayRecord plays: an 8-byte header (flags in byte 1, type at 2, count at
// 4) and the data, whose points are two i32 or two i16 by the header's flag 0x80.
#pragma once

#include "render/DsplState.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace dspl {

inline constexpr host::BYTE kRecordWide = 0x80;
inline constexpr host::BYTE kRecordOpenLevel = 0x01;
inline constexpr host::BYTE kRecordCloseLevel = 0x02;
inline constexpr host::BYTE kRecordStroke = 0x04;
inline constexpr host::BYTE kRecordFill = 0x08;
inline constexpr host::BYTE kRecordCloseFigure = 0x10;
inline constexpr host::BYTE kRecordBrushVariant = 0x20;
inline constexpr host::BYTE kRecordResetFirst = 0x40;

enum RecordType : host::WORD {
    kBezierRun = 1,
    kFigure3 = 3,
    kSpanLine = 4,
    kSpanBands = 5,
    kRectangles = 6,
    kFigure7 = 7,
    kPolyline = 18,
    kPolygonWinding = 20,
    kPolygonAlternate = 22,
    kFigure23 = 23,
    kFigure39 = 39,
    kRoundRect = 72,
    kSpanGroupBegin = 80,
    kSpanGroupEnd = 81,
    kPixel = 256,
    kPolygonListWinding = 0x4014,
    kPolygonListAlternate = 0x4016,
};

// 32-bit arithmetic of the host's coordinates, wrapping as the 32-bit driver core's own does.
constexpr host::LONG Wrap(std::int64_t value) {
    return static_cast<host::LONG>(static_cast<std::uint32_t>(value));
}
constexpr host::LONG Difference(host::LONG a, host::LONG b) {
    return Wrap(std::int64_t{a} - b);
}

struct Point {
    host::LONG x;
    host::LONG y;
    bool operator==(const Point&) const = default;
};

// Points of record data, sign-extended from i16 where the record is narrow.
struct PointData {
    const host::BYTE* data;
    bool wide;
    std::size_t Size() const { return wide ? 8 : 4; }
    const host::BYTE* At(std::size_t index) const { return data + index * Size(); }
    Point operator[](std::size_t index) const;
};

// The bytes the data of a record needs, read from the data where the layout depends on it (polygon
// point counts, span bands) and never beyond `available`; nullopt when the data is shorter than that.
// The host uses it to refuse records its data does not hold.
std::optional<std::size_t> RecordDataSize(host::BYTE flags, host::WORD type, host::DWORD count,
                                          const host::BYTE* data, std::size_t available);

} // namespace dspl
