// DsplGlyph, DsplGlyph16 and DsplReleaseGlyph: one-bit glyph images drawn directly or through numbered
// slots the drawing module keeps.
#include "render/DsplEntries.h"

#include "render/drvkeys/LittleEndian.h"
#include "render/dspl/DrawingModule.h"
#include "render/dspl/Realize.h"

#include <cstdint>

namespace dspl {

namespace {

// Both glyph entries decode their record, 32-bit or 16-bit, into one Glyph and pass it to
// DrawGlyph, which sets the text colour and then takes one of two routes. Number 0 draws the image
// straight from the record; any other number names a slot, which is filled first if the host has
// not marked it stored, then drawn. DsplReleaseGlyph gives a slot up by the same numbering.
constexpr host::WORD kGlyphStored = 0x8000;

struct Glyph {
    host::WORD number; // 0 direct; else slot + 1, with kGlyphStored once the slot holds it
    host::DWORD byteCount;
    host::LONG width;
    host::LONG height;
    // Points into the caller's record, so it is good only for the duration of the call.
    const host::BYTE* rows;
};

// The row stride of a direct glyph of rows, byte count / height.
host::DWORD DirectGlyphStride(const Glyph& g) {
    return g.byteCount / static_cast<host::DWORD>(g.height);
}

// Whether a direct glyph's rows hold its width and its stride fits the descriptor's 16 bits: otherwise a
// drawing module would read past the glyph or draw other rows (a bitmap transfer refuses the same).
bool FitsDirectGlyph(const Glyph& g) {
    if (g.height <= 0)
        return true;
    const std::int64_t rowBytes = g.width > 0 ? (std::int64_t{g.width} + 7) / 8 : 0;
    return DirectGlyphStride(g) >= rowBytes && DirectGlyphStride(g) <= 0xFFFF;
}

// The width and height a stored glyph is sent with are 8-bit values: one that does not fit is refused
// rather than sent as its low 8 bits, which would store another glyph.
bool FitsStoredGlyph(const Glyph& g) {
    return g.width >= 0 && g.width <= 0xFF && g.height >= 0 && g.height <= 0xFF;
}

bool DrawGlyph(DsplState& state, host::LONG x, host::LONG y, const Glyph& g) {
    const bool stores = g.number != 0 && (g.number & kGlyphStored) == 0;
    if ((g.number == 0 && !FitsDirectGlyph(g)) || (stores && !FitsStoredGlyph(g)))
        return false;
    if (!RealizeTextColor(state))
        return false;
    const auto arg = [](auto value) { return static_cast<host::DWORD>(value); };
    if (g.number == 0) {
        // A glyph of no rows has no row stride and nothing to draw.
        if (g.height <= 0)
            return true;
        const BitmapDesc desc{g.rows, g.width, g.height, static_cast<host::WORD>(DirectGlyphStride(g)), 1, 0};
        return Draw<1702>(state, arg(reinterpret_cast<host::ULONG_PTR>(&desc)), arg(x), arg(y),
                          host::DWORD{0});
    }
    const host::LONG slot = (g.number & 0x7FFF) - 1;
    if (stores && !Draw<1704>(state, host::DWORD{0}, arg(g.width), arg(g.height), g.byteCount,
                              arg(reinterpret_cast<host::ULONG_PTR>(g.rows)), arg(slot)))
        return false;
    return Draw<1705>(state, arg(x), arg(y), arg(slot));
}

} // namespace

} // namespace dspl

host::LONG WINAPI DsplGlyph(DsplHost* host, const void* position, const void* glyph) {
    DsplState* state = dspl::StateOf(host);
    if (state == nullptr || position == nullptr || glyph == nullptr)
        return 0;
    const dspl::Glyph g{drvkeys::ReadU16(glyph, 0), drvkeys::ReadU32(glyph, 4), drvkeys::ReadI32(glyph, 8),
                        drvkeys::ReadI32(glyph, 12), static_cast<const host::BYTE*>(glyph) + 16};
    return dspl::DrawGlyph(*state, drvkeys::ReadI32(position, 8), drvkeys::ReadI32(position, 12), g) ? 1 : 0;
}

host::LONG WINAPI DsplGlyph16(DsplHost* host, const void* position, const void* glyph) {
    DsplState* state = dspl::StateOf(host);
    if (state == nullptr || position == nullptr || glyph == nullptr)
        return 0;
    // The 16-bit record packs the same fields into 8 bytes before the rows; signed reads keep
    // negative positions negative.
    const dspl::Glyph g{drvkeys::ReadU16(glyph, 0), drvkeys::ReadU16(glyph, 2), drvkeys::ReadI16(glyph, 4),
                        drvkeys::ReadI16(glyph, 6), static_cast<const host::BYTE*>(glyph) + 8};
    return dspl::DrawGlyph(*state, drvkeys::ReadI16(position, 4), drvkeys::ReadI16(position, 6), g) ? 1 : 0;
}

host::LONG WINAPI DsplReleaseGlyph(DsplHost* host, host::DWORD glyphNumber) {
    DsplState* state = dspl::StateOf(host);
    if (state == nullptr)
        return 0;
    const host::DWORD slot = (glyphNumber - 1) & 0xFFFF;
    return dspl::Draw<1706>(*state, slot) ? 1 : 0;
}
