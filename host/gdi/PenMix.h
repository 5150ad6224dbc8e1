// The ROP2 mix of pens and shape fills with the page (private to host/gdi).
#pragma once

#include "host/gdi/DeviceContext.h"

#include <cstdint>

namespace host {

// A pen or brush pixel p mixed with the destination pixel d by an R2_* mix (0x00RRGGBB each).
std::uint32_t MixPen(int rop2, std::uint32_t p, std::uint32_t d);

// One figure (a line, or a shape's fill and outline) drawn with the DC's mix. On a pixel DC with a mix
// other than R2_COPYPEN, dc.cairo draws into a transparent layer over the clip rectangle while this
// lives, and each pixel the figure covers is then mixed into the DC once (the outline's colour where it
// lies over the fill). On a printer's page, which cannot be read back, colours are mixed with white paper
// instead (Color). The figure must draw opaque colours without antialiasing, as the DC does.
class PenMix {
public:
    explicit PenMix(DeviceContext& dc);
    ~PenMix();
    PenMix(const PenMix&) = delete;
    PenMix& operator=(const PenMix&) = delete;

    // R2_NOP: the figure changes nothing (the current position still moves).
    bool DrawsNothing() const { return dc_.rop2 == R2_NOP; }
    // The colour to draw for pixel p (0x00RRGGBB): p itself, or on a page p mixed with the paper.
    std::uint32_t Color(std::uint32_t p) const;

private:
    DeviceContext& dc_;
    SurfacePtr layer_;
    CairoPtr saved_;
};

} // namespace host
