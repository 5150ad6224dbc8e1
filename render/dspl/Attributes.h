// The attribute state of the block at page start, page end and origin moves.
#pragma once

#include "render/DsplState.h"

namespace dspl {

inline constexpr host::SHORT kRop3PatternCopy = 0xF0;
inline constexpr host::WORD kDefaultMix = 0x0D0D;

// Pen style 0, width 1, miter limit 10, colours 0 and 0xFFFFFF, no user dashes; brush style 0, hatch 0,
// colours 0 and 0xFFFFFF, no pattern. Releases the pen's allocated dash block and the pattern copy.
void ResetPenAndBrush(DsplState& state);

// Releases the pen's allocated dash block and the brush's pattern copy (both GlobalAlloc blocks).
void ReleasePenAndBrushBlocks(DsplState& state);

// Sets every attribute cache to -1, so that the next value of each is sent.
void InvalidateAttributeCaches(DsplState& state);

// Restores every clip saved with drawing function 1600, stopping at the first failure; the saved count
// is left at what could not be restored.
void RestoreSavedClips(DsplState& state);

} // namespace dspl
