// The rings of a 3-D edge: which system colours go on which sides.
#include "host/gdi/EdgeParts.h"

#include "host/gdi/DeviceContext.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"

namespace host {

std::vector<EdgePart> EdgeParts(RECT& r, UINT edge, UINT flags) {
    // Colours of the top-left and bottom-right lines of each of the two rings, outer first.
    struct Ring {
        int topLeft = -1, bottomRight = -1;
    } rings[2];
    const bool soft = (flags & BF_SOFT) != 0;
    if (edge & BDR_RAISEDOUTER)
        rings[0] = {soft ? COLOR_3DHILIGHT : COLOR_3DLIGHT, COLOR_3DDKSHADOW};
    else if (edge & BDR_SUNKENOUTER)
        rings[0] = {soft ? COLOR_3DDKSHADOW : COLOR_3DSHADOW, COLOR_3DHILIGHT};
    if (edge & BDR_RAISEDINNER)
        rings[1] = {soft ? COLOR_3DLIGHT : COLOR_3DHILIGHT, COLOR_3DSHADOW};
    else if (edge & BDR_SUNKENINNER)
        rings[1] = {soft ? COLOR_3DSHADOW : COLOR_3DDKSHADOW, COLOR_3DLIGHT};
    if (flags & BF_FLAT) {
        rings[0] = {COLOR_3DSHADOW, COLOR_3DSHADOW};
        if (rings[1].topLeft >= 0)
            rings[1] = {COLOR_3DFACE, COLOR_3DFACE};
    }
    if (flags & BF_MONO) {
        rings[0] = {COLOR_WINDOWFRAME, COLOR_WINDOWFRAME};
        if (rings[1].topLeft >= 0)
            rings[1] = {COLOR_WINDOW, COLOR_WINDOW};
    }
    std::vector<EdgePart> parts;
    for (const Ring& ring : rings) {
        if (ring.topLeft < 0 || IsEmpty(r))
            continue;
        // Top-left first, then bottom-right over it: the top-right and bottom-left corners are dark.
        if (flags & BF_TOP)
            parts.push_back({RECT{r.left, r.top, r.right, r.top + 1}, ring.topLeft});
        if (flags & BF_LEFT)
            parts.push_back({RECT{r.left, r.top, r.left + 1, r.bottom}, ring.topLeft});
        if (flags & BF_BOTTOM)
            parts.push_back({RECT{r.left, r.bottom - 1, r.right, r.bottom}, ring.bottomRight});
        if (flags & BF_RIGHT)
            parts.push_back({RECT{r.right - 1, r.top, r.right, r.bottom}, ring.bottomRight});
        if (flags & BF_LEFT)
            ++r.left;
        if (flags & BF_TOP)
            ++r.top;
        if (flags & BF_RIGHT)
            --r.right;
        if (flags & BF_BOTTOM)
            --r.bottom;
    }
    if ((flags & BF_MIDDLE) && !IsEmpty(r))
        parts.push_back({r, (flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE});
    return parts;
}

} // namespace host
