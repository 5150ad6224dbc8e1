// DsplMoveOrigin: moves the drawing module's origin to the next band.
#include "render/DsplEntries.h"

#include "render/dspl/Attributes.h"
#include "render/dspl/DrawingModule.h"
#include "render/dspl/RecordLayout.h"

#include <algorithm>

namespace dspl {

namespace {

// Moves the drawing origin for a new band: clips and cached attributes are dropped, the module is
// shifted, then raster operations, pen and brush return to defaults. The module receives only the
// difference from originX and originY, which StartPage zeroes.
bool MoveOrigin(DsplState& state, host::LONG x, host::LONG y) {
    RestoreSavedClips(state);
    state.savedClips = 0;
    state.pathDepth = 0;
    state.runCounter = 0;
    state.spanGroup = 0;
    state.clipKind = -1;
    std::fill(std::begin(state.clipRect), std::end(state.clipRect), -1);
    InvalidateAttributeCaches(state);
    std::fill(std::begin(state.lastPoint), std::end(state.lastPoint), -1);
    state.lastRecordType = 0;

    const host::LONG* m = state.transform;
    // 32-bit arithmetic, wrapping as the driver core's own.
    const host::LONG dx = Wrap(std::int64_t{m[0]} * x + std::int64_t{m[2]} * y - state.originX);
    // With m = {1, 0, 0, 1}, originY 64 and y = 128, dy is 128 - 64 = 64, and originY then becomes
    // 128.
    const host::LONG dy = Wrap(std::int64_t{m[1]} * x + std::int64_t{m[3]} * y - state.originY);
    if (!Draw<1412>(state, dx, dy))
        return false;
    // Updated only after call 1412 succeeds, so a failed move leaves the recorded origin
    // unchanged.
    state.originX = Wrap(std::int64_t{state.originX} + dx);
    state.originY = Wrap(std::int64_t{state.originY} + dy);
    state.foregroundRop3 = kRop3PatternCopy;
    state.backgroundRop3 = kRop3PatternCopy;
    state.mix = kDefaultMix;
    ResetPenAndBrush(state);
    state.glyphColour = 0;
    return true;
}

} // namespace

} // namespace dspl

host::LONG WINAPI DsplMoveOrigin(DsplHost* host, const host::LONG* point) {
    DsplState* state = dspl::StateOf(host);
    if (state == nullptr || point == nullptr)
        return 0;
    return dspl::MoveOrigin(*state, point[0], point[1]) ? 1 : 0;
}
