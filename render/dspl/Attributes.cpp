// Resetting the block's pen, brush and clip state at page start, page end and origin moves.
#include "render/dspl/Attributes.h"

#include "host/base/GlobalMemory.h"
#include "render/dspl/DrawingModule.h"

namespace dspl {

// Each pointer is cleared once its block is freed, so a second call does nothing. That matters
// because both ResetPenAndBrush and FreeDocument come through here.
void ReleasePenAndBrushBlocks(DsplState& state) {
    if (state.pen.allocatedDashes != nullptr) {
        host::GlobalFree(state.pen.allocatedDashes);
        state.pen.allocatedDashes = nullptr;
    }
    if (state.brush.pattern != nullptr) {
        host::GlobalFree(state.brush.pattern);
        state.brush.pattern = nullptr;
    }
}

void ResetPenAndBrush(DsplState& state) {
    ReleasePenAndBrushBlocks(state);
    state.pen.style = 0;
    state.pen.width = 1;
    state.pen.miterLimit = 10;
    state.pen.colour = 0;
    state.pen.secondColour = 0xFFFFFF;
    state.pen.dashCount = 0;
    state.pen.dashEntries = nullptr;
    state.brush.style = 0;
    state.brush.hatch = 0;
    state.brush.colour = 0;
    state.brush.background = 0xFFFFFF;
}

// Colours such as 0xFFFFFF leave the top byte 0, so 0xFFFFFFFF cannot be mistaken for one of them.
void InvalidateAttributeCaches(DsplState& state) {
    state.foregroundCache = 0xFFFFFFFF;
    state.backgroundCache = 0xFFFFFFFF;
    state.widthCache = -1;
    state.dashCache = -1;
    state.capCache = -1;
    state.joinCache = -1;
    state.miterCache = -1;
    state.brushCache = -1;
    state.hatchCache = -1;
    state.opaqueCache = 0xFFFFFFFF;
    state.ropCache = -1;
}

void RestoreSavedClips(DsplState& state) {
    // The count drops only after a successful call, so it keeps matching the clips still saved:
    // with 3 saved and the second call failing, 2 remain. Returning on failure also keeps a
    // lasting error from looping forever.
    while (state.savedClips > 0) {
        if (!Draw<1601>(state))
            return;
        --state.savedClips;
    }
}

} // namespace dspl
