// Hatched and pattern brushes, dashed pens, ROP2 mixes, MaskBlt and clip resets on a memory DC.
#include "host/gdi/Bitmaps.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace host;

// Draws hatches, patterns, dashes, mixes and masked copies into a 64 x 64 colour bitmap through
// GDI calls, then reads pixels back and compares them with colours worked out here from small
// tables. The fixture gives each test a fresh DC over a white bitmap, and handles passed to Keep
// live until its teardown. Tests that loop over cases clear the page before each one, because the
// expected colours depend on what was there before. State set on the DC, such as the background
// mode, text colours and mix, carries over from one drawing call to the next within a test.
constexpr int kSize = 64;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// A colour bitmap in a memory DC, cleared white; objects made by a test are deleted at its end.
class Page : public ::testing::Test {
protected:
    // A new memory DC holds a 1 x 1 monochrome bitmap, and CreateCompatibleBitmap copies the
    // format of whatever is selected. A 32-bit bitmap therefore goes into the helper DC first;
    // without it the page would be one-bit and no colour comparison could hold. The helper DC is
    // deleted before its bitmap, since a bitmap still selected into a DC cannot be deleted.
    void SetUp() override {
        HDC screen = CreateCompatibleDC(nullptr);
        HBITMAP colour = CreateBitmap(1, 1, 1, 32, nullptr);
        SelectObject(screen, colour);
        bitmap = CreateCompatibleBitmap(screen, kSize, kSize);
        DeleteDC(screen);
        DeleteObject(colour);
        dc = CreateCompatibleDC(nullptr);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, kSize, kSize, WHITENESS);
    }
    // Order matters: GDI objects should not be deleted while selected. Stock pen and brush push
    // out whatever the test left selected, the first bitmap goes back so the page can be deleted,
    // and the kept objects follow once the DC is gone. Tests may therefore end with their own pen
    // or brush still selected.
    void TearDown() override {
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
        for (HGDIOBJ object : made)
            DeleteObject(object);
    }
    // Hands ownership to the fixture, so a test must not delete a kept handle itself. A null
    // handle is recorded as a failure but the test goes on, since this is an EXPECT and not an
    // ASSERT.
    template <class Handle>
    Handle Keep(Handle handle) {
        EXPECT_NE(handle, nullptr);
        made.push_back(reinterpret_cast<HGDIOBJ>(handle));
        return handle;
    }
    // Uses FillRect, which takes its brush as an argument and ignores the ROP2 mix, so the
    // selected brush and the current mix don't affect the result. The clip region still applies,
    // and the clip test relies on that.
    void Clear(COLORREF color) {
        RECT all{0, 0, kSize, kSize};
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    std::vector<HGDIOBJ> made;
};

// The hatch lines of each style, as the 8 x 8 cells of a hatched brush draw them: row bytes, top first,
// leftmost pixel in the high bit.
struct HatchCase {
    int hatch;
    std::uint8_t rows[8];
};
constexpr HatchCase kHatches[] = {
    {HS_HORIZONTAL, {0xFF, 0, 0, 0, 0, 0, 0, 0}},
    {HS_VERTICAL, {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
    {HS_FDIAGONAL, {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},
    {HS_BDIAGONAL, {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80}},
    {HS_CROSS, {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}},
    {HS_DIAGCROSS, {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81}},
};
// The low three bits of x and y pick the cell position, so the pattern repeats every 8 pixels from
// (0, 0). The shift moves the wanted pixel to the high bit. For HS_FDIAGONAL at (11, 3): row 3 is
// 0x10, shifted by 3 gives 0x80, so the pixel is on a line.
bool Lined(const HatchCase& c, int x, int y) {
    return (c.rows[y & 7] << (x & 7)) & 0x80;
}

TEST_F(Page, HatchedBrushesDrawTheirLinesTiledFromTheDeviceOrigin) {
    SetBkColor(dc, kBlue);
    for (const auto& c : kHatches) {
        for (int mode : {OPAQUE, TRANSPARENT}) {
            SCOPED_TRACE(testing::Message()
                         << "hatch " << c.hatch << (mode == OPAQUE ? " opaque" : " transparent"));
            Clear(kWhite);
            SetBkMode(dc, mode);
            HBRUSH brush = Keep(CreateHatchBrush(c.hatch, kRed));
            // A fill starting off the cell grid, another shape and PatBlt: all on the same grid.
            RECT r{3, 5, 20, 21};
            FillRect(dc, &r, brush);
            HGDIOBJ previous = SelectObject(dc, brush);
            // Without a pen the rectangle has no outline to hide the hatch. GDI also makes such a
            // rectangle one pixel smaller on the right and bottom, so 24, 2, 41, 19 covers columns
            // 24 to 39 and rows 2 to 17, as the checked area below has it.
            SelectObject(dc, GetStockObject(NULL_PEN));
            Rectangle(dc, 24, 2, 41, 19);
            PatBlt(dc, 44, 3, 17, 15, PATCOPY);
            SelectObject(dc, previous);
            SelectObject(dc, GetStockObject(BLACK_PEN));
            // In OPAQUE mode the gaps between hatch lines take the background colour; in
            // TRANSPARENT mode the cleared page shows through.
            const COLORREF between = mode == OPAQUE ? kBlue : kWhite;
            // Mismatches are counted and checked once, so a broken hatch gives one failure per
            // style and mode and not one per pixel.
            int wrong = 0;
            for (const RECT& area : {RECT{3, 5, 20, 21}, RECT{24, 2, 40, 18}, RECT{44, 3, 61, 18}})
                for (int y = area.top; y < area.bottom; ++y)
                    for (int x = area.left; x < area.right; ++x)
                        wrong += GetPixel(dc, x, y) != (Lined(c, x, y) ? kRed : between);
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(GetPixel(dc, 2, 5), kWhite);
        }
    }
}

TEST_F(Page, HatchedBrushFromLogBrushAnswersItsHatch) {
    LOGBRUSH in{BS_HATCHED, kGreen, HS_CROSS};
    HBRUSH brush = Keep(CreateBrushIndirect(&in));
    LOGBRUSH out{};
    ASSERT_EQ(GetObjectA(brush, sizeof out, &out), static_cast<int>(sizeof out));
    EXPECT_EQ(out.lbStyle, BS_HATCHED);
    EXPECT_EQ(out.lbColor, kGreen);
    EXPECT_EQ(out.lbHatch, static_cast<ULONG_PTR>(HS_CROSS));
    RECT r{0, 0, 8, 8};
    FillRect(dc, &r, brush);
    EXPECT_EQ(GetPixel(dc, 5, 0), kGreen);
    EXPECT_EQ(GetPixel(dc, 0, 5), kGreen);
    // The gap is white in either background mode here, because a new DC's background colour is
    // white, like the page.
    EXPECT_EQ(GetPixel(dc, 5, 5), kWhite);
    // One past the last hatch style is refused with a null handle, so there is nothing to keep.
    EXPECT_EQ(CreateHatchBrush(HS_DIAGCROSS + 1, kRed), nullptr);
}

TEST_F(Page, PatternBrushesTileTheirBitmap) {
    // 2 x 2 colour cell: red, green / blue, black (32-bit rows, blue byte first).
    const BYTE colourBits[] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};
    HBITMAP colour = Keep(CreateBitmap(2, 2, 1, 32, colourBits));
    // 2 x 2 one-bit cell: 1 0 / 0 1 (rows padded to 16 bits).
    const BYTE monoBits[] = {0x80, 0, 0x40, 0};
    HBITMAP mono = Keep(CreateBitmap(2, 2, 1, 1, monoBits));
    // The same colour cell as a packed bottom-up 24-bit DIB.
    struct {
        BITMAPINFOHEADER header;
        // Two 3-byte pixels make 6 bytes, padded to 8 per row, so two rows take 16. The bottom
        // row, blue and black, is stored first. A 24-bit DIB has no colour table, so the bits
        // follow the header directly.
        BYTE bits[16];
    } dib{{sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0},
          {255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}};

    const COLORREF colourCell[2][2] = {{kRed, kGreen}, {kBlue, RGB(0, 0, 0)}};
    // A one-bit pattern has no colours of its own: set bits take the background colour and clear
    // bits the text colour of the DC. Both are set to unusual values so that a fixed black and
    // white would be noticed.
    SetTextColor(dc, RGB(10, 20, 30));
    SetBkColor(dc, RGB(200, 100, 50));
    const COLORREF monoCell[2][2] = {{RGB(200, 100, 50), RGB(10, 20, 30)},
                                     {RGB(10, 20, 30), RGB(200, 100, 50)}};
    struct Case {
        const char* name;
        HBRUSH brush;
        const COLORREF (*cell)[2];
    } cases[] = {
        {"bitmap", Keep(CreatePatternBrush(colour)), colourCell},
        {"one-bit bitmap", Keep(CreatePatternBrush(mono)), monoCell},
        {"packed DIB", Keep(CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS)), colourCell},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear(kWhite);
        RECT r{1, 1, 9, 9};
        FillRect(dc, &r, c.brush);
        HGDIOBJ previous = SelectObject(dc, c.brush);
        const POINT triangle[] = {{20, 0}, {40, 0}, {20, 20}};
        Polygon(dc, triangle, 3);
        SelectObject(dc, previous);
        int wrong = 0;
        // The fill starts at an odd pixel on purpose. Its first pixel (1, 1) must show cell
        // [1][1], which fails if the tiling starts at the rectangle's corner instead of the device
        // origin.
        for (int y = 1; y < 9; ++y)
            for (int x = 1; x < 9; ++x)
                wrong += GetPixel(dc, x, y) != c.cell[y & 1][x & 1];
        // This block lies wholly inside the triangle, clear of its black outline: the slanted edge
        // is where (x - 20) + y = 20, and the furthest pixel (27, 9) gives 16.
        for (int y = 2; y < 10; ++y)
            for (int x = 22; x < 28; ++x)
                wrong += GetPixel(dc, x, y) != c.cell[y & 1][x & 1];
        EXPECT_EQ(wrong, 0);
        LOGBRUSH out{};
        GetObjectA(c.brush, sizeof out, &out);
        EXPECT_EQ(out.lbStyle, c.brush == cases[2].brush ? BS_DIBPATTERNPT : BS_PATTERN);
    }
}

TEST_F(Page, RasterOperationsTakeTheirPatternPerPixel) {
    HBRUSH hatch = Keep(CreateHatchBrush(HS_VERTICAL, kRed));
    SetBkColor(dc, kBlue);
    HGDIOBJ previous = SelectObject(dc, hatch);
    // MERGECOPY: pattern AND source; a white source leaves the pattern.
    HDC source = CreateCompatibleDC(dc);
    // Made compatible with the page's DC, which holds a colour bitmap; the new source DC still
    // holds its monochrome one.
    HBITMAP sourceBitmap = Keep(CreateCompatibleBitmap(dc, 16, 4));
    HGDIOBJ oldSource = SelectObject(source, sourceBitmap);
    PatBlt(source, 0, 0, 16, 4, WHITENESS);
    BitBlt(dc, 0, 0, 16, 4, source, 0, 0, MERGECOPY);
    // PATINVERT over white: the pattern inverted.
    PatBlt(dc, 0, 8, 16, 4, PATINVERT);
    SelectObject(source, oldSource);
    DeleteDC(source);
    SelectObject(dc, previous);
    for (int x = 0; x < 16; ++x) {
        const bool line = x % 8 == 0;
        EXPECT_EQ(GetPixel(dc, x, 1), line ? kRed : kBlue) << x;
        // Inverting red gives cyan and inverting blue gives yellow, so columns 0 and 8 are cyan
        // and the rest yellow.
        EXPECT_EQ(GetPixel(dc, x, 9), line ? RGB(0, 255, 255) : RGB(255, 255, 0)) << x;
    }
}

// Which of the first pixels of a dashed line are the pen's, for each style at 96 dpi.
struct DashCase {
    int style;
    std::vector<int> lengths; // on, off, on, off... in pixels
};

TEST_F(Page, StyledPensDrawTheirDashesAlongAPolyline) {
    const DashCase cases[] = {
        {PS_DASH, {18, 6}},
        {PS_DOT, {3, 3}},
        {PS_DASHDOT, {9, 6, 3, 6}},
        {PS_DASHDOTDOT, {9, 3, 3, 3, 3, 3}},
    };
    for (const auto& c : cases) {
        for (int mode : {OPAQUE, TRANSPARENT}) {
            SCOPED_TRACE(testing::Message()
                         << "style " << c.style << (mode == OPAQUE ? " opaque" : " transparent"));
            Clear(kWhite);
            SetBkMode(dc, mode);
            SetBkColor(dc, kGreen);
            HPEN pen = Keep(CreatePen(c.style, 1, kRed));
            HGDIOBJ previous = SelectObject(dc, pen);
            // Three pieces: the dashes go on from one to the next, round the corner.
            const POINT line[] = {{0, 4}, {10, 4}, {50, 4}, {50, 30}};
            Polyline(dc, line, 4);
            SelectObject(dc, previous);
            std::vector<bool> on;
            // Spreads the run lengths into one flag per pixel, even entries on and odd ones off.
            // The number of entries must be even, or on and off would swap at each wrap. 80 flags
            // are enough for the 50 pixels across and 26 down.
            for (std::size_t i = 0; on.size() < 80; i = (i + 1) % c.lengths.size())
                on.insert(on.end(), static_cast<std::size_t>(c.lengths[i]), i % 2 == 0);
            const COLORREF gap = mode == OPAQUE ? kGreen : kWhite;
            int wrong = 0;
            for (int x = 0; x < 50; ++x)
                wrong += GetPixel(dc, x, 4) != (on[static_cast<std::size_t>(x)] ? kRed : gap);
            // The corner (50, 4) is unit 50 of the line, so the count continues from there. For
            // PS_DASH, with a period of 24, unit 50 is 2 into a dash and must be red. Row 30 is
            // left out because a polyline does not draw its last point.
            for (int y = 4; y < 30; ++y)
                wrong += GetPixel(dc, 50, y) != (on[static_cast<std::size_t>(50 + y - 4)] ? kRed : gap);
            EXPECT_EQ(wrong, 0);
        }
    }
    // A wider pen of a dashed style draws solid.
    Clear(kWhite);
    HPEN wide = Keep(CreatePen(PS_DASH, 2, kBlue));
    HGDIOBJ previous = SelectObject(dc, wide);
    MoveToEx(dc, 0, 40, nullptr);
    LineTo(dc, 40, 40);
    SelectObject(dc, previous);
    // Column 20 would fall in the gap of a one-pixel PS_DASH line, which covers units 18 to 23, so
    // blue here shows that no gap was left.
    EXPECT_EQ(GetPixel(dc, 20, 40), kBlue);
}

TEST_F(Page, DashedRectangleOutlineGoesRoundFromItsTopLeft) {
    HPEN pen = Keep(CreatePen(PS_DOT, 1, kRed));
    SelectObject(dc, pen);
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    SetBkMode(dc, TRANSPARENT);
    Rectangle(dc, 0, 0, 20, 10);
    // Dots of three: 0-2 on, 3-5 off, ... along the top edge, then down the right edge.
    EXPECT_EQ(GetPixel(dc, 0, 0), kRed);
    EXPECT_EQ(GetPixel(dc, 2, 0), kRed);
    EXPECT_EQ(GetPixel(dc, 3, 0), kWhite);
    EXPECT_EQ(GetPixel(dc, 6, 0), kRed);
    // The top edge is 19 units (0..18): the right edge starts at unit 19, off until 23.
    EXPECT_EQ(GetPixel(dc, 19, 0), kRed);
    // With a period of 6, units 19 and 20 down the edge are 1 and 2 into the pattern, so on; unit
    // 21 is 3 into it, so off.
    EXPECT_EQ(GetPixel(dc, 19, 1), kRed);
    EXPECT_EQ(GetPixel(dc, 19, 2), kWhite);
    EXPECT_EQ(GetPixel(dc, 5, 5), kWhite);
}

// The 16 mixes of pen P with destination D, written out.
struct MixCase {
    int mix;
    std::uint32_t (*expected)(std::uint32_t p, std::uint32_t d);
};
constexpr MixCase kMixes[] = {
    {R2_BLACK, [](std::uint32_t, std::uint32_t) { return 0u; }},
    {R2_NOTMERGEPEN, [](std::uint32_t p, std::uint32_t d) { return ~(p | d); }},
    {R2_MASKNOTPEN, [](std::uint32_t p, std::uint32_t d) { return ~p & d; }},
    {R2_NOTCOPYPEN, [](std::uint32_t p, std::uint32_t) { return ~p; }},
    {R2_MASKPENNOT, [](std::uint32_t p, std::uint32_t d) { return p & ~d; }},
    {R2_NOT, [](std::uint32_t, std::uint32_t d) { return ~d; }},
    {R2_XORPEN, [](std::uint32_t p, std::uint32_t d) { return p ^ d; }},
    {R2_NOTMASKPEN, [](std::uint32_t p, std::uint32_t d) { return ~(p & d); }},
    {R2_MASKPEN, [](std::uint32_t p, std::uint32_t d) { return p & d; }},
    {R2_NOTXORPEN, [](std::uint32_t p, std::uint32_t d) { return ~(p ^ d); }},
    {R2_NOP, [](std::uint32_t, std::uint32_t d) { return d; }},
    {R2_MERGENOTPEN, [](std::uint32_t p, std::uint32_t d) { return ~p | d; }},
    {R2_COPYPEN, [](std::uint32_t p, std::uint32_t) { return p; }},
    {R2_MERGEPENNOT, [](std::uint32_t p, std::uint32_t d) { return p | ~d; }},
    {R2_MERGEPEN, [](std::uint32_t p, std::uint32_t d) { return p | d; }},
    {R2_WHITE, [](std::uint32_t, std::uint32_t) { return 0xFFFFFFu; }},
};
// The complements in the table also set the top byte, which a COLORREF read from the page leaves
// at zero, so it is masked off. For R2_NOTCOPYPEN with pen 0xAACC33, ~p is 0xFF5533CC and the
// result 0x5533CC.
COLORREF Mixed(const MixCase& c, COLORREF p, COLORREF d) {
    return c.expected(p, d) & 0xFFFFFF; // COLORREF bytes are channels as well: the mix is bitwise
}

TEST_F(Page, Rop2MixesPensAndShapeFillsWithTheDestination) {
    const COLORREF dest = RGB(0x0F, 0xF0, 0x55), penColour = RGB(0x33, 0xCC, 0xAA),
                   brushColour = RGB(0x81, 0x18, 0x3C);
    HPEN pen = Keep(CreatePen(PS_SOLID, 1, penColour));
    HPEN dashed = Keep(CreatePen(PS_DASH, 1, penColour));
    HBRUSH brush = Keep(CreateSolidBrush(brushColour));
    for (const auto& c : kMixes) {
        SCOPED_TRACE(testing::Message() << "mix " << c.mix);
        Clear(dest);
        SelectObject(dc, pen);
        SelectObject(dc, brush);
        // SetROP2 returns the previous mix, so this holds only while each round puts R2_COPYPEN
        // back before it ends.
        ASSERT_EQ(SetROP2(dc, c.mix), R2_COPYPEN);
        EXPECT_EQ(GetROP2(dc), c.mix);
        MoveToEx(dc, 0, 1, nullptr);
        LineTo(dc, 30, 1);
        Rectangle(dc, 2, 4, 12, 14);
        Ellipse(dc, 20, 4, 40, 24);
        const POINT triangle[] = {{44, 4}, {62, 4}, {44, 22}};
        Polygon(dc, triangle, 3);
        SelectObject(dc, dashed);
        MoveToEx(dc, 0, 40, nullptr);
        LineTo(dc, 30, 40);
        // Not mixed: FillRect.
        RECT r{0, 50, 8, 58};
        FillRect(dc, &r, brush);
        SetROP2(dc, R2_COPYPEN);
        const COLORREF pixelPen = Mixed(c, penColour, dest), pixelFill = Mixed(c, brushColour, dest);
        EXPECT_EQ(GetPixel(dc, 15, 1), pixelPen);
        // Expecting the pen mixed with the bare destination also shows that the fill stays off the
        // outline. A corner drawn twice with R2_XORPEN would return to the destination colour.
        EXPECT_EQ(GetPixel(dc, 2, 4), pixelPen);   // the outline, mixed once at its corner
        EXPECT_EQ(GetPixel(dc, 11, 13), pixelPen); // the far corner
        EXPECT_EQ(GetPixel(dc, 6, 8), pixelFill);
        EXPECT_EQ(GetPixel(dc, 30, 14), pixelFill);
        EXPECT_EQ(GetPixel(dc, 48, 8), pixelFill);
        EXPECT_EQ(GetPixel(dc, 5, 40), pixelPen);                            // a dash
        // Column 20 lies in the gap of units 18 to 23. The DC is still in its default OPAQUE mode
        // with a white background, so gaps are drawn as well, and go through the same mix as the
        // dashes.
        EXPECT_EQ(GetPixel(dc, 20, 40), Mixed(c, RGB(255, 255, 255), dest)); // a gap in the background colour
        EXPECT_EQ(GetPixel(dc, 4, 54), brushColour);
        EXPECT_EQ(GetPixel(dc, 40, 60), dest);
    }
    SelectObject(dc, GetStockObject(BLACK_PEN));
    EXPECT_EQ(SetROP2(dc, 0), 0);
    EXPECT_EQ(SetROP2(dc, R2_WHITE + 1), 0);
}

TEST_F(Page, XorPenDrawnTwiceLeavesThePageAndRestoreDCKeepsTheMix) {
    Clear(RGB(12, 34, 56));
    HPEN pen = Keep(CreatePen(PS_SOLID, 3, RGB(200, 100, 50)));
    SelectObject(dc, pen);
    SetROP2(dc, R2_XORPEN);
    int saved = SaveDC(dc);
    SetROP2(dc, R2_BLACK);
    RestoreDC(dc, saved);
    EXPECT_EQ(GetROP2(dc), R2_XORPEN);
    const POINT zigzag[] = {{2, 2}, {30, 20}, {5, 40}, {60, 60}};
    Polyline(dc, zigzag, 4);
    // The midpoint of the first segment, (2, 2) to (30, 20). Without this check, a pen that draws
    // nothing would pass the comparison below.
    EXPECT_NE(GetPixel(dc, 16, 11), RGB(12, 34, 56));
    // The second pass touches the same pixels as the first, so every XOR is undone, even where the
    // wide segments overlap at a joint.
    Polyline(dc, zigzag, 4);
    int changed = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            changed += GetPixel(dc, x, y) != RGB(12, 34, 56);
    EXPECT_EQ(changed, 0);
}

TEST_F(Page, MaskBltTakesTheForegroundWhereTheMaskIsSet) {
    const COLORREF dest = RGB(0x10, 0x20, 0x30), src = RGB(0xC0, 0x80, 0x40);
    Clear(dest);
    HDC source = CreateCompatibleDC(dc);
    HBITMAP sourceBitmap = Keep(CreateCompatibleBitmap(dc, 8, 8));
    HGDIOBJ oldSource = SelectObject(source, sourceBitmap);
    RECT all{0, 0, 8, 8};
    HBRUSH fill = Keep(CreateSolidBrush(src));
    FillRect(source, &all, fill);
    // Mask rows: 1100 0000 (columns 0 and 1 set), on each of 8 rows.
    const BYTE maskBits[] = {0xC0, 0, 0xC0, 0, 0xC0, 0, 0xC0, 0, 0xC0, 0, 0xC0, 0, 0xC0, 0, 0xC0, 0};
    HBITMAP mask = Keep(CreateBitmap(8, 8, 1, 1, maskBits));
    HBRUSH pattern = Keep(CreateSolidBrush(kGreen));
    SelectObject(dc, pattern);
    // Foreground: the source; background: the destination inverted.
    ASSERT_TRUE(MaskBlt(dc, 4, 4, 4, 2, source, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, DSTINVERT)));
    // Foreground: the destination left; background: the brush. The mask starts at its column 1.
    ASSERT_TRUE(MaskBlt(dc, 20, 4, 4, 2, nullptr, 0, 0, mask, 1, 0, MAKEROP4(0x00AA0029, PATCOPY)));
    // Without a mask: BitBlt with the foreground.
    ASSERT_TRUE(MaskBlt(dc, 40, 4, 4, 2, source, 0, 0, nullptr, 0, 0, MAKEROP4(SRCCOPY, DSTINVERT)));
    const COLORREF inverted = RGB(0xEF, 0xDF, 0xCF);
    const COLORREF row1[] = {src, src, inverted, inverted};
    // Starting at mask column 1, the four pixels read mask columns 1 to 4: the first is set and
    // keeps the destination, the other three are clear and take the green brush.
    const COLORREF row2[] = {dest, kGreen, kGreen, kGreen};
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(GetPixel(dc, 4 + x, 5), row1[x]) << x;
        EXPECT_EQ(GetPixel(dc, 20 + x, 5), row2[x]) << x;
        EXPECT_EQ(GetPixel(dc, 40 + x, 5), src) << x;
    }
    // The copy is two rows high, rows 4 and 5, so row 6 must be untouched.
    EXPECT_EQ(GetPixel(dc, 4, 6), dest);
    // A colour bitmap is no mask.
    EXPECT_FALSE(MaskBlt(dc, 0, 0, 4, 4, source, 0, 0, sourceBitmap, 0, 0, MAKEROP4(SRCCOPY, DSTINVERT)));
    SelectObject(source, oldSource);
    DeleteDC(source);
}

TEST_F(Page, SelectClipRgnWithoutARegionClipsToTheWholeDCAgain) {
    EXPECT_EQ(IntersectClipRect(dc, 10, 10, 20, 20), SIMPLEREGION);
    Clear(kRed);
    EXPECT_EQ(GetPixel(dc, 15, 15), kRed);
    // The clip goes before the outside pixel is read, since GetPixel answers CLR_INVALID for a
    // point outside the clip region. White at (5, 5) then shows that the red fill was held to the
    // 10 to 19 square.
    EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
    EXPECT_EQ(GetPixel(dc, 5, 5), kWhite);
    RECT box{};
    GetClipBox(dc, &box);
    EXPECT_EQ(box.right - box.left, kSize);
    EXPECT_EQ(box.bottom - box.top, kSize);
    Clear(kBlue);
    EXPECT_EQ(GetPixel(dc, 5, 5), kBlue);
    // The last pixel of the page, to catch a restored clip that is one short on the right or
    // bottom.
    EXPECT_EQ(GetPixel(dc, kSize - 1, kSize - 1), kBlue);
    // Only a null region means no clip; a non-null value that is not a region handle is an error.
    EXPECT_EQ(SelectClipRgn(dc, reinterpret_cast<HRGN>(1)), RGN_ERROR);
}

} // namespace
