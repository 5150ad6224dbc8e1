// Tests of the sheet's drawn parts: a star is a filled square centred in its cell.
#include "sheet/SheetDrawing.h"

#include "host/gdi/Bitmaps.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Text.h"
#include "sheet/SheetTexts.h"
#include "testing/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace host;

TEST(SheetGauge, AStarIsAFilledSquareCentredInItsCell) {
    orbtest::ScopedEnvironment environment;
    // Under code page 932 the bytes 81 A0 in the string below form one character.
    environment.Set("ORB_CODEPAGE", "932");
    HDC dc = CreateCompatibleDC(nullptr);
    // A new memory context holds a bitmap of a single pixel, so a larger one must be selected
    // before anything is drawn.
    HBITMAP bitmap = CreateBitmap(200, 60, 1, 32, nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, 200, 60, WHITENESS);
    HFONT font = CreateFontA(40, 0, 0, 0, 0, 0, 0, 0, SHIFTJIS_CHARSET, 0, 0, 0, 0, sheettext::kFontFace);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);

    SIZE e{}, star{};
    GetTextExtentPoint32A(dc, "E", 1, &e);
    GetTextExtentPoint32A(dc, "*", 1, &star);
    DrawGauge(dc, 10, 5, "E*\x81\xa0");
    // The square's side is the smaller cell dimension: a star cell 20 wide and 40 high gives side
    // 20, no shift to the right and a top of 5 + 10 = 15.
    const int side = std::min(star.cx, star.cy);
    const int left = 10 + e.cx + (star.cx - side) / 2;
    const int top = 5 + (star.cy - side) / 2;
    // The square's corners and centre are black, just outside it is white.
    EXPECT_EQ(GetPixel(dc, left, top), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, left + side - 1, top + side - 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, left + side / 2, top + side / 2), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, left, top - 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, left + side, top + side / 2), RGB(255, 255, 255));
    // The double-byte "□" after it is drawn as text, in its own cell.
    int inked = 0;
    for (int y = 5; y < 5 + star.cy; ++y)
        for (int x = left + side + 1; x < 200; ++x)
            inked += GetPixel(dc, x, y) == RGB(0, 0, 0);
    EXPECT_GT(inked, 20);

    // The old objects go back in first, as selected ones must not be deleted.
    SelectObject(dc, oldFont);
    DeleteObject(font);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

} // namespace
