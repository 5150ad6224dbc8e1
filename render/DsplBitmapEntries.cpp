// DsplBitBlt and DsplBitBlt16: a rectangle of a source bitmap, cut out and packed, to a destination
// rectangle with a raster operation and an optional one-bit mask; without a source, a brush fill.
#include "render/DsplEntries.h"

#include "render/drvkeys/LittleEndian.h"
#include "render/dspl/Attributes.h"
#include "render/dspl/BitmapRows.h"
#include "render/dspl/DrawingModule.h"
#include "render/dspl/Realize.h"
#include "render/dspl/RecordLayout.h"

#include <array>
#include <cstring>

namespace dspl {

namespace {

struct Rect {
    host::LONG x0, y0, x1, y1;
    host::LONG Width() const { return Difference(x1, x0); }
    host::LONG Height() const { return Difference(y1, y0); }
};

Rect ReadRect(const void* at, bool wide) {
    if (at == nullptr)
        return {0, 0, 0, 0};
    if (wide)
        return {drvkeys::ReadI32(at, 0), drvkeys::ReadI32(at, 4), drvkeys::ReadI32(at, 8),
                drvkeys::ReadI32(at, 12)};
    return {drvkeys::ReadI16(at, 0), drvkeys::ReadI16(at, 2), drvkeys::ReadI16(at, 4),
            drvkeys::ReadI16(at, 6)};
}

// Whether a w x h rectangle from (x, y) lies inside the bitmap: the host's bitmap has no other bound.
bool Inside(const SourceBitmap& b, host::LONG x, host::LONG y, host::LONG w, host::LONG h) {
    return x >= 0 && y >= 0 && std::int64_t{x} + w <= b.width && std::int64_t{y} + h <= b.height;
}

bool BrushFill(DsplState& state, host::LONG brush, host::SHORT f, const Rect& d) {
    if (brush == kBrushNull && f != 0x00 && f != 0xFF)
        return true;
    host::LONG w = d.Width();
    host::LONG h = d.Height();
    if (!Draw<1200>(state))
        return false;
    state.pathDepth = 0;
    if (w == 0 || h == 0)
        return true;
    if (state.widening != 0 && (f == kRop3PatternCopy || f == 0x0F) && state.foregroundCache == 0) {
        w = w == 1 ? 2 : w;
        h = h == 1 ? 2 : h;
    }
    return Draw<1206>(state, Arg(d.x0), Arg(d.y0), Arg(w), Arg(h)) && SendRop(state, f) &&
           Draw<1301>(state, host::DWORD{0});
}

// Sends the palette of an indexed source as one level (the red byte) per entry.
bool SendPalette(DsplState& state, const SourceBitmap& b, host::DWORD entries) {
    std::array<host::BYTE, 256> levels{};
    for (std::size_t i = 0; i < entries && i < b.PaletteEntries(); ++i)
        levels[i] = b.palette[4 * i + 2];
    std::array<host::BYTE, 1024> out{}; // filled by the drawing module; not read here
    return Draw<1700>(state, entries, Arg(levels.data()), Arg(out.data()));
}

bool Transfer(DsplState& state, const host::BYTE* destination, const void* source, const Rect& s,
              const void* mask, host::LONG mx, host::LONG my, bool wide) {
    const host::SHORT f = destination[2];
    const host::SHORT b = destination[3];
    const Rect d = ReadRect(destination + 4, wide);
    const host::LONG brush = RealizeBrush(state, mask != nullptr || b != 0xAA);
    if (brush < 0)
        return false;
    if (source == nullptr)
        return BrushFill(state, brush, f, d);

    const SourceBitmap bitmap = ReadSourceBitmap(source);
    const host::LONG w = s.Width();
    const host::LONG h = s.Height();
    if (w <= 0 || h <= 0)
        return true; // nothing to transfer
    // A rectangle beyond the bitmap, or rows shorter than its width, would be read outside the host's
    // bitmap: refused.
    if (bitmap.kind > 3 || !Inside(bitmap, s.x0, s.y0, w, h) ||
        (!bitmap.RunLength() &&
         static_cast<std::size_t>(bitmap.stride) < PackedRowBytes(bitmap.width, bitmap.BitsPerPixel())))
        return false;
    GlobalBlock decoded;
    const host::BYTE* rows = bitmap.pixels;
    std::size_t stride = static_cast<std::size_t>(bitmap.stride);
    if (bitmap.RunLength()) {
        decoded = DecodeRunLength(bitmap);
        if (!decoded)
            return false;
        rows = decoded.get();
        stride = DecodedStride(bitmap);
    }
    rows += stride * static_cast<std::size_t>(s.y0);
    // Per kind: palette entries sent (levels have none), bits per pixel, bits per pixel as described
    // and zero bytes after the rows.
    struct KindLayout {
        host::DWORD paletteEntries;
        int bits;
        host::BYTE described;
        std::size_t extra;
    };
    constexpr KindLayout kLayouts[] = {{2, 1, 1, 0}, {16, 4, 4, 0}, {256, 8, 8, 0}, {0, 8, 255, 4}};
    const KindLayout& layout = kLayouts[bitmap.kind];
    if (layout.paletteEntries > 0 && !SendPalette(state, bitmap, layout.paletteEntries))
        return false;
    const GlobalBlock cut = CutRows(rows, stride, s.x0, w, h, layout.bits, layout.extra);
    decoded.reset();
    const std::size_t rowBytes = PackedRowBytes(w, layout.bits);
    if (!cut || rowBytes > 0xFFFF)
        return false;
    BitmapDesc desc{nullptr, w, h, 0, layout.described, 0};
    desc.rows = cut.get();
    desc.stride = static_cast<host::WORD>(rowBytes);

    if (mask != nullptr && drvkeys::ReadU16(mask, 0) == 0 && f != b) {
        const SourceBitmap m = ReadSourceBitmap(mask);
        const host::LONG mw = Difference(m.width, mx);
        const host::LONG mh = Difference(m.height, my);
        // A mask origin outside the mask leaves nothing to mask with: refused, like a source beyond its
        // bitmap.
        if (mw <= 0 || mh <= 0 || !Inside(m, mx, my, mw, mh) ||
            static_cast<std::size_t>(m.stride) < PackedRowBytes(m.width, 1) || PackedRowBytes(mw, 1) > 0xFFFF)
            return false;
        GlobalBlock maskCut =
            CutRows(m.pixels + static_cast<std::size_t>(m.stride) * static_cast<std::size_t>(my),
                    static_cast<std::size_t>(m.stride), mx, mw, mh, 1);
        if (!maskCut)
            return false;
        const BitmapDesc maskDesc{
            maskCut.get(), mw, mh, static_cast<host::WORD>(PackedRowBytes(mw, 1)), 1, 0};
        return SendRop(state, f) && Draw<1410>(state, static_cast<host::DWORD>(b)) &&
               Draw<1707>(state, Arg(&desc), Arg(&maskDesc), Arg(d.x0), Arg(d.y0), Arg(d.Width()),
                          Arg(d.Height()));
    }
    return SendRop(state, f) &&
           Draw<1701>(state, Arg(&desc), Arg(d.x0), Arg(d.y0), Arg(d.Width()), Arg(d.Height()));
}

} // namespace

} // namespace dspl

host::LONG WINAPI DsplBitBlt(DsplHost* host, const void* destination, const void* bitmap,
                             const void* sourceRect, const void* mask, const void* maskOrigin) {
    DsplState* state = dspl::StateOf(host);
    if (state == nullptr || destination == nullptr)
        return 0;
    const dspl::Rect source = dspl::ReadRect(sourceRect, true);
    const host::LONG mx = maskOrigin == nullptr ? 0 : drvkeys::ReadI32(maskOrigin, 0);
    const host::LONG my = maskOrigin == nullptr ? 0 : drvkeys::ReadI32(maskOrigin, 4);
    return dspl::Transfer(*state, static_cast<const host::BYTE*>(destination), bitmap, source, mask, mx, my,
                          true)
               ? 1
               : 0;
}

host::LONG WINAPI DsplBitBlt16(DsplHost* host, const void* destination, const void* bitmap,
                               const void* sourceRect, const void* mask, const void* maskOrigin) {
    if (destination == nullptr)
        return DsplBitBlt(host, nullptr, bitmap, nullptr, mask, nullptr);
    // The 32-bit forms: destination, source rectangle (zeros for none) and mask origin (zeros for none).
    host::BYTE wideDestination[20] = {};
    std::memcpy(wideDestination, destination, 4);
    host::LONG wideSource[4] = {};
    host::LONG wideOrigin[2] = {};
    for (int i = 0; i < 4; ++i) {
        drvkeys::WriteAt<host::LONG>(
            wideDestination, 4 + 4 * i,
            drvkeys::ReadI16(static_cast<const host::BYTE*>(destination) + 4, 2 * i));
        if (sourceRect != nullptr)
            wideSource[i] = drvkeys::ReadI16(sourceRect, 2 * i);
    }
    for (int i = 0; i < 2 && maskOrigin != nullptr; ++i)
        wideOrigin[i] = drvkeys::ReadI16(maskOrigin, 2 * i);
    return DsplBitBlt(host, wideDestination, bitmap, wideSource, mask, wideOrigin);
}
