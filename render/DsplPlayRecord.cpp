// DsplPlayRecord: one display-list record becomes a path built with drawing-module calls and, outside an
// open path, painted at once.
#include "render/DsplEntries.h"

#include "render/drvkeys/LittleEndian.h"
#include "render/dspl/Attributes.h"
#include "render/dspl/DrawingModule.h"
#include "render/dspl/Realize.h"
#include "render/dspl/RecordLayout.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace dspl {

namespace {

// Turns one record into drawing-module calls. Play opens a path when none is open, lets Shape add
// figures by record type, and then paints at once or, inside an open path, leaves the painting to
// whoever ends it; span types and single pixels take their own routes. A player serves one record
// and reads its points in place, while DsplState carries what must outlast it: the path depth, the
// last point, and runCounter, through which a polyline or Bezier run continues the figure of an
// earlier record. A failed drawing call ends the record with false.
class RecordPlayer {
public:
    RecordPlayer(DsplState& state, host::BYTE flags, host::WORD type, host::DWORD count,
                 const host::BYTE* data)
        : state_(state), flags_(flags), type_(type),
          count_(count), points_{data, (flags & kRecordWide) != 0} {}

    bool Play();

private:
    bool Spans();
    bool Pixel();
    bool Shape();
    bool Connected();
    bool Polygon();
    bool PolygonList();
    bool Figure(int points);
    bool Rectangles();
    bool RoundRect();

    // Starts a figure at p and remembers p as the last point, which Connected compares with later
    // points. Here and in the helpers below the wide flag picks the call that matches the record's
    // coordinate size.
    bool MoveTo(Point p) {
        state_.lastPoint[0] = p.x;
        state_.lastPoint[1] = p.y;
        return points_.wide ? Draw<1201>(state_, Arg(p.x), Arg(p.y)) : Draw<1212>(state_, Arg(p.x), Arg(p.y));
    }
    // Takes its own PointData instead of using points_, so that PolygonFrom can send a widened
    // copy and PolygonList a polygon from the middle of the data. It leaves lastPoint alone;
    // Connected sets that itself.
    bool LinesFrom(const PointData& points, std::size_t first, std::size_t count) {
        const host::DWORD n = static_cast<host::DWORD>(count);
        return points.wide ? Draw<1202>(state_, Arg(points.At(first)), n)
                           : Draw<1213>(state_, Arg(points.At(first)), n);
    }
    bool Bezier(std::size_t first) {
        return points_.wide ? Draw<1204>(state_, Arg(points_.At(first)))
                            : Draw<1214>(state_, Arg(points_.At(first)));
    }
    void SetLast(Point p) {
        state_.lastPoint[0] = p.x;
        state_.lastPoint[1] = p.y;
    }
    bool EqualsLast(Point p) const { return p.x == state_.lastPoint[0] && p.y == state_.lastPoint[1]; }
    // Guards EqualsLast. kFigure3 raises runCounter without storing its end in lastPoint, and a
    // reset fills lastPoint with -1, which could also be a real coordinate, so the stored point
    // counts only after a polyline or Bezier run.
    bool Continues() const {
        return state_.lastRecordType == kPolyline || state_.lastRecordType == kBezierRun;
    }
    // Limited to filled records painted at once: inside an open path the fill is decided later, by
    // other flags than this record's.
    bool Widens() const {
        return state_.widening != 0 && state_.pathDepth == 0 && (flags_ & kRecordFill) != 0 &&
               (state_.foregroundRop3 == kRop3PatternCopy || state_.foregroundRop3 == 0x0F);
    }
    bool PolygonFrom(const PointData& points, std::size_t count);

    DsplState& state_;
    host::BYTE flags_;
    host::WORD type_;
    host::DWORD count_;
    PointData points_;
};

// A four-sided polygon one pixel wide or high, widened to two pixels; false when nothing was widened.
bool WidenThinRectangle(std::array<Point, 4>& p) {
    const bool sameX = p[0].x == p[1].x && p[1].x == p[2].x && p[2].x == p[3].x;
    const bool sameY = p[0].y == p[1].y && p[1].y == p[2].y && p[2].y == p[3].y;
    // Corners on one line enclose no area, so there is nothing to widen.
    if (sameX || sameY)
        return false;
    bool widened = false;
    const auto unit = [](host::LONG d) { return d == 1 || d == -1; };
    // First edge horizontal: (0,0), (1,0), (1,9), (0,9) has d = 1, so p[1] and p[2] move to x = 2
    // and the width becomes 2.
    if (p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x) {
        if (const host::LONG d = Difference(p[1].x, p[0].x); unit(d)) {
            // d keeps its sign, so the edge moves away from p[0]: a side running from x = 5 to 4
            // then runs from 5 to 3. p[0] itself stays put in both branches, and PolygonFrom
            // relies on that.
            p[1].x = Wrap(std::int64_t{p[1].x} + d);
            p[2].x = Wrap(std::int64_t{p[2].x} + d);
            widened = true;
        }
        if (const host::LONG e = Difference(p[3].y, p[0].y); unit(e)) {
            p[2].y = Wrap(std::int64_t{p[2].y} + e);
            p[3].y = Wrap(std::int64_t{p[3].y} + e);
            widened = true;
        }
    } else if (p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y) {
        // First edge vertical: in (0,0), (0,1), (9,1), (9,0) the height is the unit side, so p[1]
        // and p[2] move to y = 2.
        if (const host::LONG d = Difference(p[3].x, p[0].x); unit(d)) {
            p[2].x = Wrap(std::int64_t{p[2].x} + d);
            p[3].x = Wrap(std::int64_t{p[3].x} + d);
            widened = true;
        }
        if (const host::LONG e = Difference(p[1].y, p[0].y); unit(e)) {
            p[1].y = Wrap(std::int64_t{p[1].y} + e);
            p[2].y = Wrap(std::int64_t{p[2].y} + e);
            widened = true;
        }
    }
    return widened;
}

void WritePoint(host::BYTE* at, bool wide, Point p) {
    if (wide) {
        drvkeys::WriteAt<host::LONG>(at, 0, p.x);
        drvkeys::WriteAt<host::LONG>(at, 4, p.y);
    } else {
        drvkeys::WriteAt<host::SHORT>(at, 0, static_cast<host::SHORT>(p.x));
        drvkeys::WriteAt<host::SHORT>(at, 2, static_cast<host::SHORT>(p.y));
    }
}

// A closed polygon sends its line count as a 16-bit value: a polygon of more points is refused, since its
// count's low 16 bits would draw other lines (a polygon list's counts go whole).
constexpr host::DWORD kMaxPolygonPoints = 0x10000;

bool RecordPlayer::Play() {
    // 65536 points need 65535 lines, the largest 16-bit count; one point more would leave low bits
    // of 0.
    if ((type_ == kPolygonWinding || type_ == kPolygonAlternate) && count_ > kMaxPolygonPoints)
        return false; // refused before any drawing call
    // Span records manage the path and its depth themselves, so they branch off before 1200 is
    // issued here.
    if (type_ == kSpanLine || type_ == kSpanBands || type_ == kSpanGroupBegin || type_ == kSpanGroupEnd)
        return Spans();
    if (state_.pathDepth == 0) {
        // A pixel is drawn without a path. Inside an open path it reaches the default case of
        // Shape instead and adds nothing.
        if (type_ == kPixel)
            return Pixel();
        if (!Draw<1200>(state_))
            return false;
    } else if ((flags_ & kRecordOpenLevel) != 0) {
        // Levels nest inside a bracket: BeginPath gives depth 1, a record with the open flag 2,
        // one with the close flag 1 again, and EndPath paints. At depth 0 the open flag has no
        // effect.
        ++state_.pathDepth;
    }
    if (!Shape())
        return false;
    const host::DWORD fillMode = (type_ == kPolygonWinding || type_ == kPolygonListWinding) ? 1 : 0;
    if (state_.pathDepth == 0) {
        if (!PaintPath(state_, flags_, fillMode))
            return false;
        state_.runCounter = 0;
    } else if ((flags_ & kRecordCloseLevel) != 0) {
        state_.runCounter = 0;
        --state_.pathDepth;
        if ((flags_ & kRecordCloseFigure) != 0 && !Draw<1205>(state_))
            return false;
    }
    // Written only after success; Continues reads it to decide whether lastPoint may be used.
    state_.lastRecordType = static_cast<host::SHORT>(type_);
    return true;
}

bool RecordPlayer::Shape() {
    switch (type_) {
    case kBezierRun:
    case kPolyline:
        return Connected();
    case kPolygonWinding:
    case kPolygonAlternate:
        return Polygon();
    case kPolygonListWinding:
    case kPolygonListAlternate:
        return PolygonList();
    case kFigure3:
    case kFigure23:
    case kFigure39:
        // The argument is the number of points Figure converts from a narrow record; wide data is
        // passed on as it is.
        return Figure(5);
    case kFigure7:
        return Figure(2);
    case kRectangles:
        return Rectangles();
    case kRoundRect:
        return RoundRect();
    default:
        return true; // draws nothing; the empty path is still painted
    }
}

bool RecordPlayer::Connected() {
    const std::size_t n = count_;
    if (n == 0)
        return true; // nothing to join; the run goes on
    std::size_t i = 0;
    // No run is going on, so the first point starts a figure instead of being joined to an older
    // one.
    if (state_.runCounter == 0) {
        if (!MoveTo(points_[0]))
            return false;
        i = 1;
    } else if (type_ == kPolyline) {
        // A continuing polyline that repeats the previous end point skips it; otherwise a line is
        // drawn to its first point as well.
        if (Continues() && EqualsLast(points_[0]))
            i = 1;
    } else if (n % 3 != 0) {
        // Each curve takes three points, so a remainder means the run brings its own start point.
        // With n = 4 the first point is that start, reached by a line if it differs from the last
        // point, and one curve follows; with n = 3 the curve starts directly from the last point.
        if (!(Continues() && EqualsLast(points_[0]))) {
            if (!LinesFrom(points_, 0, 1))
                return false;
            SetLast(points_[0]);
        }
        i = 1;
    }
    if (type_ == kBezierRun) {
        for (; n - i >= 3; i += 3) {
            if (!Bezier(i))
                return false;
            SetLast(points_[i + 2]);
        }
        // Points left over after the curves become lines. With n = 5 and i starting at 1, one
        // curve uses points 1 to 3 and point 4 remains; it is dropped when it repeats the end of
        // the curve.
        if (i < n && EqualsLast(points_[i]))
            ++i;
    }
    if (i < n) {
        if (!LinesFrom(points_, i, n - i))
            return false;
    }
    SetLast(points_[n - 1]);
    // A count above 0 makes the next polyline or Bezier run join this one; painting at depth 0
    // sets it back to 0 in Play.
    ++state_.runCounter;
    return true;
}

bool RecordPlayer::PolygonFrom(const PointData& points, std::size_t count) {
    // Wraps for a count of 0, but that case returns before the value is used.
    const std::size_t lines = count - 1;
    if (count == 0)
        return true; // an empty polygon adds no figure
    const bool closedFive = count == 5 && points[4] == points[0];
    if (Widens() && (count == 4 || closedFive)) {
        std::array<Point, 4> corners = {points[0], points[1], points[2], points[3]};
        if (WidenThinRectangle(corners)) {
            // The caller's data is const, so the moved corners go into a copy. A fifth point is
            // copied unchanged and still closes the figure, because it equals p[0], which widening
            // does not move.
            std::vector<host::BYTE> copy(points.At(0), points.At(count));
            for (std::size_t k = 0; k < 4; ++k)
                WritePoint(copy.data() + k * points.Size(), points.wide, corners[k]);
            const PointData widened{copy.data(), points.wide};
            return MoveTo(points[0]) && LinesFrom(widened, 1, lines);
        }
    }
    if (!MoveTo(points[0]))
        return false;
    // A single point only moves; the number of lines is one less than the number of points.
    return count == 1 || LinesFrom(points, 1, lines);
}

bool RecordPlayer::Polygon() {
    if (count_ == 0)
        return true; // guard: no points, no figure
    if (!PolygonFrom(points_, count_) || !Draw<1205>(state_))
        return false;
    state_.runCounter = 0;
    return true;
}

bool RecordPlayer::PolygonList() {
    if (count_ == 0)
        return true; // guard: no polygons, no figure
    // The data starts with one 32-bit count per polygon, in narrow records too, followed by the
    // points back to back. For counts 4 and 3 the points start at byte 8, and the second polygon
    // at byte 24 when narrow or 40 when wide.
    const host::BYTE* at = points_.data + 4 * static_cast<std::size_t>(count_);
    for (host::DWORD polygon = 0; polygon < count_; ++polygon) {
        const host::DWORD n = drvkeys::ReadU32(points_.data, 4 * polygon);
        const PointData points{at, points_.wide};
        if (!PolygonFrom(points, n))
            return false;
        at += points.Size() * n;
    }
    // Issued once after the last polygon, not after each one.
    if (!Draw<1205>(state_))
        return false;
    state_.runCounter = 0;
    return true;
}

bool RecordPlayer::Figure(int count) {
    const void* points = points_.data;
    // These calls have no narrow variant here, so 16-bit points are expanded into the state's
    // scratch array first.
    if (!points_.wide) {
        for (int k = 0; k < count; ++k) {
            const Point p = points_[k];
            state_.scratch[2 * k] = p.x;
            state_.scratch[2 * k + 1] = p.y;
        }
        points = state_.scratch;
    }
    bool sent = false;
    switch (type_) {
    case kFigure3:
        sent = Draw<1203>(state_, Arg(points));
        break;
    case kFigure23:
        sent = Draw<1209>(state_, Arg(points));
        break;
    case kFigure39:
        sent = Draw<1210>(state_, Arg(points));
        break;
    default:
        sent = Draw<1208>(state_, Arg(points));
        break;
    }
    if (!sent)
        return false;
    // kFigure3 lets a following polyline or Bezier run join it; the other figures make that run
    // start with a move.
    if (type_ == kFigure3)
        ++state_.runCounter;
    else
        state_.runCounter = 0;
    return true;
}

bool RecordPlayer::Rectangles() {
    // guard: an odd count leaves its last point unpaired; it is not read
    for (std::size_t pair = 0; 2 * pair + 1 < count_; ++pair) {
        const Point a = points_[2 * pair];
        const Point b = points_[2 * pair + 1];
        host::LONG w = Difference(b.x, a.x);
        host::LONG h = Difference(b.y, a.y);
        if (state_.shrinkNullPen == 1 && state_.pathDepth == 0 && (flags_ & kRecordStroke) != 0 &&
            PenStyle(state_) == kPenNull) {
            // Order matters here: shrink, drop what is empty, then widen. A width of 2 shrinks to
            // 1 and may be widened back to 2, while a width of 1 shrinks to 0 and the rectangle is
            // skipped.
            w = Difference(w, 1);
            h = Difference(h, 1);
        }
        if (w <= 0 || h <= 0)
            continue;
        if (Widens()) {
            w = w == 1 ? 2 : w;
            h = h == 1 ? 2 : h;
        }
        if (!Draw<1206>(state_, Arg(a.x), Arg(a.y), Arg(w), Arg(h)))
            return false;
    }
    state_.runCounter = 0;
    return true;
}

bool RecordPlayer::RoundRect() {
    const auto value = [this](int index) {
        return points_.wide ? drvkeys::ReadI32(points_.data, 4 * index)
                            : static_cast<host::LONG>(drvkeys::ReadI16(points_.data, 2 * index));
    };
    const host::LONG x0 = value(0), y0 = value(1);
    host::LONG w = Difference(value(2), x0);
    host::LONG h = Difference(value(3), y0);
    // Reset before the early return, so even an empty shape ends the run.
    state_.runCounter = 0;
    if (state_.shrinkNullPen == 1 && state_.pathDepth == 0 && (flags_ & kRecordStroke) != 0 &&
        PenStyle(state_) == kPenNull) {
        w = Difference(w, 1);
        h = Difference(h, 1);
    }
    if (w <= 0 || h <= 0)
        return true;
    if (Widens()) {
        w = w == 1 ? 2 : w;
        h = h == 1 ? 2 : h;
    }
    // The record gives full corner extents, halved here and limited to half the side: an extent of
    // 30 on a width of 10 gives min(15, 5) = 5. An extent of 1 halves to 0, and the shape is sent
    // as a plain rectangle.
    const host::LONG rx = std::min(value(4) / 2, w / 2);
    const host::LONG ry = std::min(value(5) / 2, h / 2);
    if (rx == 0 || ry == 0)
        return Draw<1206>(state_, Arg(x0), Arg(y0), Arg(w), Arg(h));
    return Draw<1207>(state_, Arg(x0), Arg(y0), Arg(w), Arg(h), Arg(rx), Arg(ry));
}

bool RecordPlayer::Pixel() {
    const Point p = points_[0];
    // The colour follows the point directly, at byte 4 in a narrow record or 8 in a wide one.
    const host::DWORD colour = drvkeys::ReadU32(points_.data, points_.Size());
    return SendForeground(state_, colour) && SendRop(state_, state_.foregroundRop3) &&
           Draw<1302>(state_, Arg(p.x), Arg(p.y));
}

bool RecordPlayer::Spans() {
    constexpr host::WORD kOpen = 0x01, kFill = 0x02, kStroke = 0x04, kAdded = 0x08;
    const host::BYTE* data = points_.data;
    switch (type_) {
    case kSpanGroupBegin:
        // The begin record's fill and stroke flags are kept, because the end record's own flags
        // are not consulted.
        state_.spanGroup = static_cast<host::WORD>(kOpen | ((flags_ & kRecordFill) != 0 ? kFill : 0) |
                                                   ((flags_ & kRecordStroke) != 0 ? kStroke : 0));
        state_.pathDepth = 0;
        state_.runCounter = 0;
        return Draw<1200>(state_);
    case kSpanLine:
        state_.spanGroup |= kAdded;
        state_.pathDepth = 0;
        state_.runCounter = 0;
        if (count_ < 2)
            return true; // guard: no span pairs to send
        if (points_.wide) {
            // The first point only supplies the row, and the remaining count - 1 points are the
            // span pairs: a count of 4 sends 3. The wide row keeps its low 16 bits, so 0x10005
            // becomes 5.
            const host::DWORD y = drvkeys::ReadU32(data, 4) & 0xFFFF;
            return Draw<1211>(state_, Arg(data + 8), y, count_ - 1);
        }
        return Draw<1215>(state_, Arg(data + 4), Arg(drvkeys::ReadI16(data, 2)), count_ - 1);
    case kSpanBands: {
        state_.pathDepth = 0;
        state_.runCounter = 0;
        std::size_t at = 0;
        for (host::DWORD band = 0; band < count_; ++band) {
            const host::SHORT n = drvkeys::ReadI16(data, at);
            // n counts 16-bit values and k pairs of them; an odd value is dropped, so n = 5 gives
            // k = 2.
            const host::LONG k = n < 2 ? 0 : n / 2;
            if (k >= 1) {
                state_.spanGroup |= kAdded;
                const host::SHORT y1 = drvkeys::ReadI16(data, at + 4);
                // The same pairs are sent for every row, and y1 is excluded: 10 to 13 covers rows
                // 10, 11 and 12.
                for (host::LONG y = drvkeys::ReadI16(data, at + 2); y < y1; ++y) {
                    if (!Draw<1215>(state_, Arg(data + at + 6), Arg(y), static_cast<host::DWORD>(k)))
                        return false;
                }
            }
            // A band takes 4k + 8 bytes: 16 for k = 2. One without pairs still takes 12, hence the
            // lower limit of 1.
            at += (2 * static_cast<std::size_t>(std::max<host::LONG>(k, 1)) + 4) * 2;
        }
        return true;
    }
    default: // kSpanGroupEnd
        // A group without span records leaves nothing to paint. When both flags were given, fill
        // is used and stroke is not.
        if ((state_.spanGroup & kAdded) != 0) {
            if ((state_.spanGroup & kFill) != 0) {
                if (!Draw<1205>(state_))
                    return false;
                const host::LONG brush = RealizeBrush(state_, state_.foregroundRop3 == state_.backgroundRop3);
                if (brush < 0)
                    return false;
                if (brush == kBrushNull)
                    return true;
                if (!Draw<1401>(state_, host::DWORD{0}, host::DWORD{0}, host::DWORD{0}))
                    return false;
                // Each cache is updated only after its call succeeds, so it keeps matching what
                // was last sent.
                state_.dashCache = 0;
                if (!Draw<1400>(state_, host::DWORD{0}))
                    return false;
                state_.widthCache = 0;
                if (!SendRop(state_, state_.foregroundRop3) || !Draw<1300>(state_))
                    return false;
            } else if ((state_.spanGroup & kStroke) != 0) {
                if (!PaintPath(state_, kRecordStroke, 0))
                    return false;
            }
        }
        state_.spanGroup = 0;
        return true;
    }
}

} // namespace

} // namespace dspl

host::LONG WINAPI DsplPlayRecord(DsplHost* host, const void* header, const void* data) {
    DsplState* state = dspl::StateOf(host);
    if (state == nullptr || header == nullptr)
        return 0;
    const host::BYTE flags = static_cast<const host::BYTE*>(header)[1];
    const host::WORD type = drvkeys::ReadU16(header, 2);
    const host::DWORD count = drvkeys::ReadU32(header, 4);
    const bool needsData = type != dspl::kSpanGroupBegin && type != dspl::kSpanGroupEnd;
    // Null data is accepted for group brackets and for records whose size works out as 0. A size
    // that cannot be determined counts as 1, so such a record needs data.
    if (data == nullptr && needsData && dspl::RecordDataSize(flags, type, count, nullptr, 0).value_or(1) != 0)
        return 0;
    dspl::RecordPlayer player(*state, flags, type, count, static_cast<const host::BYTE*>(data));
    return player.Play() ? 1 : 0;
}
