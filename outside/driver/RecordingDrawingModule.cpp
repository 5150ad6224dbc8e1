// The recording drawing module: answers every one of the 53 drawing functions, logs each call with its
// arguments and the blocks they point to, and answers the results the test configured.
#include "outside/driver/DriverControl.h"
#include "render/drvkeys/LittleEndian.h"

#include "host/base/WinApi.h"

#include <string>

namespace {

using driver::FormatBytes;
using driver::FormatLongs;
using driver::FormatPoints;
using driver::FormatShorts;
using driver::Hex;
using driver::Signed;
using host::DWORD;
using host::LONG;

using DataOut = LONG(WINAPI*)(DWORD, DWORD, DWORD, DWORD, void*);

// The one drawing instance; its address is the handle H.
struct DrawingInstance {
    DataOut dataOut = nullptr;
    void* context = nullptr;
    // Numbers the page texts; a new creation starts it again from zero.
    unsigned pagesEnded = 0;
};
DrawingInstance instance;

// Widens a 32-bit argument to a pointer; 0 becomes null.
const void* Pointer(DWORD value) {
    return reinterpret_cast<const void*>(static_cast<host::ULONG_PTR>(value));
}

std::string Points(DWORD data, DWORD count, bool wide) {
    return FormatPoints(Pointer(data), count, wide);
}

// "{rows=[..] 8x2 stride=1 bpp=1}" for a bitmap descriptor.
std::string BitmapDesc(DWORD value) {
    const void* desc = Pointer(value);
    if (desc == nullptr)
        return "null";
    const void* rows = reinterpret_cast<const void*>(drvkeys::ReadU32(desc, 0));
    const LONG width = drvkeys::ReadI32(desc, 4);
    const LONG height = drvkeys::ReadI32(desc, 8);
    const host::WORD stride = drvkeys::ReadU16(desc, 12);
    const host::BYTE bpp = static_cast<const host::BYTE*>(desc)[14];
    // A height of zero or less gives no bytes; cast directly, -1 would become an enormous length.
    // A stride of 4 and 8 rows give 32 bytes.
    const std::size_t size =
        height > 0 ? static_cast<std::size_t>(stride) * static_cast<std::size_t>(height) : 0;
    return "{" + std::to_string(width) + "x" + std::to_string(height) + " stride=" + std::to_string(stride) +
           " bpp=" + std::to_string(bpp) + " rows=" + FormatBytes(rows, size) + "}";
}

std::string CreationBlock(DWORD value) {
    const void* b = Pointer(value);
    if (b == nullptr)
        return "null";
    // Addresses are logged only as null or set, since their values may differ from run to run and
    // would make logs hard to compare.
    const auto set = [](DWORD v) { return std::string(v == 0 ? "null" : "set"); };
    // Reads 28 bytes of the block, up to the end of the mode at byte 24. The values at 12 and 16
    // are the ones Record stores as callback and context.
    return "{xres=" + std::to_string(drvkeys::ReadU16(b, 0)) +
           " V=" + std::to_string(drvkeys::ReadU16(b, 2)) +
           " data=" + FormatBytes(Pointer(drvkeys::ReadU32(b, 4)), 8) +
           " selector=" + std::to_string(drvkeys::ReadU16(b, 8)) +
           " flagA=" + std::to_string(drvkeys::ReadU16(b, 10)) + " dataOut=" + set(drvkeys::ReadU32(b, 12)) +
           " context=" + set(drvkeys::ReadU32(b, 16)) + " flagB=" + std::to_string(drvkeys::ReadU32(b, 20)) +
           " mode=" + std::to_string(drvkeys::ReadU32(b, 24)) + "}";
}

// The function's name and its arguments before H.
std::string Describe(host::WORD ordinal, const DWORD* a) {
    // Builds text only and changes nothing. Record calls it before it writes to any caller's
    // block, so the log shows the contents as they were passed in.
    switch (ordinal) {
    case 1000:
        return "Create(" + CreationBlock(a[0]) + ")";
    case 1001:
        return "Destroy()";
    case 1100:
        // The third long is the one Record may overwrite with a configured band; the value logged
        // is the caller's.
        return "PageStart(" + FormatLongs(Pointer(a[0]), 3) + ")";
    case 1101:
        return "PageEnd()";
    case 1102:
        return "ClosePage()";
    case 1103:
        // The block is for output and is filled after this text is made, so its contents are not
        // shown.
        return "PageQuery(out)";
    case 1200:
        return "BeginPath()";
    case 1201:
        return "MoveTo(" + Signed(a[0]) + ", " + Signed(a[1]) + ")";
    case 1212:
        return "MoveTo16(" + Signed(a[0]) + ", " + Signed(a[1]) + ")";
    case 1202:
        return "Lines(" + Points(a[0], a[1], true) + ")";
    case 1213:
        return "Lines16(" + Points(a[0], a[1], false) + ")";
    case 1203:
        // Five points, the last of which holds the direction in its x, so the log shows the
        // direction as a coordinate.
        return "Figure3(" + Points(a[0], 5, true) + ")";
    case 1204:
        return "Bezier(" + Points(a[0], 3, true) + ")";
    case 1214:
        return "Bezier16(" + Points(a[0], 3, false) + ")";
    case 1205:
        return "CloseFigure()";
    case 1206:
        return "Rectangle(" + Signed(a[0]) + ", " + Signed(a[1]) + ", " + Signed(a[2]) + ", " + Signed(a[3]) +
               ")";
    case 1207:
        return "RoundRect(" + Signed(a[0]) + ", " + Signed(a[1]) + ", " + Signed(a[2]) + ", " + Signed(a[3]) +
               ", " + Signed(a[4]) + ", " + Signed(a[5]) + ")";
    case 1208:
        return "Figure7(" + Points(a[0], 2, true) + ")";
    case 1209:
        return "Figure23(" + Points(a[0], 5, true) + ")";
    case 1210:
        return "Figure39(" + Points(a[0], 5, true) + ")";
    case 1211:
        // The count argument is of pairs, so twice as many values are listed.
        return "Spans(" + FormatLongs(Pointer(a[0]), 2 * a[2]) + ", y=" + Signed(a[1] & 0xFFFF) + ")";
    case 1215:
        return "Spans16(" + FormatShorts(Pointer(a[0]), 2 * a[2]) + ", y=" + Signed(a[1]) + ")";
    case 1300:
        return "Stroke()";
    case 1301:
        return "Fill(" + Signed(a[0]) + ")";
    case 1302:
        return "Pixel(" + Signed(a[0]) + ", " + Signed(a[1]) + ")";
    case 1400:
        return "LineWidth(" + Signed(a[0]) + ")";
    case 1401:
        return "Dashes(" + FormatLongs(Pointer(a[0]), a[1]) + ", " + Signed(a[2]) + ")";
    case 1402:
        return "Cap(" + Signed(a[0]) + ")";
    case 1403:
        return "Join(" + Signed(a[0]) + ")";
    case 1404:
        return "MiterLimit(" + Signed(a[0]) + ")";
    case 1405:
        return "Colour(" + Signed(a[0] & 0xFF) + ", " + Signed(a[1]) + ")";
    case 1406:
        return "Pattern(" + BitmapDesc(a[0]) + ", " + Signed(a[1]) + ")";
    case 1407:
        return "Unused1407()";
    case 1409:
        return "Rop(" + Hex(a[0]) + ")";
    case 1410:
        return "MaskRop(" + Hex(a[0]) + ")";
    case 1408:
        return "Transform(" + FormatLongs(Pointer(a[0]), 6) + ")";
    case 1412:
        return "MoveOrigin(" + Signed(a[0]) + ", " + Signed(a[1]) + ")";
    case 1500:
        return "Clip(" + Signed(a[0]) + ")";
    case 1501:
        return "Unused1501()";
    case 1600:
        return "SaveClip()";
    case 1601:
        return "RestoreClip()";
    case 1602:
        return "KeepPath()";
    case 1701:
        return "Bitmap(" + BitmapDesc(a[0]) + ", " + Signed(a[1]) + ", " + Signed(a[2]) + ", " +
               Signed(a[3]) + ", " + Signed(a[4]) + ")";
    case 1702:
        return "GlyphBitmap(" + BitmapDesc(a[0]) + ", " + Signed(a[1]) + ", " + Signed(a[2]) + ", " +
               Signed(a[3]) + ")";
    case 1707:
        return "MaskedBitmap(" + BitmapDesc(a[0]) + ", " + BitmapDesc(a[1]) + ", " + Signed(a[2]) + ", " +
               Signed(a[3]) + ", " + Signed(a[4]) + ", " + Signed(a[5]) + ")";
    case 1700:
        return "Palette(" + Signed(a[0]) + ", " + FormatBytes(Pointer(a[1]), a[0], 256) + ", out)";
    case 1703:
        return "Init(" + Signed(a[0] & 0xFFFF) + ")";
    case 1704:
        // The byte count in the fourth argument sets how much of the glyph is logged; the width
        // and height are not used to work it out.
        return "StoreGlyph(" + Signed(a[0]) + ", " + Signed(a[1] & 0xFF) + ", " + Signed(a[2] & 0xFF) + ", " +
               Signed(a[3]) + ", " + FormatBytes(Pointer(a[4]), a[3]) + ", slot=" + Signed(a[5]) + ")";
    case 1705:
        return "PrintGlyph(" + Signed(a[0]) + ", " + Signed(a[1]) + ", slot=" + Signed(a[2]) + ")";
    case 1706:
        return "ReleaseGlyph(slot=" + Signed(a[0]) + ")";
    case 1411:
        // Eight longs are the four points of the curve, x and y in turn.
        return "ToneCurve(" + FormatLongs(Pointer(a[0]), 8) + ")";
    case 1414:
        return "InitialData(" + Signed(a[0]) + ", " + Signed(a[1]) + ", " + FormatBytes(Pointer(a[2]), 8) +
               ")";
    default:
        // An ordinal without a case is still logged and answered by Record like the others.
        return "Unknown()";
    }
}

// Hands page-description data to the output module through the rendering module, as a real drawing
// module does at the end of a page.
void SendData(const std::string& text) {
    // Without a callback nothing is sent and no NVDataOut line is logged.
    if (instance.dataOut == nullptr)
        return;
    // Kind and row count are both 0, which sets this text apart from the raster module's kinds 1
    // and 2. The size leaves out the terminating zero, and the text lives only until the call
    // returns.
    const LONG result = instance.dataOut(static_cast<DWORD>(reinterpret_cast<host::ULONG_PTR>(text.data())),
                                         static_cast<DWORD>(text.size()), 0, 0, instance.context);
    // The callback's answer is only logged; it does not change what the drawing function returns.
    driver::LogLine("draw   NVDataOut -> " + std::to_string(result));
}

DWORD Record(host::WORD ordinal, const DWORD* args, int count) {
    const std::string key = std::to_string(ordinal);
    // The reset comes before this call is counted, so that the creation itself belongs to the new
    // count.
    if (ordinal == 1000)
        driver::ResetCallCounts();
    // CountCall runs on every call, whether or not a result is configured, so calls without one
    // still move the count on.
    const std::optional<LONG> configured = driver::ConfiguredResult(key, driver::CountCall(key));
    const auto handle = static_cast<DWORD>(reinterpret_cast<host::ULONG_PTR>(&instance));
    std::string line = "draw " + key + " " + Describe(ordinal, args);
    // A wrong handle is only noted in the log; the call goes on and is answered as usual. Creation
    // is left out because it has no handle argument yet.
    if (ordinal != 1000 && args[count - 1] != handle)
        line += " [not this module's instance]";

    if (ordinal == 1000) {
        // Only a configured 0 has an effect on creation. Any other value still answers the real
        // handle, because later calls are compared with it.
        const bool refuse = configured && *configured == 0;
        driver::LogLine(line + (refuse ? " = 0" : " = H"));
        if (refuse)
            return 0;
        // Also sets the page count back to zero. A refused creation has returned above, so it
        // leaves the earlier instance untouched.
        instance = {};
        const void* block = Pointer(args[0]);
        instance.dataOut = reinterpret_cast<DataOut>(drvkeys::ReadU32(block, 12));
        instance.context = reinterpret_cast<void*>(drvkeys::ReadU32(block, 16));
        return handle;
    }
    // Without a configured result the answer is 0, the value the raster module uses for success.
    const DWORD result = configured ? static_cast<DWORD>(*configured) : 0;
    // Logged before the work below, so the line of a page end stands ahead of the NVDataOut line
    // it causes. That work is done whatever result was configured.
    driver::LogLine(line + " = " + Signed(result));
    switch (ordinal) {
    case 1103: {
        auto* query = reinterpret_cast<host::WORD*>(args[0]);
        // Writes 11, 12, 13 and 14: each word differs, so a value seen later shows which word it
        // was read from.
        for (host::WORD i = 0; i < 4; ++i)
            query[i] = static_cast<host::WORD>(11 + i);
        break;
    }
    case 1100:
        // The long at byte 8 of the page-start block is replaced only when a band is configured;
        // otherwise the caller's value stays.
        if (const std::optional<LONG> band = driver::ConfiguredResult("1100.band", 1))
            drvkeys::WriteAt<LONG>(reinterpret_cast<void*>(args[0]), 8, *band);
        break;
    case 1101:
        // Counted up before use, so the first page after a creation is "page 1".
        SendData("page " + std::to_string(++instance.pagesEnded) + "\n");
        break;
    case 1102:
        // Does not touch the page count, and is sent whether or not a page was started.
        SendData("page closed at the end\n");
        break;
    default:
        break;
    }
    return result;
}

} // namespace

// Has to be defined before the include, as the name by which it reaches Record.
#define DRAWING_CALL Record
#include "outside/driver/DrawingExports.inc"
