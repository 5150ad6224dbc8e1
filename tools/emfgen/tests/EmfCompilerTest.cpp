// The page-description compiler: descriptions played back, and the errors of bad ones.
#include "tools/emfgen/EmfCompiler.h"

#include "host/gdi/Drawing.h"
#include "host/gdi/EnhMetaFile.h"
#include "host/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <string>

namespace emfgen {
namespace {

using namespace host;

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
    EXPECT_EQ(header.rclFrame.right, 1000);
    EXPECT_EQ(header.nHandles, 4);
    EXPECT_EQ(header.nBytes, result.bytes.size());

    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(100, 100, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, 100, 100, WHITENESS);
    RECT target{0, 0, 100, 100};
    ASSERT_TRUE(PlayEnhMetaFile(dc, emf, &target));
    EXPECT_EQ(GetPixel(dc, 75, 75), RGB(0, 0, 255)) << "the brush fills the rectangle";
    EXPECT_EQ(GetPixel(dc, 51, 75), RGB(0, 0, 0)) << "inside the 5-pixel pen";
    EXPECT_EQ(GetPixel(dc, 45, 75), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(0, 0, 0)) << "the stock black brush fills the polygon";
    EXPECT_EQ(GetPixel(dc, 35, 35), RGB(255, 255, 255));
    int inked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 50; x < 100; ++x)
            inked += GetPixel(dc, x, y) != RGB(255, 255, 255);
    EXPECT_GT(inked, 50) << "the text is drawn";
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
        {"frame 1000 1000\npen 1 dotted 1 000000\n", "line 2: pen INDEX solid|null WIDTH RRGGBB"},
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

} // namespace
} // namespace emfgen
