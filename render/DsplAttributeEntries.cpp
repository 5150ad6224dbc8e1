// The attribute entries of the function table: they only record the host's pen, brush, glyph colour
// and mix; the values are sent when a path, bitmap or glyph is drawn.
#include "render/DsplEntries.h"

#include "host/base/GlobalMemory.h"
#include "render/drvkeys/LittleEndian.h"
#include "render/dspl/Attributes.h"
#include "render/dspl/PatternLevels.h"
#include "render/dspl/Realize.h"
#include "render/dspl/RecordLayout.h"

#include <cstdint>
#include <cstring>
#include <iterator>

namespace dspl {

namespace {

// Decodes the host's attribute records, read at fixed little-endian byte offsets, into the
// DsplState found through the host record. The pen and brush entries pass their record to SetPen
// and SetBrush, which also manage heap blocks that outlive the call; text colour and mix are
// decoded in place. Each entry returns 0 for a null state or record. A later call replaces what an
// earlier one stored.
constexpr host::WORD kPenUserDashes = 7;
constexpr host::WORD kDashesInPixels = 0x70;

// The plain fields are stored before the dashes are looked at, so a failure over the dashes still
// leaves the new style, widths and colours in place.
bool SetPen(DsplState& state, const host::BYTE* record) {
    DsplPen& pen = state.pen;
    pen.style = drvkeys::ReadU16(record, 2);
    pen.miterLimit = drvkeys::ReadI16(record, 4);
    pen.width = drvkeys::ReadU16(record, 6);
    pen.colour = drvkeys::ReadU32(record, 8);
    pen.secondColour = drvkeys::ReadU32(record, 12);
    // The low four bits select the line style: 0x17 gives 7 and goes on. Other styles return with
    // the dash fields and block of an earlier pen untouched.
    if ((pen.style & 0x0F) != kPenUserDashes)
        return true;
    const host::DWORD count = drvkeys::ReadU32(record, 16);
    // A count whose entries do not fit in the address space (2^30 and more in a 32-bit module) cannot
    // be held: refused like an allocation that fails.
    if (count > SIZE_MAX / sizeof(host::LONG)) {
        if (pen.allocatedDashes != nullptr)
            host::GlobalFree(pen.allocatedDashes);
        pen.allocatedDashes = nullptr;
        pen.dashCount = 0;
        pen.dashEntries = nullptr;
        return false;
    }
    host::LONG* entries = pen.inlineDashes;
    if (count > std::size(pen.inlineDashes)) {
        // A block from an earlier pen is kept when it is large enough, which saves a free and an
        // allocation per pen change.
        const bool reusable = pen.allocatedDashes != nullptr &&
                              host::GlobalSize(pen.allocatedDashes) >= count * sizeof(host::LONG);
        if (!reusable) {
            if (pen.allocatedDashes != nullptr)
                host::GlobalFree(pen.allocatedDashes);
            pen.allocatedDashes = static_cast<host::LONG*>(
                host::GlobalAlloc(host::GMEM_FIXED, static_cast<host::SIZE_T>(count) * sizeof(host::LONG)));
        }
        entries = pen.allocatedDashes;
    } else if (pen.allocatedDashes != nullptr) {
        // A count that fits inline gives up the heap block, so a long dash list does not linger.
        host::GlobalFree(pen.allocatedDashes);
        pen.allocatedDashes = nullptr;
    }
    // Reached when the allocation failed. The old block is already freed, so dashEntries must not
    // keep pointing at it.
    if (entries == nullptr) {
        pen.dashCount = 0;
        pen.dashEntries = nullptr;
        return false;
    }
    const bool inPixels = (pen.style & kDashesInPixels) != 0;
    // Integer division: at 600 the scale is 8, so an entry of 3 is stored as 24.
    const host::LONG scale = state.xResolution / 72;
    for (host::DWORD i = 0; i < count; ++i) {
        const host::LONG entry = drvkeys::ReadI32(record, 20 + 4 * i);
        // The product is formed in 64 bits, so the multiplication cannot overflow a signed LONG.
        entries[i] = inPixels ? entry : Wrap(std::int64_t{entry} * scale);
    }
    pen.dashCount = count;
    pen.dashEntries = entries;
    return true;
}

bool SetBrush(DsplState& state, const host::BYTE* record) {
    DsplBrush& brush = state.brush;
    brush.style = record[2];
    brush.hatch = record[3];
    brush.colour = drvkeys::ReadU32(record, 4);
    brush.background = drvkeys::ReadU32(record, 8);
    // The old pattern goes before the style is tested, so a brush without a pattern ends with a
    // null pointer.
    if (brush.pattern != nullptr) {
        host::GlobalFree(brush.pattern);
        brush.pattern = nullptr;
    }
    if (brush.style != 3)
        return true;
    const host::DWORD size = drvkeys::ReadU32(record, 12);
    // A pattern whose header claims rows or a palette beyond its bytes is not kept: the brush then
    // draws as no pattern.
    if (size < kPatternHeaderSize || !PatternFits(ReadPatternHeader(record + 16), size))
        return true;
    brush.pattern = static_cast<host::BYTE*>(host::GlobalAlloc(host::GMEM_FIXED, size));
    // Unlike a pattern that does not fit, a failed allocation is reported to the host; the style
    // stays 3 with no pattern.
    if (brush.pattern == nullptr)
        return false;
    std::memcpy(brush.pattern, record + 16, size);
    return true;
}

} // namespace

} // namespace dspl

host::LONG WINAPI DsplSetPen(DsplHost* host, const void* pen) {
    DsplState* state = dspl::StateOf(host);
    if (state == nullptr || pen == nullptr)
        return 0;
    return dspl::SetPen(*state, static_cast<const host::BYTE*>(pen)) ? 1 : 0;
}

host::LONG WINAPI DsplSetBrush(DsplHost* host, const void* brush) {
    DsplState* state = dspl::StateOf(host);
    if (state == nullptr || brush == nullptr)
        return 0;
    return dspl::SetBrush(*state, static_cast<const host::BYTE*>(brush)) ? 1 : 0;
}

host::LONG WINAPI DsplSetTextColor(DsplHost* host, const void* colour) {
    DsplState* state = dspl::StateOf(host);
    if (state == nullptr || colour == nullptr)
        return 0;
    const auto* bytes = static_cast<const host::BYTE*>(colour);
    // Byte 0 is skipped: bytes 1 to 3 of 11 22 33 (hex) give 0x332211.
    state->glyphColour =
        bytes[1] | static_cast<host::DWORD>(bytes[2]) << 8 | static_cast<host::DWORD>(bytes[3]) << 16;
    return 1;
}

host::LONG WINAPI DsplSetMix(DsplHost* host, const void* mix) {
    DsplState* state = dspl::StateOf(host);
    if (state == nullptr || mix == nullptr)
        return 0;
    state->mix = drvkeys::ReadU16(mix, 2);
    // The low byte is the foreground mix, the high byte the background: 0x0B0D splits into 0x0D
    // and 0x0B.
    state->foregroundRop3 = dspl::Rop2ToRop3(static_cast<host::BYTE>(state->mix & 0xFF));
    state->backgroundRop3 = dspl::Rop2ToRop3(static_cast<host::BYTE>(state->mix >> 8));
    return 1;
}
