// Sending the pen, brush, glyph colour and mix to the drawing module, each value only when it changed.
#include "render/dspl/Realize.h"

#include "host/base/GlobalMemory.h"
#include "render/drvkeys/LittleEndian.h"
#include "render/dspl/Attributes.h"
#include "render/dspl/DrawingModule.h"
#include "render/dspl/PatternLevels.h"

#include <array>
#include <cstring>
#include <memory>
#include <vector>

namespace dspl {

namespace {

// Brings the drawing module's attributes in line with the pen, brush, glyph colour and mix held in
// DsplState, and paints the built path with them. PaintPath drives the work: it fills first, then
// strokes the gaps of a dashed pen in the second colour where needed, then strokes the line
// itself. Pen, brush and glyphs share one foreground colour and one brush in the module, so
// realising one can displace another and each must be realised just before its use. A cache is
// updated only after its Draw call succeeds, so a failed value is sent again next time.
constexpr std::array<host::BYTE, 16> kRop2ToRop3 = {0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                                                    0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF};

// Pairs GlobalFree with GlobalAlloc, for blocks from AllocateBlock and for those
// ConvertPatternToLevels hands over.
struct GlobalBlockFree {
    void operator()(void* block) const { host::GlobalFree(block); }
};
using GlobalBlock = std::unique_ptr<host::BYTE, GlobalBlockFree>;

GlobalBlock AllocateBlock(std::size_t bytes) {
    return GlobalBlock(static_cast<host::BYTE*>(host::GlobalAlloc(host::GMEM_FIXED, bytes)));
}

// A palette entry (blue, green, red, fourth byte) as a colour value: blue << 16 | green << 8 | red.
host::DWORD PaletteColour(const host::BYTE* pattern, int index) {
    const host::BYTE* entry = pattern + kPatternHeaderSize + 4 * index;
    return static_cast<host::DWORD>(entry[0]) << 16 | static_cast<host::DWORD>(entry[1]) << 8 | entry[2];
}

bool SendDashes(DsplState& state, const host::LONG* entries, host::DWORD count, bool invert) {
    if (count > 0 && invert) {
        // Zero-length ends turn every dash into a gap and every gap into a dash.
        std::vector<host::LONG> inverted(count + 2, 0);
        // Entries {6, 2} become {0, 6, 2, 0}: an empty dash, a gap of 6, a dash of 2 and an empty
        // gap.
        std::memcpy(inverted.data() + 1, entries, count * sizeof(host::LONG));
        if (!Draw<1401>(state, Arg(inverted.data()), count + 2, host::DWORD{0}))
            return false;
        // 7 marks the dashes as not reusable: RealizePen resends for style 7 in any case, and
        // every other style differs from it.
        state.dashCache = 7;
        return true;
    }
    return Draw<1401>(state, Arg(count > 0 ? entries : nullptr), count, host::DWORD{0});
}

// Applies the thin-line rule before a stroke: one-pixel lines copied or inverted are drawn two wide.
bool WidenThinLine(DsplState& state) {
    // The decision rests on the width and ROP caches, so RealizePen and SendRop must run first.
    // 0x0F is the inverted pattern.
    if (state.widening == 0 || state.widthCache != 0 ||
        (state.ropCache != kRop3PatternCopy && state.ropCache != 0x0F))
        return true;
    if (!Draw<1400>(state, host::DWORD{2}))
        return false;
    // Recording 2 makes the next one-pixel pen, whose width is sent as 0, differ from the cache
    // and be sent afresh.
    state.widthCache = 2;
    return true;
}

// PaintPath passes this to RealizeBrush as `opaque`, so the background colour is sent only when
// both mixes use the same operation.
bool BothRopsEqual(const DsplState& state) {
    return state.foregroundRop3 == state.backgroundRop3;
}

} // namespace

host::SHORT Rop2ToRop3(host::BYTE rop2) {
    if (rop2 < 1 || rop2 > 16)
        return kRop3PatternCopy;
    // Operations count from 1 and the table from 0: operation 13 reads index 12, 0xF0, which
    // copies the pattern.
    return kRop2ToRop3[rop2 - 1];
}

bool SendSolidBrush(DsplState& state) {
    if (state.brushCache == 0)
        return true;
    if (!Draw<1406>(state, host::DWORD{0}, host::DWORD{1}))
        return false;
    state.brushCache = 0;
    // The solid brush went out as opaque, so a later solid fill that is not opaque finds a
    // different flag and sends its own.
    state.opaqueCache = 1;
    return true;
}

bool SendForeground(DsplState& state, host::DWORD colour, host::DWORD cacheValue) {
    if (state.foregroundCache == cacheValue)
        return true;
    if (!Draw<1405>(state, colour & 0xFF, host::DWORD{0}))
        return false;
    state.foregroundCache = cacheValue;
    return true;
}

bool SendRop(DsplState& state, host::SHORT rop3) {
    if (state.ropCache == rop3)
        return true;
    // Going through the unsigned 16-bit type keeps a negative value from being sign-extended to 32
    // bits.
    if (!Draw<1409>(state, static_cast<host::DWORD>(static_cast<host::WORD>(rop3))))
        return false;
    state.ropCache = rop3;
    return true;
}

host::LONG RealizePen(DsplState& state, bool useSecondColour) {
    host::SHORT style = PenStyle(state);
    // Style 7 takes its entries from the pen, and they can change while the number stays 7, so it
    // is sent each time. The second-colour pass needs inverted dashes, which the cached style
    // cannot vouch for.
    if (style == 7 || style != state.dashCache || useSecondColour) {
        std::array<host::LONG, 6> generated{};
        const host::LONG* entries = nullptr;
        host::DWORD count = 0;
        if (style >= 1 && style <= 4) {
            DsplPatternRequest request{state.jobValueHigh,
                                       state.jobValueLow,
                                       state.xResolution,
                                       state.yResolution,
                                       state.pen.width,
                                       2,
                                       static_cast<host::DWORD>(style),
                                       generated.data(),
                                       state.dashFlags & 1};
            count = state.patternGenerator(&request);
            // More entries than the array holds count as none, and the line is then sent without
            // dashes.
            count = count > generated.size() ? 0 : count;
            entries = generated.data();
        } else if (style == kPenNull) {
            return kPenNull;
        } else if (style == 7) {
            entries = state.pen.dashEntries;
            count = entries == nullptr ? 0 : state.pen.dashCount;
        } else if (style == 8) {
            generated = {1, 1};
            entries = generated.data();
            count = 2;
        } else if (style > 8) {
            // The return value becomes 0 too, so the caller sees the style that was sent.
            style = 0;
        }
        const bool invert = count > 0 && ((state.pen.style & 0x80) != 0 || useSecondColour);
        if (!SendDashes(state, entries, count, invert))
            return -1;
        // After an inverted send the 7 left by SendDashes must stay. Storing the style here would
        // let the next ordinary pass skip its send and draw with the dashes and gaps swapped.
        if (!invert)
            state.dashCache = style;
    }
    // A hatch or pattern left from a fill would otherwise still be the module's brush during the
    // stroke.
    if (!SendSolidBrush(state))
        return -1;
    // Width 1 is sent as 0, the value WidenThinLine looks for; 2 and above go out unchanged.
    const host::LONG width = state.pen.width == 1 ? 0 : state.pen.width;
    if (width != state.widthCache) {
        if (!Draw<1400>(state, static_cast<host::DWORD>(width)))
            return -1;
        state.widthCache = width;
    }
    const host::WORD capBits = state.pen.style & 0x0F00;
    // Cap bits 0 give 1, 0x100 gives 2, and any other value, such as 0x200, gives 0.
    const host::SHORT cap = capBits == 0 ? 1 : capBits == 0x100 ? 2 : 0;
    if (cap != state.capCache) {
        if (!Draw<1402>(state, static_cast<host::DWORD>(cap)))
            return -1;
        state.capCache = cap;
    }
    const host::WORD joinBits = state.pen.style & 0xF000;
    const host::SHORT join = joinBits == 0 ? 0 : joinBits == 0x1000 ? 1 : 2;
    if (join != state.joinCache) {
        if (!Draw<1403>(state, static_cast<host::DWORD>(join)))
            return -1;
        state.joinCache = join;
    }
    // The limit matters only for join 2. A limit of 0 sends nothing and leaves the earlier one in
    // force.
    if (join == 2 && state.pen.miterLimit != 0 && state.pen.miterLimit != state.miterCache) {
        if (!Draw<1404>(state, static_cast<host::DWORD>(static_cast<host::LONG>(state.pen.miterLimit))))
            return -1;
        state.miterCache = state.pen.miterLimit;
    }
    const host::DWORD colour = useSecondColour ? state.pen.secondColour : state.pen.colour;
    // Only the low byte reaches the module, so the cache stores it repeated as a grey: 0x123440 is
    // kept as 0x404040. A later brush of colour 0x404040 then needs no send.
    if (!SendForeground(state, colour, (colour & 0xFF) * 0x010101))
        return -1;
    return style;
}

host::LONG RealizeBrush(DsplState& state, bool opaque) {
    const host::BYTE style = state.brush.style;
    const host::DWORD opaqueFlag = opaque ? 1 : 0;
    host::DWORD foreground = state.brush.colour;
    host::DWORD background = state.brush.background;
    host::LONG result = state.brushCache;
    // Style 3 is never taken from the cache, which records the style but nothing of the pattern's
    // contents. A hatch must match in its number as well.
    const bool cached = state.brushCache == style && style != 3 && state.opaqueCache == opaqueFlag &&
                        (style != 2 || state.hatchCache == state.brush.hatch);
    const host::BYTE* pattern = state.brush.pattern;
    if (style == 3 && pattern != nullptr && drvkeys::ReadU16(pattern, 0) == kPatternOneBit) {
        // The two palette entries replace the brush's own colours: entry 1 is the foreground and
        // entry 0 the background.
        foreground = PaletteColour(pattern, 1);
        background = PaletteColour(pattern, 0);
    }
    if (!cached) {
        GlobalBlock rows;
        BitmapDesc desc{};
        bool sendDesc = false;
        host::DWORD sentOpaque = opaqueFlag;
        // Whatever sets no other result goes out as solid with a null description: style 0, a
        // hatch number of 6 or more, a missing pattern, or a failed allocation for hatch or
        // one-bit rows.
        result = 0;
        if (style == 1) {
            sentOpaque = 0;
            result = 1;
        } else if (style == 2 && state.brush.hatch < 6) {
            DsplPatternRequest request{state.jobValueHigh, state.jobValueLow, state.xResolution,
                                       state.yResolution,  state.pen.width,   1,
                                       state.brush.hatch,  nullptr,           state.dashFlags & 1};
            // The first call has no buffer and only returns the size, width in the high half:
            // 0x00200010 means 32 by 16. The second call, with the buffer set, fills in the rows.
            const host::DWORD size = state.patternGenerator(&request);
            desc.width = static_cast<host::LONG>(size >> 16);
            desc.height = static_cast<host::LONG>(size & 0xFFFF);
            rows =
                AllocateBlock(static_cast<std::size_t>(desc.width) * static_cast<std::size_t>(desc.height));
            if (rows) {
                request.buffer = rows.get();
                state.patternGenerator(&request);
                desc.rows = rows.get();
                desc.stride = static_cast<host::WORD>((desc.width + 7) / 8);
                desc.bitsPerPixel = 1;
                sendDesc = true;
                result = 2;
            }
        } else if (style == 3 && pattern != nullptr) {
            const PatternHeader header = ReadPatternHeader(pattern);
            if (header.kind == kPatternOneBit) {
                const std::size_t rowBytes = (static_cast<std::size_t>(header.width) + 7) / 8;
                rows = AllocateBlock(rowBytes * static_cast<std::size_t>(header.height));
                if (rows) {
                    // Rows are packed without the source's padding: at width 12 each takes 2
                    // bytes, whatever the stride was.
                    for (host::LONG y = 0; y < header.height; ++y)
                        std::memcpy(rows.get() + rowBytes * y, PatternRow(pattern, header, y), rowBytes);
                    desc = {rows.get(), header.width, header.height, static_cast<host::WORD>(rowBytes), 1, 0};
                    sentOpaque = 1;
                    sendDesc = true;
                    result = 3;
                }
            } else {
                rows = GlobalBlock(ConvertPatternToLevels(
                    pattern, header, PaletteEntries(header, host::GlobalSize(state.brush.pattern))));
                // Here a failure ends the call before anything is sent, so the caches still
                // describe the module's brush.
                if (!rows)
                    return -1;
                desc = {rows.get(), header.width, header.height, static_cast<host::WORD>(header.width), 255,
                        0};
                sendDesc = true;
                result = 3;
            }
        }
        // The description points into `rows`, which is freed at the end of this block, after the
        // call has returned.
        if (!Draw<1406>(state, Arg(sendDesc ? &desc : nullptr), sentOpaque))
            return -1;
        state.hatchCache = state.brush.hatch;
        state.brushCache = static_cast<host::SHORT>(result);
        // The requested flag is kept, not `sentOpaque`, because the test at the top compares
        // against the request.
        state.opaqueCache = opaqueFlag;
    }
    if (state.foregroundCache != foreground) {
        if (!Draw<1405>(state, foreground & 0xFF, host::DWORD{0}))
            return -1;
        state.foregroundCache = foreground;
    }
    if (opaque && state.backgroundCache != background) {
        if (!Draw<1405>(state, background & 0xFF, host::DWORD{1}))
            return -1;
        state.backgroundCache = background;
    }
    return result;
}

bool PaintPath(DsplState& state, host::BYTE flags, host::DWORD fillMode) {
    const bool stroke = (flags & 0x04) != 0;
    const bool brushVariant = (flags & 0x20) != 0;
    if ((flags & 0x08) != 0) {
        const host::LONG brush = RealizeBrush(state, BothRopsEqual(state));
        if (brush < 0)
            return false;
        if (brush != kBrushNull) {
            // 1602 comes before painting that a pen stroke is still to follow, here and in the
            // second-colour pass. The final stroke goes without it.
            if (stroke && PenStyle(state) != kPenNull && !Draw<1602>(state))
                return false;
            if (!SendRop(state, state.foregroundRop3) || !Draw<1301>(state, fillMode))
                return false;
        }
    }
    // Without a visible pen stroke, only the brush variant goes on to the final stroke.
    if (!stroke || PenStyle(state) == kPenNull) {
        if (!brushVariant)
            return true;
    } else if (!brushVariant && state.backgroundRop3 != 0xAA) {
        // 0xAA leaves the destination as it is, so such a background mix needs no gap pass. Nor do
        // styles 0, 6, 7 and 8.
        const host::SHORT style = PenStyle(state);
        if (style != 0 && style != 6 && style != 7 && style != 8) {
            if (RealizePen(state, true) < 0 || !SendRop(state, state.backgroundRop3) || !Draw<1602>(state) ||
                !WidenThinLine(state) || !Draw<1300>(state))
                return false;
        }
    }
    // After a gap pass this also restores the ordinary dashes and the pen's first colour.
    if (RealizePen(state, false) < 0)
        return false;
    // The brush has to follow the pen: RealizePen sends a solid brush and the pen colour, which
    // would otherwise replace it.
    if (brushVariant && RealizeBrush(state, BothRopsEqual(state)) < 0)
        return false;
    return SendRop(state, state.foregroundRop3) && WidenThinLine(state) && Draw<1300>(state);
}

bool RealizeTextColor(DsplState& state) {
    return SendSolidBrush(state) && SendForeground(state, state.glyphColour);
}

} // namespace dspl
