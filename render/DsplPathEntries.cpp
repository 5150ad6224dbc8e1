// The path brackets, the clip rectangle and the rectangle fills of the function table.
#include "render/DsplEntries.h"

#include "render/drvkeys/LittleEndian.h"
#include "render/dspl/Attributes.h"
#include "render/dspl/DrawingModule.h"
#include "render/dspl/Realize.h"
#include "render/dspl/RecordLayout.h"

#include <algorithm>

namespace dspl {

namespace {

// Plays path brackets, clips and rectangle fills as numbered Draw calls and keeps DsplState in
// step with what was sent. The exported functions resolve the host to its state and turn the inner
// function's bool into 1 or 0. While pathDepth is above 0, records played in between add to the
// open path; EndPath then paints it or takes it as the clip. clipKind, runCounter and
// lastRecordType are shared with record playback, so clip and path changes reset them to keep a
// later record from joining a stale figure.
host::BYTE FlagsOf(const void* record) {
    return static_cast<const host::BYTE*>(record)[1];
}

// After a clip or path reset every attribute is sent again and no figure continues.
void ResetPlayback(DsplState& state) {
    InvalidateAttributeCaches(state);
    // SetClip skips a repeated rectangle only while clipKind is 1, so 3 makes the next rectangle
    // go out even if it equals clipRect.
    state.clipKind = 3;
    state.runCounter = 0;
    state.spanGroup = 0;
    std::fill(std::begin(state.lastPoint), std::end(state.lastPoint), -1);
    state.lastRecordType = 0;
}

bool BeginPath(DsplState& state, host::BYTE flags) {
    if ((flags & kRecordResetFirst) != 0) {
        RestoreSavedClips(state);
        ResetPlayback(state);
    }
    // Only the outermost bracket issues 1200; a nested one just raises the depth and adds to the
    // same path.
    if (state.pathDepth == 0 && !Draw<1200>(state))
        return false;
    ++state.pathDepth;
    return true;
}

bool EndPath(DsplState& state, host::BYTE flags) {
    // Bit 0 is inverted: flags 0x01 gives mode 0, flags 0x00 gives mode 1.
    const host::DWORD mode = 1 - (flags & 1);
    bool done = false;
    if ((flags & (kRecordStroke | kRecordFill | kRecordBrushVariant)) == 0) {
        done = Draw<1500>(state, mode) && Draw<1600>(state);
        if (done) {
            // Counted only after both calls succeed, because SetClip does nothing for a record
            // without bit 0 while this count is 0.
            ++state.savedClips;
            state.clipKind = 2;
        }
    } else {
        done = PaintPath(state, flags, mode);
    }
    // One EndPath ends brackets of whatever depth, on failure too, so the next record opens a path
    // of its own.
    state.pathDepth = 0;
    state.runCounter = 0;
    return done;
}

bool SetClip(DsplState& state, const void* record) {
    const host::BYTE flags = FlagsOf(record);
    if ((flags & 0x01) == 0) {
        if (state.savedClips == 0)
            return true;
        if (!Draw<1601>(state) || !Draw<1600>(state))
            return false;
        ResetPlayback(state);
        return true;
    }
    host::LONG r[4];
    for (int i = 0; i < 4; ++i) {
        // Wide records hold 32-bit values at bytes 4, 8, 12 and 16; narrow ones hold signed 16-bit
        // values at 4, 6, 8 and 10.
        r[i] = (flags & kRecordWide) != 0 ? drvkeys::ReadI32(record, 4 + 4 * i)
                                          : static_cast<host::LONG>(drvkeys::ReadI16(record, 4 + 2 * i));
    }
    // Four zeros leave the clip as it is. {5, 5, 5, 5} passes this test and is sent as an empty
    // clip further down.
    if ((r[0] | r[1] | r[2] | r[3]) == 0)
        return true;
    // The kind is tested as well, because clipRect keeps its old rectangle after EndPath has made
    // a path the clip.
    if (state.clipKind == 1 && std::equal(r, r + 4, state.clipRect))
        return true;
    if (!Draw<1200>(state))
        return false;
    const host::LONG w = Difference(r[2], r[0]);
    const host::LONG h = Difference(r[3], r[1]);
    if (w == 0 || h == 0) {
        // An empty clip: a figure of one point.
        const host::LONG point[2] = {r[0], r[1]};
        if (!Draw<1201>(state, Arg(r[0]), Arg(r[1])) || !Draw<1202>(state, Arg(point), host::DWORD{1}) ||
            !Draw<1205>(state))
            return false;
    } else if (!Draw<1206>(state, Arg(r[0]), Arg(r[1]), Arg(w), Arg(h))) {
        return false;
    }
    state.lastRecordType = 0;
    if (!Draw<1500>(state, host::DWORD{0}))
        return false;
    // Stored last: after a failed call the shortcut above would otherwise skip a rectangle that
    // was not set.
    state.clipKind = 1;
    std::copy(r, r + 4, state.clipRect);
    return true;
}

bool FillRect(DsplState& state, const host::LONG r[4], host::DWORD colour) {
    host::LONG w = Difference(r[2], r[0]);
    host::LONG h = Difference(r[3], r[1]);
    if (w == 0 || h == 0)
        return true;
    if (!SendSolidBrush(state) || !SendForeground(state, colour))
        return false;
    // {10, 20, 11, 60} is 1 by 40 and goes out as 2 by 40.
    if (state.widening != 0) {
        w = w == 1 ? 2 : w;
        h = h == 1 ? 2 : h;
    }
    if (!Draw<1200>(state))
        return false;
    state.pathDepth = 0;
    if (!Draw<1206>(state, Arg(r[0]), Arg(r[1]), Arg(w), Arg(h)) || !SendRop(state, kRop3PatternCopy) ||
        !Draw<1301>(state, host::DWORD{0}))
        return false;
    state.lastRecordType = 0;
    return true;
}

} // namespace

} // namespace dspl

host::LONG WINAPI DsplBeginPath(DsplHost* host, const void* flags) {
    DsplState* state = dspl::StateOf(host);
    if (state == nullptr || flags == nullptr)
        return 0;
    return dspl::BeginPath(*state, dspl::FlagsOf(flags)) ? 1 : 0;
}

host::LONG WINAPI DsplEndPath(DsplHost* host, const void* flags) {
    DsplState* state = dspl::StateOf(host);
    if (state == nullptr || flags == nullptr)
        return 0;
    return dspl::EndPath(*state, dspl::FlagsOf(flags)) ? 1 : 0;
}

host::LONG WINAPI DsplSetClip(DsplHost* host, const void* clip) {
    DsplState* state = dspl::StateOf(host);
    if (state == nullptr || clip == nullptr)
        return 0;
    return dspl::SetClip(*state, clip) ? 1 : 0;
}

host::LONG WINAPI DsplFillRect(DsplHost* host, host::DWORD, host::DWORD, const void* rect, host::DWORD) {
    if (rect == nullptr)
        return 1; // before the host is looked at, even a null one
    DsplState* state = dspl::StateOf(host);
    if (state == nullptr)
        return 0;
    const host::LONG r[4] = {drvkeys::ReadI32(rect, 0), drvkeys::ReadI32(rect, 4), drvkeys::ReadI32(rect, 8),
                             drvkeys::ReadI32(rect, 12)};
    return dspl::FillRect(*state, r, drvkeys::ReadU32(rect, 16)) ? 1 : 0;
}

host::LONG WINAPI DsplFillRect16(DsplHost* host, host::DWORD a, host::DWORD b, const void* rect,
                                 host::DWORD c) {
    if (rect == nullptr)
        return DsplFillRect(host, a, b, nullptr, c);
    host::BYTE wide[20];
    for (int i = 0; i < 4; ++i)
        drvkeys::WriteAt<host::LONG>(wide, 4 * i, drvkeys::ReadI16(rect, 2 * i));
    // The narrow form is 12 bytes, with the colour at 8; the wide form built here is 20 bytes,
    // with the colour at 16. Coordinates are sign-extended, so -1 stays -1.
    drvkeys::WriteAt<host::DWORD>(wide, 16, drvkeys::ReadU32(rect, 8));
    return DsplFillRect(host, a, b, wide, c);
}
