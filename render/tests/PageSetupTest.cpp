// Tests of page set-up: the eight transform cases, tone curve levels, whole bands of 64 lines.
#include "render/dspl/PageSetup.h"

#include <gtest/gtest.h>

namespace {

using dspl::ChoosePageTransform;

// Cases 1 and 2 apply when rotated and portrait differ, cases 3 and 4 when they are equal. Turn
// swaps the case for the other of its pair.
TEST(PageTransform, EightCasesOfRotationOrientationAndTurn) {
    // Width and height differ so that a mix-up shows. An axis running backwards starts at the far
    // edge: with offset W + g - 1 = 1019, position 0 lands on 1019 and position 999 on 20, which
    // is g.
    constexpr host::LONG W = 1000, H = 2000, g = 20;
    const struct {
        bool rotated, portrait, turn;
        host::WORD caseNumber;
        std::array<host::LONG, 6> values;
    } cases[] = {
        {false, true, false, 1, {1, 0, 0, 1, g, g}},
        {false, true, true, 2, {-1, 0, 0, -1, W + g - 1, H + g - 1}},
        {false, false, false, 4, {0, -1, 1, 0, g, H + g - 1}},
        {false, false, true, 3, {0, 1, -1, 0, W + g - 1, g}},
        {true, true, false, 3, {0, 1, -1, 0, W + g - 1, g}},
        {true, true, true, 4, {0, -1, 1, 0, g, H + g - 1}},
        {true, false, false, 1, {1, 0, 0, 1, g, g}},
        {true, false, true, 2, {-1, 0, 0, -1, W + g - 1, H + g - 1}},
    };
    for (const auto& c : cases) {
        const dspl::PageTransform t = ChoosePageTransform(c.rotated, c.portrait, c.turn, W, H, g);
        EXPECT_EQ(t.caseNumber, c.caseNumber) << c.rotated << c.portrait << c.turn;
        EXPECT_EQ(t.values, c.values) << c.rotated << c.portrait << c.turn;
    }
}

// Levels 5 and 4 hold the numbers of levels 1 and 2 with each pair swapped: 51, 102 becomes 102,
// 51.
TEST(ToneCurve, LevelsOneToFiveButThree) {
    const struct {
        host::WORD level;
        host::LONG a, b, c, d;
    } curves[] = {
        {1, 51, 102, 153, 204}, {2, 76, 102, 153, 178}, {4, 102, 76, 178, 153}, {5, 102, 51, 204, 153}};
    for (const auto& c : curves) {
        const dspl::ToneCurve* curve = dspl::ToneCurveForLevel(c.level);
        ASSERT_NE(curve, nullptr) << c.level;
        EXPECT_EQ(*curve, (dspl::ToneCurve{0, 0, c.a, c.b, c.c, c.d, 255, 255})) << c.level;
    }
    // Level 3 has no curve although its neighbours do, so callers must expect null within the
    // range too.
    for (host::WORD level : {0, 3, 6, 0xFFFF})
        EXPECT_EQ(dspl::ToneCurveForLevel(level), nullptr) << level;
}

// The sum of along and offset is rounded up to whole bands, with at least one. 44 + 20 = 64 just
// fills one band, 45 + 20 = 65 needs two, and 7014 + 20 = 7034 needs 110, or 7040 lines.
TEST(BandGeometry, WholeBandsOfSixtyFourLines) {
    const struct {
        host::LONG along, offset;
        host::LONG extent;
        host::DWORD count;
    } cases[] = {
        {0, 0, 64, 1},   {10, 0, 64, 1},   {44, 20, 64, 1},  {45, 20, 128, 2},
        {65, 0, 128, 2}, {128, 0, 128, 2}, {129, 0, 192, 3}, {7014, 20, 7040, 110},
    };
    for (const auto& c : cases) {
        const dspl::BandGeometry bands = dspl::ComputeBands(c.along, c.offset, 1);
        EXPECT_EQ(bands.extent, c.extent) << c.along << "+" << c.offset;
        EXPECT_EQ(bands.count, c.count) << c.along << "+" << c.offset;
    }
}

} // namespace
