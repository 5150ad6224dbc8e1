// Fonts matched from LOGFONT values and text measured and drawn in the system code page.
#include "host/gdi/Text.h"
#include "host/gdi/Bitmaps.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

using namespace host;

// "ＭＳ ゴシック" and "日本語" in code page 932.
const char GothicFace932[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";
// Three characters of two bytes each. The text functions take a length in bytes, so it is passed
// as 6.
const char Japanese932[] = "\x93\xfa\x96\x7b\x8c\xea";

// Gives each test a white page of 200 x 60 and code page 932 for the strings passed to the A
// functions. Tests that draw look for pixels that are no longer white, and the others compare
// measurements.
class Text : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the first call on a DC, and removed in TearDown so that later tests in the
        // same process do not inherit it.
        setenv("ORB_CODEPAGE", "932", 1);
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(200, 60, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, 200, 60, WHITENESS);
    }
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        unsetenv("ORB_CODEPAGE");
    }
    // A negative height asks for an em of that size, a positive one for a cell of that size. The
    // structure starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so the name always
    // ends in a zero. The caller deletes the font, after selecting another one.
    HFONT Font(LONG height, const char* face, BYTE charset = DEFAULT_CHARSET, LONG weight = FW_NORMAL) {
        LOGFONTA log{};
        log.lfHeight = height;
        log.lfWeight = weight;
        log.lfCharSet = charset;
        std::strncpy(log.lfFaceName, face, LF_FACESIZE - 1);
        return CreateFontIndirectA(&log);
    }
    // How many pixels of a row band are not white.
    int InkIn(int left, int top, int right, int bottom) {
        // Right and bottom are left out, as in a RECT. Each comparison adds 0 or 1, and grey edge
        // pixels count as ink too.
        int ink = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                ink += GetPixel(dc, x, y) != RGB(255, 255, 255);
        return ink;
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

TEST_F(Text, WesternFacesMeasureAlike) {
    SIZE sizes[4];
    // Three old interface names and an empty one, which are all expected to lead to the same font.
    const char* faces[] = {"MS Sans Serif", "Helv", "MS Shell Dlg", ""};
    for (int i = 0; i < 4; ++i) {
        HFONT font = Font(-11, faces[i]);
        SelectObject(dc, font);
        ASSERT_TRUE(GetTextExtentPoint32A(dc, "Printer status", 14, &sizes[i]));
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
    // The four sizes would also be equal if nothing were measured, so the first must be a
    // believable width for 14 characters.
    EXPECT_GT(sizes[0].cx, 40);
    EXPECT_LT(sizes[0].cx, 120);
    for (auto& size : sizes) {
        EXPECT_EQ(size.cx, sizes[0].cx);
        EXPECT_EQ(size.cy, sizes[0].cy);
    }
}

TEST_F(Text, HeightsFollowLogicalUnits) {
    HFONT small = Font(-11, "MS Sans Serif");
    HFONT large = Font(-22, "MS Sans Serif");
    TEXTMETRICA a{}, b{};
    SelectObject(dc, small);
    GetTextMetricsA(dc, &a);
    SelectObject(dc, large);
    GetTextMetricsA(dc, &b);
    EXPECT_EQ(a.tmHeight, a.tmAscent + a.tmDescent);
    // An em of 11 gives a cell of 11 or a little more, as the cell adds the internal leading.
    EXPECT_GE(a.tmHeight, 11);
    EXPECT_LE(a.tmHeight, 16);
    // The two heights are rounded separately, so the double is not exact.
    EXPECT_NEAR(b.tmHeight, 2 * a.tmHeight, 3);
    EXPECT_GT(a.tmAveCharWidth, 3);
    // A positive height is the cell height.
    HFONT cell = Font(16, "MS Sans Serif");
    SelectObject(dc, cell);
    TEXTMETRICA c{};
    GetTextMetricsA(dc, &c);
    EXPECT_NEAR(c.tmHeight, 16, 1);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(small);
    DeleteObject(large);
    DeleteObject(cell);
}

TEST_F(Text, AnyHeightMakesAUsableFont) {
    // The extremes of a LONG included: the em size is held to what the font machinery takes.
    const LONG heights[] = {
        std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::min() + 1, -0x200000, -0x10000, 0x200000,
        std::numeric_limits<LONG>::max()};
    for (LONG height : heights) {
        SCOPED_TRACE(height);
        HFONT font = Font(height, "MS Sans Serif");
        ASSERT_NE(font, nullptr);
        SelectObject(dc, font);
        TEXTMETRICA metrics{};
        EXPECT_TRUE(GetTextMetricsA(dc, &metrics));
        // The size is limited, but an enormous request must still give a very large font and not
        // fall back to an ordinary one.
        EXPECT_GT(metrics.tmHeight, 1000);
        EXPECT_GE(metrics.tmInternalLeading, 0);
        EXPECT_TRUE(TextOutA(dc, 0, 0, "A", 1));
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
}

TEST_F(Text, TextAtTheEndsOfAnIntIsSafe) {
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    const RECT everywhere{kMin, kMin, kMax, kMax};
    SetBkMode(dc, OPAQUE);
    // The alignments push the arithmetic over both ends: right or centred text at kMin starts
    // further left than an int can hold, and text at kMax ends beyond it. TA_UPDATECP also moves
    // the current position by the width of the text.
    for (UINT align :
         {TA_RIGHT | TA_BASELINE | TA_UPDATECP, TA_CENTER | TA_BOTTOM, TA_LEFT | TA_TOP | TA_UPDATECP}) {
        SCOPED_TRACE(align);
        SetTextAlign(dc, align);
        for (const POINT at : {POINT{kMin, kMin}, POINT{kMax, kMax}}) {
            // With TA_UPDATECP the text starts at the current position and the coordinates passed
            // are ignored, so the position has to be put at the same extreme.
            MoveToEx(dc, at.x, at.y, nullptr);
            EXPECT_TRUE(
                ExtTextOutA(dc, at.x, at.y, ETO_OPAQUE | ETO_CLIPPED, &everywhere, "Wide", 4, nullptr));
            EXPECT_TRUE(ExtTextOutA(dc, at.x, at.y, 0, nullptr, "Wide", 4, nullptr));
        }
    }
}

TEST_F(Text, JapaneseFaceNameIn932PicksAGothicFont) {
    // The face name alone must be enough: with DEFAULT_CHARSET nothing else asks for a Japanese
    // font.
    for (BYTE charset : {BYTE{SHIFTJIS_CHARSET}, BYTE{DEFAULT_CHARSET}}) {
        HFONT font = Font(-12, GothicFace932, charset);
        SelectObject(dc, font);
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);
        // A gothic face draws Japanese characters full width: one em each.
        SIZE size{};
        ASSERT_TRUE(GetTextExtentPoint32A(dc, Japanese932, 6, &size));
        // Three characters, each one em of 12 pixels: 3 * 12 = 36.
        EXPECT_NEAR(size.cx, 36, 2);
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    }
    // A Western face with charset 128 also maps to it.
    HFONT byCharset = Font(-12, "Arial", SHIFTJIS_CHARSET);
    SelectObject(dc, byCharset);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    EXPECT_EQ(tm.tmCharSet, SHIFTJIS_CHARSET);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(byCharset);
}

TEST_F(Text, LatinAndJapaneseTextDraw) {
    HFONT font = Font(-12, GothicFace932, SHIFTJIS_CHARSET);
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    // The page must start blank, or the counts below would prove nothing.
    EXPECT_EQ(InkIn(0, 0, 200, 60), 0);
    TextOutA(dc, 2, 2, Japanese932, 6);
    // The text starts at x = 2 and is about 36 wide, so it ends near 38. Column 40 and beyond must
    // stay empty.
    EXPECT_GT(InkIn(2, 2, 40, 18), 20);
    EXPECT_EQ(InkIn(40, 0, 200, 60), 0);
    TextOutA(dc, 2, 30, "Toner low", 9);
    EXPECT_GT(InkIn(2, 30, 80, 48), 20);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST_F(Text, OpaqueBackgroundFillsTheExtent) {
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetBkColor(dc, RGB(255, 0, 0));
    SetBkMode(dc, OPAQUE);
    SIZE size{};
    // The background box is expected to be just as large as the measured extent, so the
    // measurement supplies the coordinates to check.
    GetTextExtentPoint32A(dc, "Ready", 5, &size);
    TextOutA(dc, 10, 10, "Ready", 5);
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 10 + size.cx - 1, 10 + size.cy - 1), RGB(255, 0, 0));
    // The box starts at 10 and is size.cx wide, so column 10 + size.cx is the first one outside
    // it.
    EXPECT_EQ(GetPixel(dc, 10 + size.cx, 10), RGB(255, 255, 255));
}

TEST_F(Text, AShapeAfterTextStartsAfresh) {
    // Text drawn at the left, then a circle at the right: nothing in between.
    SetBkMode(dc, TRANSPARENT);
    ASSERT_TRUE(TextOutA(dc, 2, 20, "A", 1));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    // If the circle carried on from where the text ended, a line would run from the letter to the
    // circle and cross columns 40 to 139. The null brush keeps the fill out of the picture.
    ASSERT_TRUE(Ellipse(dc, 150, 10, 190, 50));
    for (int x = 40; x < 140; ++x)
        for (int y = 0; y < 60; ++y)
            ASSERT_EQ(GetPixel(dc, x, y), RGB(255, 255, 255)) << x << ", " << y;
}

TEST_F(Text, DrawTextCalculatesAndAligns) {
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SIZE one{};
    GetTextExtentPoint32A(dc, "Paper", 5, &one);

    RECT calc{0, 0, 0, 0};
    // DT_CALCRECT draws nothing: it writes the size needed into the rectangle and returns the
    // height. The length -1 means that the string ends at its zero.
    EXPECT_EQ(DrawTextA(dc, "Paper", -1, &calc, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    EXPECT_EQ(calc.right, one.cx);

    // The '&' prefix takes no room; "&&" shows one '&'.
    RECT prefixed{0, 0, 0, 0};
    DrawTextA(dc, "&Paper", -1, &prefixed, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(prefixed.right, one.cx);
    RECT noPrefix{0, 0, 0, 0};
    DrawTextA(dc, "&Paper", -1, &noPrefix, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(noPrefix.right, one.cx);

    // Word break within a narrow rectangle gives several lines.
    RECT narrow{0, 0, one.cx + 4, 0};
    // The width has room for one "Paper" and 4 pixels more, too little for a second word, so each
    // of the three words gets its own line.
    int height = DrawTextA(dc, "Paper Paper Paper", -1, &narrow, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(height, 3 * tm.tmHeight);
    EXPECT_LE(narrow.right, one.cx + 4);

    // Centred in a rectangle: as much room on either side.
    SetBkMode(dc, TRANSPARENT);
    RECT box{0, 0, 200, 60};
    // DT_VCENTER takes effect only together with DT_SINGLELINE.
    DrawTextA(dc, "Paper", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The bounds start inside out, so the first inked pixel sets all four. They end up as the
    // smallest box around the ink.
    int left = 200, right = 0, top = 60, bottom = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            if (GetPixel(dc, x, y) != RGB(255, 255, 255)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // 199 - right is the number of blank columns on the right, as left is on the left. The
    // tolerance is there because the cell is centred, and the ink does not fill it evenly.
    EXPECT_NEAR(left, 199 - right, 3);
    EXPECT_NEAR(top, 59 - bottom, 4);
}

// Font smoothing on: black text has grey edge pixels. Off: every pixel it draws is black.
TEST_F(Text, FontSmoothingOffDrawsGlyphsWithoutGreyEdges) {
    // Starts as the opposite of what is expected, so a call that wrote nothing would be noticed.
    BOOL smoothing = FALSE;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &smoothing, 0));
    EXPECT_TRUE(smoothing) << "smoothed by default";
    HFONT font = Font(-24, "Arial");
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    // Clears the page and draws the text again, so each call shows the smoothing setting of that
    // moment. Returns the number of pixels that are neither black nor white.
    const auto greys = [&] {
        PatBlt(dc, 0, 0, 200, 60, WHITENESS);
        TextOutA(dc, 4, 4, "Toner low", 9);
        int grey = 0, black = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 200; ++x) {
                const COLORREF pixel = GetPixel(dc, x, y);
                black += pixel == RGB(0, 0, 0);
                grey += pixel != RGB(0, 0, 0) && pixel != RGB(255, 255, 255);
            }
        // Without this check a blank page would pass as text without grey edges.
        EXPECT_GT(black, 50) << "the text is drawn";
        return grey;
    };
    EXPECT_GT(greys(), 20);
    // Setting takes the value in the second argument, while asking writes it through the pointer
    // in the third.
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETFONTSMOOTHING, FALSE, nullptr, 0));
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &smoothing, 0));
    EXPECT_FALSE(smoothing);
    // The font was created and selected while smoothing was on, so the setting must take effect
    // when text is drawn, not when the font is made.
    EXPECT_EQ(greys(), 0);
    // The setting does not belong to the DC, so it is switched on again to leave later tests with
    // the default.
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETFONTSMOOTHING, TRUE, nullptr, 0));
    EXPECT_GT(greys(), 20);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, nullptr, 0)) << "nowhere to answer";
    EXPECT_FALSE(SystemParametersInfoA(0x0001, 0, nullptr, 0)) << "an action host does not keep";
}

} // namespace
