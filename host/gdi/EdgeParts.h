// What DrawEdge paints, as solid parts (private to host/gdi): host's drawing and the recording DC paint
// the same ones.
#pragma once

#include "host/gdi/GdiTypes.h"

#include <vector>

namespace host {

struct EdgePart {
    RECT rect;  // logical coordinates
    int colour; // a system colour index
};

// The parts of the edge inside `rect` in painting order (each ring's top-left lines, then its bottom-
// right ones over them, outer ring first; BF_MIDDLE last); `rect` becomes the rectangle inside the edge.
std::vector<EdgePart> EdgeParts(RECT& rect, UINT edge, UINT flags);

} // namespace host
