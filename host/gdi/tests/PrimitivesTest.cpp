// Pixels drawn by the primitives, checked against the pixels Windows draws.
#include "host/gdi/Bitmaps.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Icons.h"
#include "host/gdi/ImageList.h"

#include <gtest/gtest.h>

#include <limits>

#include <cstring>
#include <vector>

namespace {

using namespace host;

// A memory DC with a 32 x 32 colour bitmap, cleared white.
class Canvas : public ::testing::Test {
protected:
    // Gives each test its own DC and page. The helper DC lends only its colour format, so it and
    // its bitmap are gone before the test body runs.
    void SetUp() override {
        HDC screen = CreateCompatibleDC(nullptr);
        dc = CreateCompatibleDC(nullptr);
        // A bitmap compatible with a fresh memory DC would be monochrome: take it from a colour one.
        HBITMAP colour = CreateBitmap(1, 1, 1, 32, nullptr);
        // CreateCompatibleBitmap takes its format from the bitmap selected in the DC it is given,
        // so the 1 x 1 bitmap of 32 bits a pixel must be in place before the page is made.
        SelectObject(screen, colour);
        bitmap = CreateCompatibleBitmap(screen, 32, 32);
        // The DC goes first: while it exists the 1 x 1 bitmap is still selected in it, and a
        // selected bitmap cannot be deleted.
        DeleteDC(screen);
        DeleteObject(colour);
        // The bitmap the DC came with is kept so that TearDown can put it back.
        old = SelectObject(dc, bitmap);
        // The tests take white to mean "not drawn on", so the page cannot be left with whatever a
        // new bitmap holds.
        PatBlt(dc, 0, 0, 32, 32, WHITENESS);
    }
    // Undoes SetUp in reverse: the page must leave the DC before it is deleted.
    void TearDown() override {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
};

// A RECT is half open. From {4, 5, 10, 12} columns 4 to 9 and rows 5 to 11 are painted, so (9, 11)
// is the last red pixel, and (10, 11), (9, 12) and (3, 5) are its nearest white neighbours.
TEST_F(Canvas, FilledRectangleCoversLeftTopButNotRightBottom) {
    RECT r{4, 5, 10, 12};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    ASSERT_EQ(FillRect(dc, &r, red), 1);
    EXPECT_EQ(GetPixel(dc, 4, 5), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 9, 11), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 10, 11), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 9, 12), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 3, 5), RGB(255, 255, 255));
    DeleteObject(red);
}

TEST_F(Canvas, RectangleOutlinesWithPenAndFillsWithBrush) {
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    SelectObject(dc, blue);
    SelectObject(dc, green);
    // The box takes in pixels 2 to 7 on both axes. The one-pixel pen lies inside it, on 2 and 7,
    // which leaves 3 to 6 for the brush and (8, 8) untouched.
    Rectangle(dc, 2, 2, 8, 8);
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 7, 7), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 8, 8), RGB(255, 255, 255));
    // With the null pen the fill stops one pixel short at the right and bottom.
    SelectObject(dc, GetStockObject(NULL_PEN));
    // The box spans 10 to 13, but without a pen the brush reaches only 10 to 12, so 13 stays
    // white.
    Rectangle(dc, 10, 10, 14, 14);
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 12, 12), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 13, 13), RGB(255, 255, 255));
    // Stock objects go back in first, so that neither created object is still selected when it is
    // deleted.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(blue);
    DeleteObject(green);
}

// Uses the DC's initial black pen. The line from x = 1 to x = 6 paints 1 to 5.
TEST_F(Canvas, LineToLeavesOutItsEndPoint) {
    MoveToEx(dc, 1, 1, nullptr);
    LineTo(dc, 6, 1);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 6, 1), RGB(255, 255, 255));
    POINT current;
    // MoveToEx hands back the position it replaces. That is the end point 6 although its pixel was
    // not painted, so a following LineTo would start there and paint it once.
    MoveToEx(dc, 0, 0, &current);
    EXPECT_EQ(current.x, 6);
}

TEST_F(Canvas, LinesAndRectanglesFromTheEndsOfAnIntDrawWhatShows) {
    // The distance from kMin to kMax is 2^32 - 1, which does not fit in an int. Widths and slopes
    // worked out in int would overflow here, and walking such a line pixel by pixel would take
    // over four billion steps.
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    // Across the page from far outside it: only the part that shows is walked.
    MoveToEx(dc, kMin, 10, nullptr);
    LineTo(dc, kMax, 10);
    EXPECT_EQ(GetPixel(dc, 0, 10), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 31, 10), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 5, 11), RGB(255, 255, 255));
    MoveToEx(dc, kMax, kMax, nullptr);
    // Both ends have x equal to y, so the line passes through every page pixel with equal
    // coordinates, (20, 20) among them.
    LineTo(dc, kMin, kMin); // the diagonal through the page
    EXPECT_EQ(GetPixel(dc, 20, 20), RGB(0, 0, 0));
    MoveToEx(dc, kMin, kMax, nullptr);
    LineTo(dc, kMin + 5, kMax); // wholly outside: nothing
    // A long line near the page: y = 3 + (x + 40000) / 10000, row 7 across the page.
    MoveToEx(dc, -40000, 3, nullptr);
    // The formula gives 3 + 4 = 7 at x = 0 and 7.0031 at x = 31, so rounding keeps the whole
    // visible part in row 7. Clipping that rounded the start point instead of following the slope
    // could move it to another row.
    LineTo(dc, 40000, 11);
    for (int x = 0; x < 32; ++x)
        EXPECT_EQ(GetPixel(dc, x, 7), RGB(0, 0, 0)) << x;
    // A rectangle at the far end of an int: its pen edges stay inside it.
    EXPECT_TRUE(Rectangle(dc, kMax - 1, kMax - 1, kMax, kMax));
    EXPECT_TRUE(Rectangle(dc, kMin, kMin, kMin + 1, kMin + 1));
    // The pen edges lie at kMin and kMax - 1, far off the page, so only the brush, white from the
    // start, reaches it.
    EXPECT_TRUE(Rectangle(dc, kMin, kMin, kMax, kMax)); // fills the page
    EXPECT_EQ(GetPixel(dc, 20, 25), RGB(255, 255, 255));
    // Only the return value counts here, because the one-pixel box is nowhere near the page.
    EXPECT_TRUE(Ellipse(dc, kMax - 1, kMax - 1, kMax, kMax));
}

TEST_F(Canvas, RaisedEdgeHasClassicColours) {
    RECT r{0, 0, 10, 10};
    // A raised edge is two rings, each one pixel wide: light over highlight at the top and left,
    // dark shadow outside shadow at the bottom and right. BF_MIDDLE fills what is left, pixels 2
    // to 7, with the face colour.
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(GetPixel(dc, 5, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(GetPixel(dc, 1, 1), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(GetPixel(dc, 9, 9), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(GetPixel(dc, 8, 8), GetSysColor(COLOR_3DSHADOW));
    // The bottom-right line is drawn last: the top-right and bottom-left corners are dark.
    EXPECT_EQ(GetPixel(dc, 9, 0), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(GetPixel(dc, 0, 9), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(GetPixel(dc, 5, 5), GetSysColor(COLOR_3DFACE));
    // BF_ADJUST shrinks the rectangle by both rings to the area left for content: left 0 + 2 = 2,
    // bottom 10 - 2 = 8.
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 8);
    RECT s{12, 12, 20, 20};
    // Sunken swaps the lit and shaded sides, and the order of the two colours also differs: shadow
    // is outside dark shadow at the top left, highlight outside light at the bottom right.
    DrawEdge(dc, &s, EDGE_SUNKEN, BF_RECT);
    EXPECT_EQ(GetPixel(dc, 12, 12), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(GetPixel(dc, 13, 13), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(GetPixel(dc, 19, 19), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(GetPixel(dc, 18, 18), GetSysColor(COLOR_3DLIGHT));
}

TEST_F(Canvas, FocusRectangleTwiceLeavesNothing) {
    RECT r{2, 2, 12, 9};
    // The dotted frame is drawn by XOR, every other pixel being inverted: (2, 2) turns black and
    // (3, 2) stays white.
    DrawFocusRect(dc, &r);
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 3, 2), RGB(255, 255, 255));
    // Inverting the same pixels again restores them, which is how programs remove the frame. It
    // works only if both calls pick the same dots.
    DrawFocusRect(dc, &r);
    for (int x = 2; x < 12; ++x)
        EXPECT_EQ(GetPixel(dc, x, 2), RGB(255, 255, 255));
}

TEST_F(Canvas, PolygonFillModes) {
    // A five-pointed star: its centre is outside with ALTERNATE and inside with WINDING.
    POINT star[] = {{16, 2}, {24, 28}, {3, 11}, {29, 11}, {8, 28}};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    SelectObject(dc, black);
    // Without a pen the black pixels checked below can come only from the fill.
    SelectObject(dc, GetStockObject(NULL_PEN));
    SetPolyFillMode(dc, ALTERNATE);
    // On row 16 a ray to the right from (16, 16) meets two edges, near x = 20.3 and x = 22.8, both
    // running downwards. Two is even, so ALTERNATE leaves the centre out, while the winding number
    // 2 is not zero, so WINDING fills it. From (16, 6) the ray meets one edge, near 17.2, which is
    // inside in either mode.
    Polygon(dc, star, 5);
    EXPECT_EQ(GetPixel(dc, 16, 16), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 16, 6), RGB(0, 0, 0));
    SetPolyFillMode(dc, WINDING);
    // Drawn over the first star without clearing, since WINDING fills all that ALTERNATE filled
    // and the centre besides.
    Polygon(dc, star, 5);
    EXPECT_EQ(GetPixel(dc, 16, 16), RGB(0, 0, 0));
}

TEST_F(Canvas, FourBitDibWithPaletteStretched) {
    // A 2 x 2 four-bit bottom-up DIB: bottom row colours 1, 2; top row 3, 0.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[16];
    } info{};
    // The positive height makes the rows run from the bottom up, and the 4 near the end says that
    // only four of the sixteen palette entries are in use.
    info.header = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 4, BI_RGB, 0, 0, 0, 4, 0};
    info.colors[0] = {0, 0, 0, 0};
    // An RGBQUAD holds blue, green, red and a reserved byte, the reverse of the argument order of
    // RGB().
    info.colors[1] = {0, 0, 255, 0}; // red
    info.colors[2] = {0, 255, 0, 0}; // green
    info.colors[3] = {255, 0, 0, 0}; // blue
    // Each row is padded to four bytes, so the second begins at index 4. The left pixel of a pair
    // is in the high four bits.
    const BYTE bits[8] = {0x12, 0, 0, 0, 0x30, 0, 0, 0};
    HBITMAP dib = CreateDIBitmap(dc, &info.header, CBM_INIT, bits, reinterpret_cast<BITMAPINFO*>(&info),
                                 DIB_RGB_COLORS);
    ASSERT_NE(dib, nullptr);
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(source, dib);
    ASSERT_NE(previous, nullptr);
    // Each source pixel becomes a 4 x 4 block. Destination (3, 3) still belongs to source (0, 0),
    // while (4, 0) is the first pixel of source (1, 0).
    ASSERT_TRUE(StretchBlt(dc, 0, 0, 8, 8, source, 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255)); // top left: colour 3
    EXPECT_EQ(GetPixel(dc, 3, 3), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 4, 0), RGB(0, 0, 0));   // top right: colour 0
    EXPECT_EQ(GetPixel(dc, 0, 4), RGB(255, 0, 0)); // bottom left: colour 1
    EXPECT_EQ(GetPixel(dc, 7, 7), RGB(0, 255, 0)); // bottom right: colour 2
    EXPECT_EQ(GetPixel(dc, 8, 8), RGB(255, 255, 255));
    // Mirrored by a negative width: the source runs leftwards from its right edge.
    ASSERT_TRUE(StretchBlt(dc, 16, 0, 8, 8, source, 2, 0, -2, 2, SRCCOPY));
    // Destination columns 16 to 19 now come from source column 1 and columns 20 to 23 from column
    // 0, so the top left shows colour 0 and the bottom right colour 1.
    EXPECT_EQ(GetPixel(dc, 16, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 23, 7), RGB(255, 0, 0));
    // The DIB leaves its DC before both are deleted.
    SelectObject(source, previous);
    DeleteDC(source);
    DeleteObject(dib);
}

TEST_F(Canvas, CoreHeaderDibAndStretchDIBits) {
    struct {
        BITMAPCOREHEADER header;
        RGBTRIPLE colors[2];
    } info{};
    // The size in the first field is what tells this header from a BITMAPINFOHEADER, as the
    // pointer is cast to BITMAPINFO below. After it come 16-bit width and height, planes and bits
    // a pixel.
    info.header = {sizeof(BITMAPCOREHEADER), 8, 1, 1, 1};
    info.colors[0] = {0, 0, 0};
    // Palette entries after a core header have three bytes, blue first, with no reserved byte.
    // Stepping through them four at a time would give wrong colours.
    info.colors[1] = {255, 255, 0};       // cyan
    // The highest bit is the leftmost pixel: 0xA0 is 1010 0000 in binary. The one byte of pixels
    // is padded to a four-byte row.
    const BYTE bits[4] = {0xA0, 0, 0, 0}; // pixels 0 and 2 set
    // The result is the number of scan lines taken from the DIB, here 1, not a plain success flag.
    EXPECT_EQ(StretchDIBits(dc, 0, 20, 8, 1, 0, 0, 8, 1, bits, reinterpret_cast<BITMAPINFO*>(&info),
                            DIB_RGB_COLORS, SRCCOPY),
              1);
    EXPECT_EQ(GetPixel(dc, 0, 20), RGB(0, 255, 255));
    EXPECT_EQ(GetPixel(dc, 1, 20), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2, 20), RGB(0, 255, 255));
}

TEST_F(Canvas, RasterOperationsCombineSourceAndDestination) {
    HDC source = CreateCompatibleDC(dc);
    HBITMAP pixel = CreateCompatibleBitmap(dc, 1, 1);
    HGDIOBJ previous = SelectObject(source, pixel);
    SetPixel(source, 0, 0, RGB(0x0F, 0xF0, 0x33));
    SetPixel(dc, 0, 0, RGB(0xFF, 0x00, 0x0F));
    // The operation works on each channel by itself: 0x0F & 0xFF = 0x0F, 0xF0 & 0x00 = 0x00, 0x33
    // & 0x0F = 0x03.
    BitBlt(dc, 0, 0, 1, 1, source, 0, 0, SRCAND);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x0F, 0x00, 0x03));
    // The AND changed the destination, so it is set again before the XOR.
    SetPixel(dc, 0, 0, RGB(0xFF, 0x00, 0x0F));
    BitBlt(dc, 0, 0, 1, 1, source, 0, 0, SRCINVERT);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0xF0, 0xF0, 0x3C));
    // DSTINVERT reads no source, so a null source DC is accepted. It inverts the XOR result left
    // in place: 0xF0 becomes 0x0F and 0x3C becomes 0xC3.
    BitBlt(dc, 0, 0, 1, 1, nullptr, 0, 0, DSTINVERT);
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0x0F, 0x0F, 0xC3));
    SelectObject(source, previous);
    DeleteObject(pixel);
    DeleteDC(source);
}

TEST(Gdi, MulDivRoundsAndFails) {
    // Halves round away from zero: 30 / 4 = 7.5 gives 8 and -7 / 2 = -3.5 gives -4. A zero
    // denominator and a result too large for an int both give -1, as 0x40000000 * 4 = 2^32 does.
    // In the last case the product 10^10 exceeds 32 bits but the quotient fits, so the product
    // needs a wider type.
    struct Case {
        int number, numerator, denominator, expected;
    } cases[] = {{10, 3, 4, 8}, {-10, 3, 4, -8},        {7, 1, 2, 4},    {-7, 1, 2, -4},
                 {1, 1, 0, -1}, {0x40000000, 4, 1, -1}, {8, 96, 72, 11}, {100000, 100000, 100000, 100000}};
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

TEST(Gdi, DeviceCapsOfTheScreen) {
    // A memory DC made from no other DC answers for the screen.
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_NE(GetDeviceCaps(dc, RASTERCAPS) & RC_STRETCHBLT, 0);
    DeleteDC(dc);
}

TEST(Gdi, ObjectsAnswerWhatTheyWereMadeOf) {
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
    LOGPEN log{};
    // GetObjectA returns the number of bytes it wrote, so equality shows that the whole LOGPEN was
    // filled in.
    ASSERT_EQ(GetObjectA(pen, sizeof log, &log), static_cast<int>(sizeof log));
    // LOGPEN keeps the width in a POINT of which only x is used.
    EXPECT_EQ(log.lopnWidth.x, 3);
    EXPECT_EQ(log.lopnColor, RGB(1, 2, 3));
    EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
    EXPECT_TRUE(DeleteObject(pen));
    // The handle is dead after the first deletion, and a second one must be reported as a failure.
    EXPECT_FALSE(DeleteObject(pen));
    // Deleting a stock object reports success but does nothing: the brush still answers for its
    // type afterwards.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), OBJ_BRUSH);
    // System colour brushes are shared. Asking again gives the same handle, so callers neither own
    // nor delete it.
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), GetSysColorBrush(COLOR_BTNFACE));
}

TEST(Gdi, BitmapIsInOneMemoryDCAtATime) {
    HDC a = CreateCompatibleDC(nullptr);
    HDC b = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(4, 4, 1, 32, nullptr);
    HGDIOBJ initial = SelectObject(a, bitmap);
    EXPECT_NE(initial, nullptr);
    // The bitmap is still in the first DC, so the second refuses it and returns null.
    EXPECT_EQ(SelectObject(b, bitmap), nullptr);
    // Putting the first DC's own bitmap back releases the shared one, and only then can the other
    // DC take it.
    SelectObject(a, initial);
    EXPECT_NE(SelectObject(b, bitmap), nullptr);
    DeleteDC(a);
    DeleteDC(b);
    DeleteObject(bitmap);
}

} // namespace

namespace {

using namespace host;

TEST_F(Canvas, ImageListFromAMaskedStripDrawsWithTransparency) {
    // A 2-image strip of 4 x 4: magenta is the mask colour; the first image has a red centre, the second
    // is blue all over.
    HDC strip = CreateCompatibleDC(dc);
    HBITMAP bits = CreateCompatibleBitmap(dc, 8, 4);
    // This local hides the fixture's member of the same name. TearDown still uses the member,
    // which holds the page DC's first bitmap.
    HGDIOBJ old = SelectObject(strip, bits);
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT first{0, 0, 4, 4}, centre{1, 1, 3, 3}, second{4, 0, 8, 4};
    FillRect(strip, &first, magenta);
    FillRect(strip, &centre, red);
    FillRect(strip, &second, blue);
    // The strip leaves its DC before the list gets it, since a bitmap can be in only one memory DC
    // at a time.
    SelectObject(strip, old);

    HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 2, 2);
    ASSERT_NE(list, nullptr);
    // The result is the index of the first image added. The number of images follows from the
    // width: 8 / 4 = 2.
    EXPECT_EQ(ImageList_AddMasked(list, bits, RGB(255, 0, 255)), 0);
    EXPECT_EQ(ImageList_GetImageCount(list), 2);
    // Drawn at (10, 10), so page pixel (11, 11) is strip pixel (1, 1), the first of the red
    // centre.
    ASSERT_TRUE(ImageList_Draw(list, 0, dc, 10, 10, ILD_TRANSPARENT));
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 255, 255)); // masked: the background shows
    EXPECT_EQ(GetPixel(dc, 11, 11), RGB(255, 0, 0));
    ASSERT_TRUE(ImageList_Draw(list, 1, dc, 20, 10, ILD_NORMAL));
    EXPECT_EQ(GetPixel(dc, 20, 10), RGB(0, 0, 255));
    // Valid indexes are 0 and 1, so 2 is one past the end and is refused.
    EXPECT_FALSE(ImageList_Draw(list, 2, dc, 0, 0, ILD_NORMAL));
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 4);
    // An icon added is scaled to the list's size.
    HICON icon = ImageList_GetIcon(list, 1, 0);
    HIMAGELIST big = ImageList_Create(8, 8, ILC_COLOR32 | ILC_MASK, 1, 1);
    EXPECT_EQ(ImageList_AddIcon(big, icon), 0);
    ImageList_Draw(big, 0, dc, 0, 20, ILD_NORMAL);
    // (7, 27) is the last pixel of the 8 x 8 image drawn at (0, 20). It is blue only if the 4 x 4
    // icon was enlarged to the full size.
    EXPECT_EQ(GetPixel(dc, 7, 27), RGB(0, 0, 255));
    EXPECT_TRUE(ImageList_Destroy(big));
    EXPECT_TRUE(ImageList_Destroy(list));
    // A destroyed list's handle must be recognised as dead, not followed.
    EXPECT_FALSE(ImageList_Destroy(list));
    DestroyIcon(icon);
    DeleteObject(magenta);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(bits);
    DeleteDC(strip);
}

} // namespace
