// Choosing the page transform, the tone curve and the band geometry for a page.
#include "render/dspl/PageSetup.h"

namespace dspl {

PageTransform ChoosePageTransform(bool rotated, bool portrait, bool turn, host::LONG width, host::LONG height,
                                  host::LONG offset) {
    const host::LONG g = offset;
    // The last pixel inside the offset: width 100 and offset 5 give 104, so mirrored columns 0 to
    // 99 land on 104 down to 5.
    const host::LONG farX = width + g - 1;
    const host::LONG farY = height + g - 1;
    // A rotated page in portrait is laid out as an unrotated one in landscape, and the other way round.
    const bool upright = rotated != portrait;
    if (upright && !turn)
        return {1, {1, 0, 0, 1, g, g}};
    if (upright)
        return {2, {-1, 0, 0, -1, farX, farY}};
    if (rotated == turn)
        return {4, {0, -1, 1, 0, g, farY}};
    return {3, {0, 1, -1, 0, farX, g}};
}

const ToneCurve* ToneCurveForLevel(host::WORD level) {
    static constexpr ToneCurve kCurves[] = {
        {0, 0, 51, 102, 153, 204, 255, 255}, // 1
        {0, 0, 76, 102, 153, 178, 255, 255}, // 2
        {0, 0, 102, 76, 178, 153, 255, 255}, // 4
        {0, 0, 102, 51, 204, 153, 255, 255}, // 5
    };
    // Levels without a curve, 3 among them, answer null. The table is static, so the pointers stay
    // valid.
    switch (level) {
    case 1:
        return &kCurves[0];
    case 2:
        return &kCurves[1];
    case 4:
        return &kCurves[2];
    case 5:
        return &kCurves[3];
    default:
        return nullptr;
    }
}

BandGeometry ComputeBands(host::LONG along, host::LONG offset, host::WORD divisor) {
    const host::LONG extent = (along + offset) / (divisor == 0 ? 1 : divisor);
    if (extent < kBandHeight)
        return {kBandHeight, 1};
    // Rounds up to whole bands: one row more than a band gives two bands, and the height returned
    // covers both in full.
    const auto count = static_cast<host::DWORD>((extent + kBandHeight - 1) / kBandHeight);
    return {static_cast<host::LONG>(kBandHeight * count), count};
}

} // namespace dspl
