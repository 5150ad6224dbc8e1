// The raster drawing module: the 53 drawing functions drawn on a page of pixels (RasterCanvas), which
// goes to the output module through the rendering module's NVDataOut when the page ends.
//
// The figure calls carry these shapes (the rendering module passes their points through):
//   1203  an arc continuing the figure: points 0 and 1 the ellipse's box, 2 and 3 the rays of its start
//         and end, point 4's x the direction (2 clockwise, anything else counter-clockwise)
//   1208  the ellipse inside the box of its two points
//   1209  a chord, 1210 a pie: the five points as for 1203
// Spans (1211, 1215) are pairs [x0, x1) on their line. Creation block flag A selects 8-bit grey pages,
// otherwise pages are one bit per pixel; the query block (1103) answers the depth in q0.
#include "outside/driver/RasterCanvas.h"
#include "outside/driver/RasterPageData.h"
#include "render/drvkeys/LittleEndian.h"

#include "host/base/WinApi.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using driver::RasterBitmap;
using driver::RasterCanvas;
using host::DWORD;
using host::LONG;

using DataOut = LONG(WINAPI*)(DWORD, DWORD, DWORD, DWORD, void*);

// Zero means success for the calls that answer a status. Ordinal 1000 is the exception: it answers
// the handle, so there 0 means that no instance was made.
constexpr DWORD kSuccess = 0;
constexpr DWORD kFailure = 1;

// The driver unloads this module at each document's end. Cairo and pixman keep process-wide state they
// never free; they stay loaded with it, so that their state stays theirs instead of becoming unreachable.
[[maybe_unused]] const bool librariesKept = [] {
    // RTLD_NOLOAD finds only a library that is already in the process, so nothing new is loaded
    // and a null result can be ignored. RTLD_NODELETE then marks the found library to stay after
    // its last dlclose.
    for (const char* library : {"libcairo.so.2", "libpixman-1.so.0"})
        dlopen(library, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    // The value carries nothing; it gives the static a initialiser, so that the loop runs once
    // when the module is loaded.
    return true;
}();

// The one drawing instance; its address is the handle H.
struct DrawingInstance {
    // Null is allowed: SendPage then discards the page and reports success.
    DataOut dataOut = nullptr;
    void* context = nullptr;
    int resolution = 600;
    std::unique_ptr<RasterCanvas> canvas;
    // Set by 1100 and cleared by 1101 or 1102, so that a page is sent at most once.
    bool pageOpen = false;
};
// Static storage keeps the address the same across creations, so the handle check in Draw is a
// plain comparison.
DrawingInstance instance;

// Arguments are 32 bits wide, so an address has to fit in them; the step through ULONG_PTR widens
// it to the pointer's size. A value of 0 becomes a null pointer, which the callers test.
template <typename T = void>
const T* Pointer(DWORD value) {
    return reinterpret_cast<const T*>(static_cast<host::ULONG_PTR>(value));
}

// Keeps the low 16 bits and extends their sign: 0x0001FFFF becomes 0xFFFF, which is -1. The upper
// half of the argument is ignored.
int Short(DWORD value) {
    return static_cast<std::int16_t>(value & 0xFFFF);
}

int Long(DWORD value) {
    return static_cast<LONG>(value);
}

// Decodes a descriptor: row address at byte 0, width at 4, height at 8, 16-bit stride at 12, bits
// per pixel at 14. The rows are not copied, so the result is good only while the caller's memory
// is. A null descriptor gives null rows, which Usable refuses.
RasterBitmap Bitmap(DWORD value) {
    const void* desc = Pointer(value);
    if (desc == nullptr)
        return {};
    return RasterBitmap{Pointer<std::uint8_t>(drvkeys::ReadU32(desc, 0)), drvkeys::ReadI32(desc, 4),
                        drvkeys::ReadI32(desc, 8), drvkeys::ReadU16(desc, 12),
                        static_cast<const std::uint8_t*>(desc)[14]};
}

bool Usable(const RasterBitmap& bitmap) {
    // The fewest bytes a row can take, rounded up: 10 pixels need 2 bytes at one bit, 5 at four
    // bits and 10 at any other depth.
    const int minimum = bitmap.bitsPerPixel == 1   ? (bitmap.width + 7) / 8
                        : bitmap.bitsPerPixel == 4 ? (bitmap.width + 1) / 2
                                                   : bitmap.width;
    return bitmap.rows != nullptr && bitmap.width > 0 && bitmap.height > 0 && bitmap.stride >= minimum;
}

// Points of two i32 (wide) or two i16 as doubles.
std::vector<double> Points(DWORD data, int count, bool wide) {
    // The result alternates x and y. Null data or a count of zero or less leaves it empty, so
    // callers check the size before they index it.
    std::vector<double> points;
    if (data == 0 || count <= 0)
        return points;
    points.reserve(2 * static_cast<std::size_t>(count));
    for (int i = 0; i < 2 * count; ++i) {
        // ReadU16 gives an unsigned value; without the cast a coordinate of -1 would arrive as
        // 65535.
        points.push_back(wide ? drvkeys::ReadI32(Pointer(data), 4 * i)
                              : static_cast<std::int16_t>(drvkeys::ReadU16(Pointer(data), 2 * i)));
    }
    return points;
}

void Lines(RasterCanvas& canvas, DWORD data, DWORD count, bool wide) {
    const std::vector<double> points = Points(data, static_cast<int>(count & 0xFFFF), wide);
    // Comparing i + 1 with the size ends the loop at once for an empty list, where size() - 1
    // would wrap round to a huge number.
    for (std::size_t i = 0; i + 1 < points.size(); i += 2)
        canvas.LineTo(points[i], points[i + 1]);
}

void Bezier(RasterCanvas& canvas, DWORD data, bool wide) {
    const std::vector<double> points = Points(data, 3, wide);
    // A curve takes exactly three points. Null data gives none, and the path is then left as it
    // was.
    if (points.size() == 6)
        canvas.CurveTo(points.data());
}

void Figure(RasterCanvas& canvas, DWORD data, bool join, int kind) {
    if (data == 0)
        return;
    // Five points of two values. The first eight values are the box and the rays that Arc takes;
    // points[8] is the fifth point's x, the direction.
    std::int32_t points[10];
    for (int i = 0; i < 10; ++i)
        points[i] = drvkeys::ReadI32(Pointer(data), 4 * i);
    canvas.Arc(points, points[8] == 2, join, kind);
}

void Spans(RasterCanvas& canvas, DWORD data, int y, DWORD count, bool wide) {
    if (data == 0)
        return;
    // The count is of pairs, so 3 spans are 6 values.
    std::vector<std::int32_t> pairs(2 * static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        pairs[i] = wide ? drvkeys::ReadI32(Pointer(data), 4 * static_cast<int>(i))
                        : static_cast<std::int16_t>(drvkeys::ReadU16(Pointer(data), 2 * static_cast<int>(i)));
    }
    canvas.Spans(y, pairs.data(), static_cast<int>(count));
}

// Hands the finished page to the output module: its header, then its rows 64 at a time.
bool SendPage() {
    RasterCanvas& canvas = *instance.canvas;
    if (instance.dataOut == nullptr)
        return true;
    std::vector<std::uint8_t> row;
    // Row 0 is packed here only to learn the bytes per row, which the header must state before any
    // row is sent.
    canvas.PackRow(0, row);
    driver::RasterPageHeader header{{'O', 'R', 'B', 'P'},
                                    static_cast<std::uint32_t>(canvas.width()),
                                    static_cast<std::uint32_t>(canvas.height()),
                                    static_cast<std::uint16_t>(instance.resolution),
                                    static_cast<std::uint16_t>(canvas.depth()),
                                    static_cast<std::uint32_t>(row.size())};
    // The callback answers nonzero for success, the reverse of this module's own results. It gets
    // the address of a local buffer that is reused or released afterwards, so a receiver has to
    // take what it needs during the call.
    const auto send = [](const void* data, std::size_t size, DWORD kind, DWORD rows) {
        return instance.dataOut(static_cast<DWORD>(reinterpret_cast<host::ULONG_PTR>(data)),
                                static_cast<DWORD>(size), kind, rows, instance.context) != 0;
    };
    if (!send(&header, sizeof header, driver::kRasterPageHeader, 0))
        return false;
    std::vector<std::uint8_t> chunk;
    // The inner loop moves y on, hence no step here. A page of 150 rows goes out as 64, 64 and 22.
    for (int y = 0; y < canvas.height();) {
        chunk.clear();
        int rows = 0;
        for (; rows < 64 && y < canvas.height(); ++rows, ++y) {
            canvas.PackRow(y, row);
            chunk.insert(chunk.end(), row.begin(), row.end());
        }
        // The first refused chunk ends the transfer; the rows after it are not sent.
        if (!send(chunk.data(), chunk.size(), driver::kRasterPageRows, static_cast<DWORD>(rows)))
            return false;
    }
    return true;
}

DWORD Create(DWORD blockAddress) {
    const void* block = Pointer(blockAddress);
    if (block == nullptr)
        return 0;
    // Drops the canvas and page state of an earlier creation before the new block is read. A null
    // block returns above and leaves the earlier instance as it was.
    instance = {};
    instance.resolution = drvkeys::ReadU16(block, 0);
    instance.dataOut = reinterpret_cast<DataOut>(drvkeys::ReadU32(block, 12));
    instance.context = reinterpret_cast<void*>(drvkeys::ReadU32(block, 16));
    const int depth = drvkeys::ReadU16(block, 10) != 0 ? 8 : 1;
    instance.canvas = std::make_unique<RasterCanvas>(depth, instance.resolution);
    return static_cast<DWORD>(reinterpret_cast<host::ULONG_PTR>(&instance));
}

DWORD Draw(host::WORD ordinal, const DWORD* a, int count) {
    if (ordinal == 1000)
        return Create(a[0]);
    // The handle is the last argument of every call but 1000. After 1001 the address still
    // matches, so the canvas test is what refuses later calls.
    if (a[count - 1] != static_cast<DWORD>(reinterpret_cast<host::ULONG_PTR>(&instance)) || !instance.canvas)
        return kFailure;
    RasterCanvas& canvas = *instance.canvas;
    switch (ordinal) {
    case 1001:
        // A page still open is dropped here without being sent.
        instance.canvas.reset();
        return kSuccess;
    case 1100: {
        const void* block = Pointer(a[0]);
        if (block == nullptr || !canvas.StartPage(drvkeys::ReadI32(block, 0), drvkeys::ReadI32(block, 4)))
            return kFailure;
        instance.pageOpen = true;
        return kSuccess;
    }
    case 1101:
    case 1102: {
        const bool open = instance.pageOpen;
        // Cleared before sending, so 1102 after 1101 finds nothing open and succeeds, and a page
        // whose sending failed is not sent again.
        instance.pageOpen = false;
        return !open || SendPage() ? kSuccess : kFailure;
    }
    case 1103: {
        auto* query = reinterpret_cast<host::WORD*>(static_cast<host::ULONG_PTR>(a[0]));
        if (query != nullptr) {
            query[0] = static_cast<host::WORD>(canvas.depth());
            query[1] = query[2] = query[3] = 0;
        }
        return kSuccess;
    }
    case 1200:
        canvas.BeginPath();
        return kSuccess;
    case 1201:
        canvas.MoveTo(Long(a[0]), Long(a[1]));
        return kSuccess;
    case 1212:
        canvas.MoveTo(Short(a[0]), Short(a[1]));
        return kSuccess;
    case 1202:
    case 1213:
        // The pairs 1202/1213, 1204/1214 and 1211/1215 differ only in coordinate size: 32 bits for
        // the first, 16 for the second.
        Lines(canvas, a[0], a[1], ordinal == 1202);
        return kSuccess;
    case 1203:
        Figure(canvas, a[0], true, 0);
        return kSuccess;
    case 1204:
    case 1214:
        Bezier(canvas, a[0], ordinal == 1204);
        return kSuccess;
    case 1205:
        canvas.ClosePath();
        return kSuccess;
    case 1206:
        canvas.Rectangle(Long(a[0]), Long(a[1]), Long(a[2]), Long(a[3]));
        return kSuccess;
    case 1207:
        canvas.RoundRect(Long(a[0]), Long(a[1]), Long(a[2]), Long(a[3]), Long(a[4]), Long(a[5]));
        return kSuccess;
    case 1208: {
        const std::vector<double> p = Points(a[0], 2, true);
        if (p.size() == 4)
            canvas.Ellipse(p[0], p[1], p[2], p[3]);
        return kSuccess;
    }
    case 1209:
    case 1210:
        Figure(canvas, a[0], false, ordinal == 1209 ? 1 : 2);
        return kSuccess;
    case 1211:
        // The line number is taken from the low 16 bits even when the pairs are 32-bit.
        Spans(canvas, a[0], Short(a[1]), a[2], true);
        return kSuccess;
    case 1215:
        Spans(canvas, a[0], Short(a[1]), a[2], false);
        return kSuccess;
    case 1300:
        canvas.Stroke();
        return kSuccess;
    case 1301:
        canvas.Fill(Long(a[0]));
        return kSuccess;
    case 1302:
        canvas.Pixel(Long(a[0]), Long(a[1]));
        return kSuccess;
    case 1400:
        canvas.SetLineWidth(Long(a[0]));
        return kSuccess;
    case 1401:
        canvas.SetDashes(Pointer<std::int32_t>(a[0]), Long(a[1]));
        return kSuccess;
    case 1402:
        canvas.SetCap(Long(a[0]));
        return kSuccess;
    case 1403:
        canvas.SetJoin(Long(a[0]));
        return kSuccess;
    case 1404:
        canvas.SetMiterLimit(Long(a[0]));
        return kSuccess;
    case 1405:
        canvas.SetColour(static_cast<int>(a[0] & 0xFF), Long(a[1]));
        return kSuccess;
    case 1406: {
        const RasterBitmap pattern = Bitmap(a[0]);
        // An unusable pattern is no error here: it selects the solid brush. The descriptor passed
        // is a local, so its address holds only for this call.
        canvas.SetPattern(Usable(pattern) ? &pattern : nullptr, a[1] != 0);
        return kSuccess;
    }
    case 1407:
    case 1501:
    case 1703:
    case 1414:
        // Accepted without effect; left to the default case these would answer failure.
        return kSuccess;
    case 1409:
        canvas.SetRop(Long(a[0]));
        return kSuccess;
    case 1410:
        canvas.SetMaskRop(Long(a[0]));
        return kSuccess;
    case 1408:
        return a[0] != 0 && canvas.SetTransform(Pointer<std::int32_t>(a[0])) ? kSuccess : kFailure;
    case 1412:
        canvas.MoveOrigin(Long(a[0]), Long(a[1]));
        return kSuccess;
    case 1500:
        canvas.ClipToPath(Long(a[0]));
        return kSuccess;
    case 1600:
        canvas.SaveClip();
        return kSuccess;
    case 1601:
        return canvas.RestoreClip() ? kSuccess : kFailure;
    case 1602:
        canvas.KeepPath();
        return kSuccess;
    case 1700:
        // A null table keeps the palette set before.
        if (a[1] != 0)
            canvas.SetPalette(Pointer<std::uint8_t>(a[1]), Long(a[0]));
        return kSuccess;
    case 1701: {
        const RasterBitmap source = Bitmap(a[0]);
        // Unlike a pattern, a bitmap that cannot be read fails the call, and nothing is drawn.
        if (!Usable(source))
            return kFailure;
        canvas.Bitmap(source, Long(a[1]), Long(a[2]), Long(a[3]), Long(a[4]));
        return kSuccess;
    }
    case 1707: {
        const RasterBitmap source = Bitmap(a[0]);
        const RasterBitmap mask = Bitmap(a[1]);
        if (!Usable(source) || !Usable(mask) || mask.bitsPerPixel != 1)
            return kFailure;
        canvas.MaskedBitmap(source, mask, Long(a[2]), Long(a[3]), Long(a[4]), Long(a[5]));
        return kSuccess;
    }
    case 1702: {
        const RasterBitmap glyph = Bitmap(a[0]);
        if (!Usable(glyph) || glyph.bitsPerPixel != 1)
            return kFailure;
        canvas.GlyphBitmap(glyph, Long(a[1]), Long(a[2]));
        return kSuccess;
    }
    case 1704:
        // Width and height are the low bytes of their arguments, so neither exceeds 255.
        return canvas.StoreGlyph(static_cast<int>(a[1] & 0xFF), static_cast<int>(a[2] & 0xFF), Long(a[3]),
                                 Pointer<std::uint8_t>(a[4]), Long(a[5]))
                   ? kSuccess
                   : kFailure;
    case 1705:
        return canvas.PrintGlyph(Long(a[0]), Long(a[1]), Long(a[2])) ? kSuccess : kFailure;
    case 1706:
        canvas.ReleaseGlyph(Long(a[0]));
        return kSuccess;
    case 1411:
        // A null address is passed on, since it is how the curve is switched off.
        canvas.SetToneCurve(Pointer<std::int32_t>(a[0]));
        return kSuccess;
    default:
        return kFailure;
    }
}

} // namespace

// Has to be defined before the include, which takes the handler from this name.
#define DRAWING_CALL Draw
#include "outside/driver/DrawingExports.inc"
