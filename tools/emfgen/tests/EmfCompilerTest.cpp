// The page-description compiler: descriptions played back, and the errors of bad ones.
#include "tools/emfgen/EmfCompiler.h"

#include "host/gdi/Drawing.h"
#include "host/gdi/EnhMetaFile.h"
#include "host/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace emfgen {
namespace {

using namespace host;

// Exercises CompileDescription in three ways. A valid description is played into a bitmap and its
// pixels are read back, bad descriptions must give an exact message and no bytes, and block
// transfer records are checked field by field at their byte offsets. The tests share no state, and
// each compiles its own text.
TEST(EmfCompiler, ADescriptionPlaysBackAsWritten) {
    const CompileResult result = CompileDescription(R"(# a 10 x 10 mm page
frame 1000 1000
pen 1 solid 50 000000
brush 2 solid 0000FF
select 1
select 2
rect 500 500 1000 1000
select stock 4
polygon 0 0 400 0 0 400
line 0 900 400 900
font 3 300 400 128 "ＭＳ ゴシック"
select 3
textcolor 000000
bkmode transparent
text 500 0 "ステ"
delete 1
)");
    ASSERT_FALSE(result.bytes.empty()) << result.error;
    HENHMETAFILE emf = SetEnhMetaFileBits(static_cast<UINT>(result.bytes.size()), result.bytes.data());
    ASSERT_NE(emf, nullptr);
    ENHMETAHEADER header{};
    GetEnhMetaFileHeader(emf, sizeof header, &header);
    // The frame is kept in hundredths of a millimetre, the unit of the description, so 1000 comes
    // back unchanged.
    EXPECT_EQ(header.rclFrame.right, 1000);
    // Pen 1, brush 2 and font 3 make three handles, and entry 0 of a metafile's handle table is
    // reserved, which gives 4; the later delete does not lower the count.
    EXPECT_EQ(header.nHandles, 4);
    EXPECT_EQ(header.nBytes, result.bytes.size());

    HDC dc = CreateCompatibleDC(nullptr);
    // The 1000-unit frame is played onto 100 pixels, so ten page units make one pixel in the
    // checks below.
    HBITMAP bitmap = CreateBitmap(100, 100, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // A new bitmap has no defined contents, so it is painted white to make untouched pixels
    // recognisable.
    PatBlt(dc, 0, 0, 100, 100, WHITENESS);
    RECT target{0, 0, 100, 100};
    ASSERT_TRUE(PlayEnhMetaFile(dc, emf, &target));
    // Pixel 75,75 is page position 750,750, the middle of the rectangle from 500 to 1000.
    EXPECT_EQ(GetPixel(dc, 75, 75), RGB(0, 0, 255)) << "the brush fills the rectangle";
    // The 50-unit pen is 5 pixels wide and centred on the edge at x = 50, so it reaches about 2.5
    // pixels to each side: 51 is inked and 45 stays white.
    EXPECT_EQ(GetPixel(dc, 51, 75), RGB(0, 0, 0)) << "inside the 5-pixel pen";
    EXPECT_EQ(GetPixel(dc, 45, 75), RGB(255, 255, 255));
    // The triangle's long side runs where x + y = 40 pixels, so 10,10 lies inside it and 35,35
    // outside.
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0, 0, 0)) << "the stock black brush fills the polygon";
    EXPECT_EQ(GetPixel(dc, 35, 35), RGB(255, 255, 255));
    // The text starts at pixel 50,0 and its font is 30 pixels high. Glyph shapes depend on the
    // font in use, so the test counts inked pixels in that area rather than checking particular
    // ones.
    int inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 50; x < 100; ++x)
            inked += GetPixel(dc, x, y) != RGB(255, 255, 255);
    EXPECT_GT(inked, 50) << "the text is drawn";
    // The bitmap has to leave the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteEnhMetaFile(emf);
}

TEST(EmfCompiler, ErrorsNameTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"rect 0 0 1 1\n", "line 1: the description starts with frame"},
        {"frame 1050 1000\n", "line 1: one frame, in whole millimetres"},
        {"frame 1000 1000\npen 1 dotted 1 000000\n",
         "line 2: pen INDEX solid|dash|dot|dashdot|dashdotdot|null|insideframe WIDTH RRGGBB"},
        {"frame 1000 1000\nbrush 1 hatch plaid 000000\n",
         "line 2: brush INDEX solid|null RRGGBB | brush INDEX hatch "
         "horizontal|vertical|fdiagonal|bdiagonal|cross|diagcross RRGGBB"},
        {"frame 1000 1000\nbkcolor blue\n", "line 2: bkcolor RRGGBB"},
        {"frame 1000 1000\nrop2 xor\n",
         "line 2: rop2 black|notmergepen|masknotpen|notcopypen|maskpennot|not|xorpen|notmaskpen|maskpen|"
         "notxorpen|nop|mergenotpen|copypen|mergepennot|mergepen|white"},
        {"frame 1000 1000\npolyfill even\n", "line 2: polyfill alternate|winding"},
        {"frame 1000 1000\nclip 1 2 3\n", "line 2: clip L T R B | clip reset"},
        {"frame 1000 1000\nsetpixel 1 2\n", "line 2: setpixel X Y RRGGBB"},
        {"frame 1000 1000\nextpen 1 cosmetic wavy 1 000000\n",
         "line 2: extpen INDEX cosmetic|geometric solid|dash|dot|dashdot|dashdotdot|null|insideframe WIDTH "
         "RRGGBB"},
        {"frame 1000 1000\nmonobrush 1 2 2 10 012\n", "line 2: monobrush INDEX W H ROW... (rows of 0 and 1)"},
        {"frame 1000 1000\npatternbrush 1 2 1 FF0000\n", "line 2: patternbrush INDEX W H RRGGBB..."},
        {"frame 1000 1000\npatternbrush 1 65 1 FF0000\n", "line 2: patternbrush INDEX W H RRGGBB..."},
        {"frame 1000 1000\npatblt 0 0 10 10 copy\n", "line 2: patblt X Y W H ROP"},
        {"frame 1000 1000\nbitblt 0 0 10 10 srccopy 0 0 mask 1 1 1\n",
         "line 2: bitblt X Y W H ROP SX SY bitmap W H RRGGBB..."},
        {"frame 1000 1000\nbitblt 0 0 10 10 srccopy 0 0 bitmap 1 1 FF0000 00FF00\n",
         "line 2: bitblt X Y W H ROP SX SY bitmap W H RRGGBB..."},
        {"frame 1000 1000\nstretchblt 0 0 10 10 srccopy 0 0 1 bitmap 1 1 FF0000\n",
         "line 2: stretchblt X Y W H ROP SX SY SW SH bitmap W H RRGGBB..."},
        {"frame 1000 1000\nstretchdibits 0 0 10 10 0xGG 0 0 1 1 bitmap 1 1 FF0000\n",
         "line 2: stretchdibits X Y W H ROP SX SY SW SH bitmap W H RRGGBB..."},
        {"frame 1000 1000\nmaskblt 0 0 10 10 srccopy dstinvert 0 0 0 0 bitmap 1 1 FF0000\n",
         "line 2: maskblt X Y W H FOREROP BACKROP SX SY MX MY [bitmap W H RRGGBB...] mask W H ROW..."},
        {"frame 1000 1000\ntextcolor red\n", "line 2: textcolor RRGGBB"},
        {"frame 1000 1000\n\ntext 1 2 no quotes\n", "line 3: text X Y \"TEXT\""},
        {"frame 1000 1000\npolygon 1 2 3\n", "line 2: polygon X Y X Y ..."},
        {"frame 1000 1000\nspin 3\n", "line 2: unknown statement \"spin\""},
        {"", "the description has no frame"},
    };
    for (const Case& c : cases) {
        const CompileResult result = CompileDescription(c.text);
        EXPECT_TRUE(result.bytes.empty()) << c.text;
        EXPECT_EQ(result.error, c.error) << c.text;
    }
}

TEST(EmfCompiler, TransfersCarryTheirBitmapsWithinTheRecord) {
    // Each transfer with an inline bitmap: the record is followed by nothing but the next record, and
    // the bitmap's offsets and sizes lie inside it.
    const CompileResult result =
        CompileDescription("frame 1000 1000\n"
                           "bitblt 0 0 200 100 srccopy 0 0 bitmap 2 1 FF0000 00FF00\n"
                           "maskblt 0 0 200 100 srccopy patcopy 0 0 0 0 bitmap 2 1 "
                           "FF0000 00FF00 mask 2 1 10\n");
    ASSERT_FALSE(result.bytes.empty()) << result.error;
    std::size_t at = 0;
    // Reads a 32-bit field of the current record. It captures the position by reference, so moving
    // `at` makes the same offsets apply to the next record; memcpy avoids any alignment demand on
    // the byte vector.
    const auto field = [&](std::size_t offset) {
        std::uint32_t v = 0;
        std::memcpy(&v, result.bytes.data() + at + offset, 4);
        return v;
    };
    // Every metafile record starts with its type at offset 0 and its size at offset 4, so adding
    // the size leads to the next record.
    at = field(4); // past the header record
    ASSERT_EQ(field(0), EMR_BITBLT);
    const std::uint32_t bitbltSize = field(4);
    EXPECT_EQ(field(84), 100u); // the header right after the fixed part
    EXPECT_EQ(field(88), 40u);  // BITMAPINFOHEADER, no colour table
    EXPECT_EQ(field(92), 140u); // then the rows
    // Two pixels are 6 bytes, padded to a multiple of four.
    EXPECT_EQ(field(96), 8u);   // one row of two 24-bit pixels, padded
    // 100 bytes of fixed part, 40 of header and 8 of rows.
    EXPECT_EQ(bitbltSize, 148u);
    at += bitbltSize;
    ASSERT_EQ(field(0), EMR_MASKBLT);
    // The background's operation code, F0, sits in the top byte above the whole foreground code
    // 00CC0020.
    EXPECT_EQ(field(40), 0xF0CC0020u); // MAKEROP4(SRCCOPY, PATCOPY)
    // The fixed part is 128 bytes and the source takes 40 + 8 = 48, so the mask's header starts at
    // 176.
    EXPECT_EQ(field(112), 128u + 48u); // the mask after the source
    EXPECT_EQ(field(116), 48u);        // header and two colours
    // Two one-bit pixels fit in one byte, but the row is padded to four.
    EXPECT_EQ(field(124), 4u);
    // The mask adds 48 + 4 = 52 bytes, which makes the record 228 long.
    EXPECT_EQ(field(4), 128u + 48u + 52u);
}

} // namespace
} // namespace emfgen
