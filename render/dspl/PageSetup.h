// What DsplStartPage decides from the job: the page transform, the tone curve and the band geometry.
#pragma once

#include "host/base/WinTypes.h"

#include <array>

namespace dspl {

inline constexpr host::LONG kBandHeight = 64;

// The transform (m11, m12, m21, m22, dx, dy) sent to the drawing module, and its case 1 to 4.
struct PageTransform {
    host::WORD caseNumber;
    std::array<host::LONG, 6> values;
};

// Chooses the transform from the rotation flag, the orientation and the turn bit for a page of
// `width` x `height` pixels and page offset `offset`.
PageTransform ChoosePageTransform(bool rotated, bool portrait, bool turn, host::LONG width, host::LONG height,
                                  host::LONG offset);

// The tone-curve block for drawing function 1411: four points (0,0), (a,b), (c,d), (255,255) as eight
// i32; none (a null block) for level 3 and every level outside 1 to 5.
using ToneCurve = std::array<host::LONG, 8>;
const ToneCurve* ToneCurveForLevel(host::WORD level);

// The bands of a page: `along` is the host's page size in the band direction.
struct BandGeometry {
    host::LONG extent; // whole bands
    host::DWORD count;
};
BandGeometry ComputeBands(host::LONG along, host::LONG offset, host::WORD divisor);

} // namespace dspl
