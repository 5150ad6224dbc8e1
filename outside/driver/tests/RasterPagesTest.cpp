// Pages drawn by the rendering module through the raster drawing module, compared pixel by pixel with
// the same page drawn straight with cairo (no antialiasing), in both orientations and at 300 and 600 dpi.
#include "outside/driver/DriverCore.h"
#include "outside/driver/PageDifference.h"
#include "outside/driver/PageImage.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

namespace {

using driver::PageImage;

// The test pages' logical size in pixels, six bands in either direction (so that a record drawn again in
// every band would cancel its own inversions); the drawings keep inside the square both orientations share.
constexpr int kPortraitWidth = 320;
constexpr int kPortraitHeight = 360;

struct Setting {
    bool landscape;
    int dpi;
};

// The setting as test names show it.
void PrintTo(const Setting& s, std::ostream* os) {
    *os << (s.landscape ? "landscape " : "portrait ") << s.dpi << " dpi";
}

std::string Name(const Setting& s) {
    return std::string(s.landscape ? "Landscape" : "Portrait") + std::to_string(s.dpi);
}

std::optional<PageImage> Render(const std::string& jobKeys, const std::string& body,
                                const std::string& folder, const char* format, const char* file);

std::optional<PageImage> Render(const std::string& jobKeys, const std::string& body,
                                const std::string& folder) {
    return Render(jobKeys, body, folder, "pbm", "page-001.pbm");
}

std::optional<PageImage> Render(const std::string& jobKeys, const std::string& body,
                                const std::string& folder, const char* format, const char* file) {
    orbtest::ScopedEnvironment environment;
    environment.Set("ORB_DRIVER_PAGES", folder.c_str());
    environment.Set("ORB_DRIVER_LOG", nullptr);
    environment.Set("ORB_DRIVER_RESULTS", nullptr);
    std::string error;
    const std::string job = "config = " + std::string(ORB_DRIVER_DIR) +
                            "/RASTER.INI\n"
                            "page-width = " +
                            std::to_string(kPortraitWidth) +
                            "\npage-height = " + std::to_string(kPortraitHeight) +
                            "\npage-options = 1\noutput-format = " + format + "\n" + jobKeys;
    auto description = driver::ParseJobDescription(job, "", error);
    EXPECT_TRUE(description) << error;
    auto list = driver::ParseDisplayList("page\n" + body + "endpage\nenddoc\n", error);
    EXPECT_TRUE(list) << error;
    if (!description || !list)
        return std::nullopt;
    auto core = driver::DriverCore::Load(*description, error);
    EXPECT_TRUE(core) << error;
    if (!core || core->Play(*list) != 1)
        return std::nullopt;
    PageImage page;
    if (!driver::ReadPnm(folder + "/" + file, page)) {
        ADD_FAILURE() << "no page " << file;
        return std::nullopt;
    }
    return page;
}

// A page drawn straight with cairo in logical coordinates: black on white, no antialiasing.
class Reference {
public:
    Reference(int width, int height, const std::function<void(cairo_t*)>& draw)
        : surface_(cairo_image_surface_create(CAIRO_FORMAT_A8, width, height)) {
        cairo_t* cr = cairo_create(surface_);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_rgba(cr, 0, 0, 0, 1);
        draw(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface_);
    }
    ~Reference() { cairo_surface_destroy(surface_); }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;
    bool Black(int x, int y) const {
        return cairo_image_surface_get_data(surface_)[y * cairo_image_surface_get_stride(surface_) + x] != 0;
    }

private:
    cairo_surface_t* surface_;
};

// Whether the logical pixel (x, y) of the rendered page is black: a landscape page lies on the portrait
// sheet turned a quarter counter-clockwise.
bool LogicalBlack(const PageImage& page, bool landscape, int x, int y) {
    return landscape ? page.Black(y, page.height - 1 - x) : page.Black(x, y);
}

struct PageCase {
    const char* name;
    std::string body;
    std::function<void(cairo_t*, int dpi)> reference;
    int tolerance; // widest difference group allowed: 0 where the pixels are exact
};

void StrokeRound(cairo_t* cr, double width) {
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void Star(cairo_t* cr) {
    const int p[] = {150, 10, 240, 280, 10, 100, 290, 100, 60, 280};
    cairo_move_to(cr, p[0], p[1]);
    for (int i = 2; i < 10; i += 2)
        cairo_line_to(cr, p[i], p[i + 1]);
    cairo_close_path(cr);
}

// Each source bit as an s × s square, black where the bit is 0 (palette: 0 black, 1 white).
void Bits(cairo_t* cr, const unsigned char* rows, int width, int height, int x, int y, int s,
          bool blackOnSet) {
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const bool set = (rows[r] >> (7 - c) & 1) != 0;
            if (set == blackOnSet)
                cairo_rectangle(cr, x + c * s, y + r * s, s, s);
        }
    }
    cairo_fill(cr);
}

const unsigned char kChecker[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
const unsigned char kGlyph[8] = {0xFF, 0xC0, 0xC0, 0xFC, 0xC0, 0xC0, 0xC0, 0xC0};

// A one-bit source of 8 × 8 (palette 0 black, 1 white) with the given rows, as bitblt bytes.
std::string OneBitSource(const unsigned char rows[8]) {
    std::string text = " w:0 w:0 d:8 d:8 d:4 d:8 d:0 0 0 0 0 255 255 255 0";
    for (int r = 0; r < 8; ++r)
        text += " " + std::to_string(rows[r]) + " 0 0 0";
    return text;
}

// A four-bit source of 2 x 1 pixels, indexes 0 and 1, with a palette of 16 entries: 0 black, the
// others white.
std::string FourBitSource() {
    std::string text = " w:1 w:0 d:2 d:1 d:4 d:64 d:0 0 0 0 0";
    for (int entry = 1; entry < 16; ++entry)
        text += " 255 255 255 0";
    return text + " 0x01 0 0 0";
}

// An eight-bit run-length source of 4 x 2 pixels (bottom row first: four of index 7, a line end, four of
// index 9, the end), with ten palette entries: 7 black, the others white.
std::string RunLengthSource() {
    std::string text = " w:2 w:1 d:4 d:2 d:4 d:40 d:8";
    for (int entry = 0; entry < 10; ++entry)
        text += entry == 7 ? " 0 0 0 0" : " 255 255 255 0";
    return text + " 4 7 0 0 4 9 0 1";
}

std::vector<PageCase> Cases() {
    return {
        {"FilledRectangle", "record 6 0x08 2 20 30 120 90\n",
         [](cairo_t* cr, int) {
             cairo_rectangle(cr, 20, 30, 100, 60);
             cairo_fill(cr);
         },
         0},
        {"WidePolyline", "pen 0 10 5 0 0xFFFFFF\nrecord 18 0x04 3 20 200 150 260 280 40\n",
         [](cairo_t* cr, int) {
             cairo_move_to(cr, 20.5, 200.5);
             cairo_line_to(cr, 150.5, 260.5);
             cairo_line_to(cr, 280.5, 40.5);
             StrokeRound(cr, 5);
         },
         5},
        {"AlternateFill", "record 20 0x08 5 150 10 240 280 10 100 290 100 60 280\n",
         [](cairo_t* cr, int) {
             Star(cr);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             cairo_fill(cr);
         },
         2},
        {"WindingFill", "record 22 0x08 5 150 10 240 280 10 100 290 100 60 280\n",
         [](cairo_t* cr, int) {
             Star(cr);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
             cairo_fill(cr);
         },
         2},
        {"Bezier", "pen 0 10 3 0 0xFFFFFF\nrecord 1 0x04 4 20 20 100 250 200 -50 280 200\n",
         [](cairo_t* cr, int) {
             cairo_move_to(cr, 20.5, 20.5);
             cairo_curve_to(cr, 100.5, 250.5, 200.5, -49.5, 280.5, 200.5);
             StrokeRound(cr, 3);
         },
         3},
        {"Ellipse", "record 7 0x08 0 30 40 250 200\n",
         [](cairo_t* cr, int) {
             cairo_save(cr);
             cairo_translate(cr, 140, 120);
             cairo_scale(cr, 110, 80);
             cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
             cairo_restore(cr);
             cairo_fill(cr);
         },
         2},
        {"RoundRectangle", "record 72 0x08 0 30 40 250 200 60 40\n",
         [](cairo_t* cr, int) {
             const double x = 30, y = 40, w = 220, h = 160, rx = 30, ry = 20;
             const double corners[4][3] = {{x + w - rx, y + ry, -M_PI / 2},
                                           {x + w - rx, y + h - ry, 0},
                                           {x + rx, y + h - ry, M_PI / 2},
                                           {x + rx, y + ry, M_PI}};
             for (const auto& c : corners) {
                 cairo_save(cr);
                 cairo_translate(cr, c[0], c[1]);
                 cairo_scale(cr, rx, ry);
                 cairo_arc(cr, 0, 0, 1, c[2], c[2] + M_PI / 2);
                 cairo_restore(cr);
             }
             cairo_close_path(cr);
             cairo_fill(cr);
         },
         2},
        {"DashedLine", "pen 1 10 1 0 0xFFFFFF\nrecord 18 0x04 2 10 150 290 150\n",
         [](cairo_t* cr, int dpi) {
             // The driver's dash: an eighth of an inch plus the width, the gap a twenty-fourth plus it.
             const double dashes[] = {dpi / 8 + 1.0, dpi / 24 + 1.0};
             cairo_set_dash(cr, dashes, 2, 0);
             cairo_move_to(cr, 10.5, 150.5);
             cairo_line_to(cr, 290.5, 150.5);
             StrokeRound(cr, 1);
         },
         2},
        {"HorizontalHatch", "brush 2 0 0 0xFFFFFF\nrecord 6 0x08 2 0 0 200 200\n",
         [](cairo_t* cr, int dpi) {
             // Rows 7 and 8 of each 16-row cell, the cell grown with the resolution.
             const int s = dpi / 300;
             for (int y = 0; y < 200; ++y) {
                 const int row = y % (16 * s);
                 if (row >= 7 * s && row < 9 * s)
                     cairo_rectangle(cr, 0, y, 200, 1);
             }
             cairo_fill(cr);
         },
         0},
        {"ClipRectangle", "clip 0x01 50 50 150 120\nrecord 6 0x08 2 0 0 300 300\n",
         [](cairo_t* cr, int) {
             cairo_rectangle(cr, 50, 50, 100, 70);
             cairo_fill(cr);
         },
         0},
        {"XorAcrossBands",
         "mix 0x0707\nbrush 0 0 0xFFFFFF 0xFFFFFF\nrecord 6 0x08 2 20 20 200 250\nrecord 6 0x08 2 100 100 "
         "280 290\n",
         [](cairo_t* cr, int) {
             cairo_rectangle(cr, 20, 20, 180, 230);
             cairo_rectangle(cr, 100, 100, 180, 190);
             cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
             cairo_fill(cr);
         },
         0},
        {"Spans", "record 80 0x08 0\nrecord 4 0 3 0 150 20 60 100 140\nrecord 81 0 0\n",
         [](cairo_t* cr, int) {
             cairo_rectangle(cr, 20, 150, 40, 1);
             cairo_rectangle(cr, 100, 150, 40, 1);
             cairo_fill(cr);
         },
         0},
        {"ClipEndsWithTheBand",
         "record 6 0x08 2 20 200 100 280\nclip 0x01 150 20 250 60\nrecord 6 0x08 2 0 0 300 100\n",
         [](cairo_t* cr, int) {
             cairo_rectangle(cr, 20, 200, 80, 80);
             cairo_rectangle(cr, 150, 20, 100, 40);
             cairo_fill(cr);
         },
         0},
        {"BandSection", "record 6 0x08 2 0 280 20 300\nband 1\nrecord 6 0x08 2 0 0 300 300\nband 3\n",
         [](cairo_t* cr, int) {
             // A band section draws in its own 64 rows only; what comes before any band line, everywhere.
             cairo_rectangle(cr, 0, 64, 300, 64);
             cairo_rectangle(cr, 0, 280, 20, 20);
             cairo_fill(cr);
         },
         0},
        {"PolygonList",
         "record 16406 0x08 2 d:4 d:4 20 20 120 20 120 120 20 120 150 150 250 150 250 250 150 250\n",
         [](cairo_t* cr, int) {
             cairo_rectangle(cr, 20, 20, 100, 100);
             cairo_rectangle(cr, 150, 150, 100, 100);
             cairo_fill(cr);
         },
         2},
        {"Pie", "record 39 0x88 0 d:50 d:50 d:250 d:250 d:250 d:150 d:150 d:50 d:1 d:0\n",
         [](cairo_t* cr, int) {
             // From the ray at 0 degrees counter-clockwise to the one at the top: the upper right quarter.
             cairo_move_to(cr, 150, 150);
             cairo_arc_negative(cr, 150, 150, 100, 0, -M_PI / 2);
             cairo_close_path(cr);
             cairo_fill(cr);
         },
         2},
        {"SpanBands", "record 80 0x08 0\nrecord 5 0 1 2 100 110 30 80 0\nrecord 81 0 0\n",
         [](cairo_t* cr, int) {
             cairo_rectangle(cr, 30, 100, 50, 10);
             cairo_fill(cr);
         },
         0},
        {"Pixels", "record 256 0 0 40 40 d:0\nrecord 256 0 0 41 40 d:0\nrecord 256 0x80 0 d:200 d:7 d:0\n",
         [](cairo_t* cr, int) {
             cairo_rectangle(cr, 40, 40, 2, 1);
             cairo_rectangle(cr, 200, 7, 1, 1);
             cairo_fill(cr);
         },
         0},
        {"SourcePaint",
         "record 6 0x08 2 0 0 100 100\nbitblt 0xEE 0xEE 20 20 52 52 0 0 8 8 0 0 source" +
             OneBitSource(kChecker) + "\n",
         [](cairo_t* cr, int) {
             // S or D: the source's white squares appear on the black square, its black ones change nothing.
             cairo_rectangle(cr, 0, 0, 100, 100);
             cairo_fill(cr);
             cairo_set_source_rgba(cr, 0, 0, 0, 0);
             Bits(cr, kChecker, 8, 8, 20, 20, 4, true);
         },
         0},
        {"FourBitSource", "bitblt 0xCC 0xCC 200 200 240 220 0 0 2 1 0 0 source" + FourBitSource() + "\n",
         [](cairo_t* cr, int) {
             // Index 0 (black) then index 1 (white), each scaled to 20 x 20.
             cairo_rectangle(cr, 200, 200, 20, 20);
             cairo_fill(cr);
         },
         0},
        {"UserDashes", "pen 7 10 1 0 0xFFFFFF 3 1\nrecord 18 0x04 2 10 170 290 170\n",
         [](cairo_t* cr, int dpi) {
             // The entries are points: 3 on, 1 off, in pixels at the resolution.
             const double dashes[] = {3.0 * (dpi / 72), 1.0 * (dpi / 72)};
             cairo_set_dash(cr, dashes, 2, 0);
             cairo_move_to(cr, 10.5, 170.5);
             cairo_line_to(cr, 290.5, 170.5);
             StrokeRound(cr, 1);
         },
         2},
        {"RunLengthSource", "bitblt 0xCC 0xCC 100 250 140 270 0 0 4 2 0 0 source" + RunLengthSource() + "\n",
         [](cairo_t* cr, int) {
             // Decoded: the top row white (index 9), the bottom row black (index 7).
             cairo_rectangle(cr, 100, 260, 40, 10);
             cairo_fill(cr);
         },
         0},
        {"ScaledBitmap", "bitblt 0xCC 0xCC 40 40 104 104 0 0 8 8 0 0 source" + OneBitSource(kChecker) + "\n",
         [](cairo_t* cr, int) { Bits(cr, kChecker, 8, 8, 40, 40, 8, false); }, 0},
        {"MaskedBitmap",
         "bitblt 0xCC 0xAA 40 40 48 48 0 0 8 8 0 0 source" +
             OneBitSource(std::array<unsigned char, 8>{}.data()) + " mask" + OneBitSource(kChecker) + "\n",
         [](cairo_t* cr, int) { Bits(cr, kChecker, 8, 8, 40, 40, 1, true); }, 0},
        {"Glyphs",
         "textcolor 0\nglyph 60 60 0 8 8 255 192 192 252 192 192 192 192\n"
         "glyph 100 60 3 8 8 255 192 192 252 192 192 192 192\nglyph 140 60 0x8003 8 8 0 0 0 0 0 0 0 0\n",
         [](cairo_t* cr, int) {
             for (int x : {60, 100, 140})
                 Bits(cr, kGlyph, 8, 8, x, 60, 1, true);
         },
         0},
    };
}

class RasterPages : public ::testing::TestWithParam<Setting> {
protected:
    orbtest::TempRoot root_;
};

TEST_P(RasterPages, AgreeWithTheSamePageDrawnStraight) {
    const Setting setting = GetParam();
    const std::string keys = "orientation = " + std::string(setting.landscape ? "2" : "1") +
                             "\nx-resolution = " + std::to_string(setting.dpi) +
                             "\ny-resolution = " + std::to_string(setting.dpi) + "\n";
    const int width = setting.landscape ? kPortraitHeight : kPortraitWidth;
    const int height = setting.landscape ? kPortraitWidth : kPortraitHeight;
    for (const PageCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const auto page = Render(keys, c.body, root_.path());
        ASSERT_TRUE(page);
        ASSERT_EQ(page->width, kPortraitWidth) << "the sheet stays portrait";
        ASSERT_EQ(page->height, kPortraitHeight);
        const Reference reference(width, height, [&](cairo_t* cr) { c.reference(cr, setting.dpi); });
        const auto groups = driver::DifferenceGroups(
            width, height, [&](int x, int y) { return LogicalBlack(*page, setting.landscape, x, y); },
            [&](int x, int y) { return reference.Black(x, y); });
        if (c.tolerance == 0)
            EXPECT_TRUE(groups.empty()) << driver::DifferenceBeyond(groups, 0);
        else
            EXPECT_EQ(driver::DifferenceBeyond(groups, c.tolerance), "");
    }
}

// A grey fill keeps its level through the tone curve on a grey page; a one-bit page screens it: the
// share of black pixels in the filled square follows the level, and the paper around stays white.
TEST(RasterGreyPages, KeepLevelsThroughTheToneCurveAndOneBitPagesScreenThem) {
    orbtest::TempRoot root;
    const struct {
        const char* keys;
        const char* file;
        int level; // of the grey square after the tone curve
    } cases[] = {
        {"render-options = 0x08\n", "page-001.pgm", 128},
        {"render-options = 0x08\ntone-level = 1\n", "page-001.pgm", 179}, // (51, 102)-(153, 204)
        {"render-options = 0x08\ntone-level = 5\n", "page-001.pgm", 77},  // (102, 51)-(204, 153)
        {"", "page-001.pbm", 128},
        {"tone-level = 1\n", "page-001.pbm", 179},
        {"tone-level = 5\n", "page-001.pbm", 77},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        const auto page = Render(c.keys, "brush 0 0 0x808080 0xFFFFFF\nrecord 6 0x08 2 8 8 72 72\n",
                                 root.path(), "pbm", c.file);
        ASSERT_TRUE(page);
        if (page->depth == 8) {
            EXPECT_EQ(page->rows[20 * page->bytesPerRow + 20], c.level);
            EXPECT_EQ(page->rows[0], 255) << "the paper stays white";
            continue;
        }
        // 64 x 64 pixels: whole cells of the 8 x 8 screen, which turns a pixel black per 4 levels.
        int black = 0;
        for (int y = 8; y < 72; ++y) {
            for (int x = 8; x < 72; ++x)
                black += page->Black(x, y);
        }
        EXPECT_NEAR(black, 64 * 64 * (255 - c.level) / 255, 64 * 2);
        EXPECT_FALSE(page->Black(0, 0)) << "the paper stays white";
        EXPECT_FALSE(page->Black(72, 72));
    }
}

TEST(RasterPagesInOneDocument, StartWhite) {
    orbtest::TempRoot root;
    // The second page draws a small square on the rows of the first page's square: none of the first
    // page's pixels may remain beside it.
    const auto second =
        Render("", "record 6 0x08 2 0 0 100 100\nendpage\npage\nrecord 6 0x08 2 200 50 210 60\n", root.path(),
               "pbm", "page-002.pbm");
    ASSERT_TRUE(second);
    int black = 0;
    for (int y = 0; y < second->height; ++y) {
        for (int x = 0; x < second->width; ++x)
            black += second->Black(x, y);
    }
    EXPECT_EQ(black, 100) << "the second page's square alone";
    PageImage first;
    ASSERT_TRUE(driver::ReadPnm(root.path() + "/page-001.pbm", first));
    EXPECT_TRUE(first.Black(50, 50));
}

// Pages reviewed by eye and kept as pictures (tests/golden, docs/raster-*.png): the same pixels again.
TEST(RasterGoldenPages, DrawAsReviewed) {
    for (const char* name : {"patterns", "transfers"}) {
        SCOPED_TRACE(name);
        orbtest::TempRoot root;
        std::ifstream in((std::string(ORB_GOLDEN_DIR) + "/") + name + ".txt");
        std::ostringstream text;
        text << in.rdbuf();
        const std::string list = text.str();
        // The golden lists are whole documents; Render adds its own page brackets around a body.
        const std::size_t begin = list.find("page\n") + 5, end = list.rfind("endpage");
        ASSERT_LT(begin, end);
        PageImage golden;
        ASSERT_TRUE(driver::ReadPng((std::string(ORB_GOLDEN_DIR) + "/") + name + ".png", golden));
        const auto page =
            Render("page-width = 600\npage-height = 400\nx-resolution = 300\ny-resolution = 300\n",
                   list.substr(begin, end - begin), root.path());
        ASSERT_TRUE(page);
        ASSERT_EQ(page->width, golden.width);
        ASSERT_EQ(page->height, golden.height);
        int differing = 0;
        for (int y = 0; y < golden.height; ++y) {
            for (int x = 0; x < golden.width; ++x)
                differing += page->Black(x, y) != golden.Black(x, y);
        }
        EXPECT_EQ(differing, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, RasterPages,
                         ::testing::Values(Setting{false, 300}, Setting{true, 300}, Setting{false, 600},
                                           Setting{true, 600}),
                         [](const auto& info) { return Name(info.param); });

} // namespace
