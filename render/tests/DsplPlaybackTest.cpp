// Display-list playback, path painting and the drawing attributes, compared as call logs of the
// recording drawing module. Each table is one golden file: every case starts a document and a page,
// moves to the first band and plays its drawing commands.
#include "render/tests/DsplFixture.h"

#include "outside/driver/DisplayList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of a table. The text in commands is parsed as a display list and job lists the job
// values that differ from the fixture's job. The last two members have defaults, so a row usually
// gives just a name and its commands. The name is written into the golden log as a heading, so
// renaming a case changes the expected file too.
struct PlayCase {
    const char* name;
    const char* commands;
    dspltest::Changes job = {};
    // Copied into the state block by hand, because no job value in these tables sets it. Two rows
    // with the same commands can therefore differ in this flag alone.
    bool shrinkNullPen = false;
};

class DsplPlaybackTest : public dspltest::DsplFixture {
protected:
    // The calls of `c`'s commands after the first band's origin, each command's result in the log.
    std::string Played(const PlayCase& c) {
        // Filled by the parser when it refuses the text. The message is printed with the case
        // name, so a mistyped row can be told from a playback difference.
        std::string error;
        const auto list = driver::ParseDisplayList(c.commands, error);
        EXPECT_TRUE(list) << c.name << ": " << error;
        auto core = Core(Job(c.job));
        // A core that is missing or does not start has no expectation of its own here. The
        // returned text lands in the joined log instead, where the comparison with the golden file
        // shows it. The check also keeps the code below from using an empty list or a null core.
        if (!list || core == nullptr || core->StartDoc() != 1)
            return "not started";
        host::DWORD bands[2] = {};
        EXPECT_EQ(core->StartPage(bands), 1);
        EXPECT_EQ(core->MoveOrigin(0, 0), 1);
        // The state block exists only while a document is open, so this has to follow StartDoc. It
        // also has to come before the commands, which read it while they paint.
        core->state()->shrinkNullPen = c.shrinkNullPen ? 1 : 0;
        // Throws away the calls made by the start, the page and the origin. Left in, they would be
        // repeated under each heading of the golden file.
        TakeLog();
        // A failing command does not end the case. The commands after it are still played and
        // their calls are logged as well.
        for (const driver::DisplayCommand& command : *list)
            core->PlayDrawing(command);
        // Taken before EndDoc, so the calls that close the document stay out of the golden text.
        // The TakeLog after EndDoc drops those calls, and the next case begins with an empty log.
        std::string log = TakeLog();
        EXPECT_EQ(core->EndDoc(), 1);
        TakeLog();
        return "== " + std::string(c.name) + "\n" + log;
    }
    // Joins the logs of the cases in table order and compares them once, against a single golden
    // file. Adding, moving or renaming a row therefore changes that file, even when the calls of
    // the other rows stay the same.
    void ExpectTable(const std::string& golden, const std::vector<PlayCase>& cases) {
        std::string logs;
        for (const PlayCase& c : cases)
            logs += Played(c);
        dspltest::ExpectGolden(golden, logs);
    }
};

// A render-options value that turns on the widening of thin shapes. StartDoc keeps this bit in the
// state block's widening field. It is text because job changes are given as text.
constexpr const char* kWiden = "0x80";

// A record is written as type, flags, count and data. Flag 4 strokes, 8 fills and 12 does both,
// while 0x80 makes the coordinates 32 bits wide, so 0x84 is a stroked record that can hold 100000.
// Adding 0x4000 to a polygon type makes it a list: 0x4014 is type 20 with a count of polygons,
// then one 32-bit point count for each polygon, then the points of them all.
TEST_F(DsplPlaybackTest, LinesCurvesAndPolygons) {
    // A curve uses one starting point and three points a segment, so 7 points are two segments.
    // The 6 points that continue it leave 5 after the first: one segment and two over. In the
    // figures case the polyline after record 23 starts at 20,20, where the earlier polyline ended,
    // so a last point that outlived record 23 would wrongly make it a continuation. The mixes
    // choose the ROP: 0x0404 gives 0x0F, which widens, and 0x0B0B gives 0xAA, which does not.
    ExpectTable(
        "play-lines-curves-polygons",
        {
            {"polyline joins the next without a doubled point",
             "beginpath 0\nrecord 18 0 3 0 0 10 0 10 10\nrecord 18 0 2 10 10 20 20\nendpath 4"},
            {"polyline continuing elsewhere draws its first point",
             "beginpath 0\nrecord 18 0 2 0 0 10 0\nrecord 18 0 2 11 11 20 20\nendpath 4"},
            {"curve of 7 points, then 6 points continuing",
             "beginpath 0\nrecord 1 0 7 0 0 1 1 2 2 3 3 4 4 5 5 6 6\n"
             "record 1 0 6 7 7 8 8 9 9 10 10 11 11 12 12\nendpath 4"},
            {"curve continuing with 4 points: a line to the first, one segment",
             "beginpath 0\nrecord 18 0 2 0 0 5 5\nrecord 1 0 4 6 6 7 7 8 8 9 9\nendpath 4"},
            {"curve with two points left, the first equal to the last sent",
             "beginpath 0\nrecord 1 0 6 0 0 1 1 2 2 3 3 3 3 4 4\nendpath 4"},
            {"curve after a polyline ending at its first point",
             "beginpath 0\nrecord 18 0 2 0 0 5 5\nrecord 1 0 5 5 5 6 6 7 7 8 8 9 9\nendpath 4"},
            {"wide polyline and curve", "record 18 0x84 3 0 0 100000 0 100000 5\n"
                                        "record 1 0x84 4 0 0 1 1 2 2 3 3"},
            {"winding polygon filled", "record 20 8 4 0 0 10 0 10 10 0 10"},
            {"alternate polygon stroked", "record 22 4 3 0 0 10 0 5 5"},
            {"one-pixel-high polygon widened (ROP 0x0F)",
             "mix 0x0404\nrecord 22 8 5 0 0 10 0 10 1 0 1 0 0",
             {{"render-options", kWiden}}},
            {"one-pixel-wide polygon (second shape) widened",
             "record 20 8 4 0 0 0 10 1 10 1 0",
             {{"render-options", kWiden}}},
            {"thin polygon not widened without the widening option", "record 22 8 4 0 0 10 0 10 1 0 1"},
            {"thin polygon not widened when only stroked",
             "record 22 4 4 0 0 10 0 10 1 0 1",
             {{"render-options", kWiden}}},
            {"thin polygon not widened with ROP 0xAA",
             "mix 0x0B0B\nrecord 22 8 4 0 0 10 0 10 1 0 1",
             {{"render-options", kWiden}}},
            {"polygon list, the thin one widened",
             "record 0x4014 8 2 d:4 d:4 0 0 5 0 5 5 0 5 10 10 20 10 20 11 10 11",
             {{"render-options", kWiden}}},
            {"alternate polygon list, wide", "record 0x4016 0x88 2 d:3 d:3 0 0 5 0 5 5 10 10 20 10 20 20"},
            {"figures continue or end the run",
             "beginpath 0\nrecord 3 0 0 1 2 3 4 5 6 7 8 9 10\nrecord 18 0 2 9 10 20 20\n"
             "record 23 0 0 1 1 2 2 3 3 4 4 5 5\nrecord 18 0 2 20 20 30 30\nendpath 4"},
            {"figures 39 and 7, wide", "record 39 0x84 0 1 2 3 4 5 6 7 8 9 10\nrecord 7 0x84 0 -1 -2 3 4"},
        });
}

// For type 6 the count is of corner points, two a rectangle, so a count of 4 means two rectangles.
// Type 72 ignores that scheme: its count is 0 and six values follow, the two corners and then the
// ellipse's width and height. With sides of 10 and 8, the radii asked for by an ellipse of 100 x
// 100 are limited to 5 and 4.
TEST_F(DsplPlaybackTest, RectanglesPixelsSpansAndOtherTypes) {
    // Record 80 opens a span group and its flags decide between filling and stroking; records 4
    // and 5 add spans and record 81 ends the group. In the filled group, record 5 holds three
    // bands with n of 4, 0 and 2, which take 8, 6 and 6 values. The third pixel needs flag 0x80
    // because 70000 does not fit in 16 bits. The two null pen rows share their commands and differ
    // only in shrinkNullPen.
    ExpectTable(
        "play-rectangles-pixels-spans",
        {
            {"two rectangles from corner points", "record 6 8 4 0 0 10 10 20 20 30 40"},
            {"1 x 5 filled with ROP 0xF0 and widening: 2 x 5",
             "record 6 8 2 0 0 1 5",
             {{"render-options", kWiden}}},
            {"1 x 5 filled with ROP 0xAA: 1 x 5",
             "mix 0x0B0B\nrecord 6 8 2 0 0 1 5",
             {{"render-options", kWiden}}},
            {"empty and inverted rectangles are skipped", "record 6 8 4 5 5 5 10 10 10 0 0"},
            {"null pen shrinks a stroked rectangle", "pen 5 0 1 0 0\nrecord 6 12 2 0 0 10 10", {}, true},
            {"null pen shrink only when the host asks", "pen 5 0 1 0 0\nrecord 6 12 2 0 0 10 10"},
            {"rounded rectangle", "record 72 4 0 0 0 40 20 10 6"},
            {"rounded rectangle radii limited to half the sides", "record 72 4 0 0 0 10 8 100 100"},
            {"rounded rectangle of ellipse width 0 is a rectangle", "record 72 4 0 0 0 40 20 0 6"},
            {"pixels: the colour is sent once",
             "record 256 0 1 5 7 d:0x123456\nrecord 256 0 1 6 7 d:0x123456\n"
             "record 256 0x80 1 70000 8 d:0x000080"},
            {"a pixel inside a path draws nothing", "beginpath 0\nrecord 256 0 1 5 7 d:0x10\nendpath 4"},
            {"a type not in the table still paints an empty path", "record 99 4 0"},
            {"span group filled: line spans and span bands",
             "record 80 8 0\nrecord 4 0 3 0 12 1 5 8 10\nrecord 4 0x80 2 0 70000 3 4\n"
             "record 5 0 3 4 20 22 1 2 3 4 0 0 0 0 0 0 0 2 30 31 7 9 0\nrecord 81 0 0"},
            {"span group stroked", "record 80 4 0\nrecord 4 0 2 0 3 1 9\nrecord 81 0 0"},
            {"span group with a null brush ends after closing the figure",
             "brush 1 0 0 0\nrecord 80 8 0\nrecord 4 0 2 0 3 1 9\nrecord 81 0 0"},
            {"span group without spans paints nothing", "record 80 8 0\nrecord 81 0 0"},
        });
}

// These cases depend on what earlier commands left behind: open path levels, saved clips, the last
// clip rectangle and the last colour. The order of the commands within a row is therefore part of
// the case, and a command taken out of the middle changes what the later ones send.
TEST_F(DsplPlaybackTest, PathsClipsFillsAndOrigin) {
    // Two flat clip rectangles are treated differently: 5 5 5 20 has no width and gives an empty
    // clip, while four zeros leave the clip alone. Of the fill rectangles, 0 0 10 1 is one pixel
    // high and is widened, 3 3 3 9 has no width and 9 9 4 4 is inverted, so those two are skipped.
    // The origin moves by 64 lines, one band, and the polyline after it is drawn with the default
    // pen, not with the dashed one set before.
    ExpectTable(
        "play-paths-clips-fills",
        {
            {"nested levels by record flags, closed with the figure",
             "beginpath 0\nrecord 18 1 2 0 0 5 5\nrecord 18 0x12 2 5 5 9 0\nendpath 0x0C"},
            {"a path made the clip, then reset with its clips restored",
             "beginpath 0\nrecord 22 0 3 0 0 10 0 5 5\nendpath 1\nbeginpath 0x40\nendpath 0"},
            {"the same clip rectangle twice is sent once",
             "clip 1 0 0 100 50\nclip 1 0 0 100 50\nclip 0x81 0 0 100 51"},
            {"a degenerate clip rectangle is an empty clip", "clip 1 5 5 5 20"},
            {"an all-zero clip rectangle does nothing", "clip 1 0 0 0 0"},
            {"clip reset without saved clips does nothing", "clip 0 0 0 0 0"},
            {"clip reset with a saved clip", "beginpath 0\nrecord 6 0 2 0 0 5 5\nendpath 0\nclip 0 0 0 0 0\n"
                                             "record 6 8 2 0 0 5 5"},
            {"fill rectangles: colour once, widened, empty ones skipped",
             "fillrect 0 0 10 1 0x80\nfillrect16 5 5 7 9 0x80\nfillrect 3 3 3 9 0x10\nfillrect 9 9 4 4 0x20",
             {{"render-options", kWiden}}},
            {"origin moves by the band and restores the defaults",
             "pen 1 0 3 0x40 0\nrecord 18 4 2 0 0 5 5\norigin 0 64\nrecord 18 4 2 0 0 5 5\norigin 0 128"},
        });
}

// Attributes are sent when they differ from what was sent last, so the first row's second path
// logs only its geometry. The other rows choose a pen and then stroke the same short line, which
// leaves the attribute calls as the part that varies.
TEST_F(DsplPlaybackTest, PensAndDashes) {
    // The dash tables change at 300 dpi, so 300 and 299 test both sides of that limit. User dashes
    // of style 7 are in points: 1000 / 72 is 13.9, cut to 13 pixels a point, while style 0x17
    // takes its lengths in pixels. The low byte of a mix is the foreground and the high byte the
    // background, so 0x0B0D draws the dashes with 0xF0 but gives the gaps 0xAA, which leaves the
    // page as it is, and no gap pass is needed.
    ExpectTable(
        "attr-pens-dashes",
        {
            {"a second identical path sends only geometry",
             "record 20 12 4 0 0 10 0 10 10 0 10\nrecord 20 12 4 0 0 10 0 10 10 0 10"},
            {"width, caps, joins and miter limit",
             "pen 0x2100 4 3 0x20 0\nrecord 18 4 2 0 0 5 5\npen 0x1200 4 1 0x20 0\nrecord 18 4 2 0 0 5 5"},
            {"dash-dot at 600 dpi, width 0, with the gap pass", "pen 3 0 0 0x30 0x90\nrecord 18 4 2 0 0 5 5"},
            {"dashes at 300 dpi", "pen 1 0 2 0 0\nrecord 18 4 2 0 0 5 5", {{"x-resolution", "300"}}},
            {"dashes below 300 dpi",
             "pen 4 0 1 0 0\nrecord 18 4 2 0 0 5 5",
             {{"x-resolution", "200"}, {"y-resolution", "200"}}},
            {"dashes at 299 dpi", "pen 1 0 1 0 0\nrecord 18 4 2 0 0 5 5", {{"x-resolution", "299"}}},
            {"user dashes at 1000 dpi: 13 pixels a point",
             "pen 7 0 1 0 0 3\nrecord 18 4 2 0 0 5 5",
             {{"x-resolution", "1000"}}},
            {"alternate dot gap", "pen 2 0 1 0 0\nrecord 18 4 2 0 0 5 5", {{"dash-options", "2"}}},
            {"no gap pass when the background mix leaves the page", "mix 0x0B0D\npen 1 0 1 0 0\n"
                                                                    "record 18 4 2 0 0 5 5"},
            {"inverted dash array", "pen 0x81 0 1 0 0\nrecord 18 4 2 0 0 5 5"},
            {"user dashes in points and in pixels",
             "pen 7 0 1 0 0 3 1 2\nrecord 18 4 2 0 0 5 5\npen 0x17 0 1 0 0 3 1\nrecord 18 4 2 0 0 5 5"},
            {"more than 16 user dashes",
             "pen 0x17 0 1 0 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18\nrecord 18 4 2 0 0 5 5"},
            {"alternate pen", "pen 8 0 1 0 0\nrecord 18 4 2 0 0 5 5"},
            {"a null pen strokes nothing", "pen 5 0 1 0 0\nrecord 18 4 2 0 0 5 5"},
            {"thin lines widened for ROP 0xF0", "record 18 4 2 0 0 5 5", {{"render-options", kWiden}}},
            {"stroke and fill keep the path between", "record 20 12 3 0 0 9 0 9 9"},
            {"brush variant strokes with the brush", "brush 2 1 0 0\nrecord 18 0x24 2 0 0 5 5"},
        });
}

// In the data, w: is a 16-bit value, d: a 32-bit value and a bare number one byte. The pixel
// offset also gives the palette's size: 8 bytes are two entries of four bytes, so the index 5 in
// the eight-bit pattern lies beyond the palette and counts as 0. The four-bit rows hold two pixels
// a byte, so 0x01 0x10 with a width of 3 is 0, 1, 1. The refused pattern claims 90 rows of 4
// bytes, 360 in all, but brings 4.
TEST_F(DsplPlaybackTest, BrushesAndPatterns) {
    // A pattern bitmap: kind, width, height, stride, pixel offset, 4 bytes, then the palette and the rows.
    ExpectTable(
        "attr-brushes-patterns",
        {
            {"hatch cells at 600 dpi", "brush 2 4 0 0xFFFFFF\nrecord 6 8 2 0 0 10 10\nbrush 2 5 0 0xFFFFFF\n"
                                       "record 6 8 2 0 0 10 10"},
            {"hatch cell at 300 dpi",
             "brush 2 2 0 0xFFFFFF\nrecord 6 8 2 0 0 10 10",
             {{"x-resolution", "300"}, {"y-resolution", "300"}}},
            {"hatch cell at 200 dpi",
             "brush 2 0 0 0xFFFFFF\nrecord 6 8 2 0 0 10 10",
             {{"x-resolution", "200"}, {"y-resolution", "200"}}},
            {"hatch index beyond the cells is solid", "brush 2 6 0x40 0\nrecord 6 8 2 0 0 10 10"},
            {"opaque brush sends the background", "mix 0x0D0D\nbrush 0 0 0x40 0x50\nrecord 6 8 2 0 0 10 10\n"
                                                  "brush 0 0 0x40 0x60\nrecord 6 8 2 0 0 10 10"},
            {"transparent background: no background colour", "mix 0x0B0D\nbrush 0 0 0x40 0x50\n"
                                                             "record 6 8 2 0 0 10 10"},
            {"null brush fills nothing", "brush 1 0 0 0\nrecord 6 8 2 0 0 10 10"},
            {"one-bit pattern, colours from its palette",
             "brush 3 0 0 0 w:0 w:0 d:8 d:2 d:4 d:8 d:0 0x10 0x20 0x30 0 0x40 0x50 0x60 0 0xAA 0 0 0 0x55 0 "
             "0 0\n"
             "record 6 8 2 0 0 10 10\nrecord 6 8 2 0 0 10 10"},
            {"four-bit pattern as levels",
             "brush 3 0 0 0 w:1 w:0 d:3 d:2 d:2 d:8 d:0 0 0 0x11 0 0 0 0x22 0 0x01 0x10 0x10 0x01\n"
             "record 6 8 2 0 0 10 10"},
            {"eight-bit pattern as levels, an index beyond the palette as 0",
             "brush 3 0 0 0 w:2 w:0 d:2 d:2 d:2 d:8 d:0 0 0 0x33 0 0 0 0x44 0 1 0 5 1\nrecord 6 8 2 0 0 10 "
             "10"},
            {"pattern of levels",
             "brush 3 0 0 0 w:3 w:0 d:2 d:2 d:3 d:0 d:0 1 2 0 3 4\nrecord 6 8 2 0 0 10 10"},
            {"a pattern claiming rows beyond its bytes is not kept",
             "brush 3 0 0 0 w:0 w:0 d:8 d:90 d:4 d:8 d:0 0 0 0 0 0 0 0 0 0xAA 0 0 0\nrecord 6 8 2 0 0 10 10"},
        });
}

// After the two ROP3 values come the target rectangle, the source rectangle and the mask's origin.
// In the first row the source runs from x 3 to 13: 0x1F 0xF8 is three zeros, ten ones and three
// zeros, so the cut row is ten ones. Run-length rows are stored bottom first. In the delta case 0
// 3 1 2 3 0 is three literal pixels and a padding byte, 0 0 ends the line, 0 2 1 1 moves one right
// and one up, and 1 5 then sets column 1 of the top row.
TEST_F(DsplPlaybackTest, BitmapTransfers) {
    // A bitmap: kind, compression, width, height, stride, pixel offset (the palette's bytes), run-length
    // size, then the palette (blue, green, red, fourth byte) and the pixels.
    ExpectTable(
        "blit-bitmaps",
        {
            {"one bit cut at x0 = 3, w = 10: pixel 3 leftmost",
             "bitblt 0xCC 0xCC 10 20 30 22 3 0 13 2 0 0 source w:0 w:0 d:16 d:2 d:2 d:8 d:0 "
             "0 0 0 0 0 0 0xFF 0 0x1F 0xF8 0xAA 0x55"},
            {"one bit cut at a byte boundary is copied",
             "bitblt 0xCC 0xCC 0 0 8 2 8 0 16 2 0 0 source w:0 w:0 d:16 d:2 d:2 d:8 d:0 "
             "0 0 0x10 0 0 0 0x20 0 0x1F 0xF8 0xAA 0x55"},
            {"four bit cut at an odd x0",
             "bitblt 0xCC 0xCC 0 0 4 1 1 0 5 1 0 0 source w:1 w:0 d:6 d:1 d:4 d:8 d:0 "
             "0 0 0x11 0 0 0 0x22 0 0x01 0x23 0x45 0x00"},
            {"eight bit indices", "bitblt 0xCC 0xCC 0 0 2 2 1 0 3 2 0 0 source w:2 w:0 d:3 d:2 d:4 d:8 d:0 "
                                  "0 0 0x11 0 0 0 0x22 0 1 2 3 0 4 5 6 0"},
            {"eight-bit levels, no palette",
             "bitblt 0xCC 0xCC 0 0 2 1 0 1 2 2 0 0 source w:3 w:0 d:2 d:2 d:2 d:0 d:0 "
             "1 2 3 4"},
            {"eight-bit run-length: bottom row first",
             "bitblt 0xCC 0xCC 0 0 4 2 0 0 4 2 0 0 source w:2 w:1 d:4 d:2 d:4 d:0 d:8 4 7 0 0 4 9 0 1"},
            {"eight-bit run-length: absolute run, line end, delta",
             "bitblt 0xCC 0xCC 0 0 4 3 0 0 4 3 0 0 source w:2 w:1 d:4 d:3 d:4 d:0 d:16 "
             "0 3 1 2 3 0 0 0 0 2 1 1 1 5 0 1"},
            {"eight-bit run-length cut at its size",
             "bitblt 0xCC 0xCC 0 0 4 2 0 0 4 2 0 0 source w:2 w:1 d:4 d:2 "
             "d:4 d:0 d:4 4 7 0 0 4 9 0 1"},
            {"an absolute run past the data's end reads no further",
             "bitblt 0xCC 0xCC 0 0 4 1 0 0 4 1 0 0 source w:2 w:1 d:4 d:1 d:4 d:0 d:4 0 4 1 2"},
            {"eight-bit run past the width is cut",
             "bitblt 0xCC 0xCC 0 0 2 1 0 0 2 1 0 0 source w:2 w:1 d:2 d:1 "
             "d:4 d:0 d:4 5 7 0 1"},
            {"four-bit run-length",
             "bitblt 0xCC 0xCC 0 0 3 2 1 0 4 2 0 0 source w:1 w:2 d:4 d:2 d:4 d:0 d:12 "
             "4 0x12 0 0 0 4 0x35 0x70 0 1 0 0"},
            {"masked transfer: mask cut from its origin",
             "bitblt 0xCC 0xAA 0 0 8 1 0 0 8 1 2 1 source w:3 w:0 d:8 d:1 d:8 d:0 d:0 1 2 3 4 5 6 7 8 "
             "mask w:0 w:0 d:8 d:2 d:1 d:0 d:0 0xF0 0x3C"},
            {"masked transfer with equal ROP3 values is sent unmasked",
             "bitblt 0xCC 0xCC 0 0 2 1 0 0 2 1 0 0 source w:3 w:0 d:2 d:1 d:2 d:0 d:0 1 2 "
             "mask w:0 w:0 d:8 d:1 d:1 d:0 d:0 0xF0"},
            {"a mask of four bits is ignored",
             "bitblt 0xCC 0xAA 0 0 2 1 0 0 2 1 0 0 source w:3 w:0 d:2 d:1 d:2 d:0 "
             "d:0 1 2 mask w:1 w:0 d:2 d:1 d:1 d:0 d:0 0x12"},
            {"no source: a null brush draws nothing for 0x5A, fills for 0x00 and 0xFF",
             "brush 1 0 0 0\nbitblt 0x5A 0xAA 0 0 5 5 0 0 0 0 0 0\nbitblt 0x00 0xAA 0 0 5 5 0 0 0 0 0 0\n"
             "bitblt 0xFF 0xAA 0 0 5 5 0 0 0 0 0 0"},
            {"no source: the brush fills, one-pixel sides widened",
             "bitblt 0xF0 0xF0 0 0 1 5 0 0 0 0 0 0\nbitblt 0xF0 0xF0 0 0 0 5 0 0 0 0 0 0",
             {{"render-options", kWiden}}},
            {"a source rectangle beyond the bitmap is refused",
             "bitblt 0xCC 0xCC 0 0 4 1 0 0 4 2 0 0 source w:3 w:0 d:4 d:1 d:4 d:0 d:0 1 2 3 4"},
            {"an unknown kind fails",
             "bitblt 0xCC 0xCC 0 0 1 1 0 0 1 1 0 0 source w:4 w:0 d:1 d:1 d:1 d:0 d:0 1"},
            {"16-bit records",
             "bitblt16 0xCC 0xCC -1 -2 3 4 0 0 2 1 0 0 source w:3 w:0 d:2 d:1 d:2 d:0 d:0 7 8"},
        });
}

// A glyph is given by its position, a slot number, its width and rows, and then the bits. Slot
// number 0 prints it directly, while other numbers are one above the slot they name, so 3 stores
// in slot 2.
TEST_F(DsplPlaybackTest, Glyphs) {
    // The second glyph of the slot case uses 0x8003, which is 0x8000 with the same number 3: the
    // glyph is already stored and is printed from its slot. The release takes the number 3 as
    // well, not the slot 2. The 16-bit row uses a negative x so that the sign has to survive the
    // narrower field.
    ExpectTable("blit-glyphs",
                {
                    {"a direct glyph in the glyph colour",
                     "textcolor 0x123456\nglyph 10 20 0 8 2 0xFF 0x81\nglyph 11 20 0 8 2 0x18 0x18"},
                    {"a glyph stored in slot 2 and printed, then printed again from the slot",
                     "glyph 10 20 3 8 2 0xFF 0x81\nglyph 30 20 0x8003 8 2 0xFF 0x81\nreleaseglyph 3"},
                    {"a direct glyph of no rows draws nothing", "glyph 10 20 0 8 0"},
                    {"16-bit forms", "glyph16 -5 7 0 16 1 0xF0 0x0F\nglyph16 -5 7 2 16 1 0xF0 0x0F"},
                });
}

TEST_F(DsplPlaybackTest, APageIsPlayedInEveryBand) {
    // 300 x 100 pixels: two bands of 64 lines. Each band begins at the defaults, so the pen is sent again.
    auto core = Core(Job({{"page-height", "100"}}));
    ASSERT_TRUE(core);
    std::string error;
    const auto list = driver::ParseDisplayList("page\npen 1 0 1 0x80 0\nrecord 18 4 2 0 60 9 70\n"
                                               "textcolor 0x40\nglyph 5 66 0 8 1 0xFF\nendpage\nenddoc\n",
                                               error);
    ASSERT_TRUE(list) << error;
    // Play carries out the page and document commands itself, so StartDoc and StartPage are not
    // called here. The log therefore also holds the start and the end of the document.
    EXPECT_EQ(core->Play(*list), 1);
    dspltest::ExpectGolden("play-page-bands", TakeLog());
}

TEST_F(DsplPlaybackTest, MixTurnsIntoRop3) {
    // Indexed by the mix value. Binary mixes run from 1 to 16, and the values 0 and 17 just
    // outside them give 0xF0, the same as 13. As an example, 7 exclusive-ors the pen with the page
    // and gives 0x5A.
    const int expected[] = {0xF0, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F,
                            0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA, 0xFF, 0xF0};
    auto core = Core(Job());
    ASSERT_TRUE(core && core->StartDoc() == 1);
    // Foreground and background run in opposite directions, so each value is tried in both places.
    // The two are never equal, because their sum is odd, and swapped bytes would show in the
    // stored mix.
    for (int rop2 = 0; rop2 <= 17; ++rop2) {
        // The mix bytes are the third and fourth of the record. For rop2 = 2 they are 2 and 15,
        // which gives a stored mix of 0x0F02, a foreground of 0x05 and a background of 0xFA.
        const host::BYTE mix[4] = {0, 0, static_cast<host::BYTE>(rop2), static_cast<host::BYTE>(17 - rop2)};
        // Called through the state block's table and not by a display command, so the four bytes
        // reach the function exactly as built above.
        ASSERT_EQ(core->state()->table.setMix(&core->host(), mix), 1);
        EXPECT_EQ(core->state()->mix, rop2 | (17 - rop2) << 8);
        EXPECT_EQ(core->state()->foregroundRop3, expected[rop2]) << rop2;
        EXPECT_EQ(core->state()->backgroundRop3, expected[17 - rop2]) << rop2;
    }
    EXPECT_EQ(core->EndDoc(), 1);
}

// These records are long enough for their type and count, so the parser accepts them and the
// drawing code has to cope with what is in them. Records that are too short are refused earlier,
// by the parser.
TEST_F(DsplPlaybackTest, MalformedRecordsAreGuarded) {
    // Three corner points make one rectangle, and the point 20,20 has no partner. The list of type
    // 0x4016 puts a polygon of no points before a triangle. The 18 values of record 5 are three
    // bands of six values that begin with n of 0, 1 and -4; bands that small still take six
    // values, which keeps the reading in step with the next band.
    ExpectTable(
        "play-malformed",
        {
            {"an odd rectangle count leaves the last point unread", "record 6 8 3 0 0 10 10 20 20"},
            {"zero points and zero polygons draw no figure",
             "record 20 8 0\nrecord 18 4 0\nrecord 1 4 0\nrecord 0x4014 8 0\nrecord 0x4016 8 2 d:0 d:3 0 0 5 "
             "0 5 5"},
            {"a line span of count 0 or 1 sends no spans", "record 80 8 0\nrecord 4 0 0\nrecord 4 0 1 0 5\n"
                                                           "record 81 0 0"},
            {"span bands with n of 0, 1 and negative are skipped",
             "record 80 8 0\nrecord 5 0 3 0 1 2 0 0 0 1 1 2 0 0 0 -4 1 2 0 0 0\nrecord 81 0 0"},
        });
}

// The size check belongs to ParseDisplayList, so no core is started. Three 16-bit points need 12
// bytes and the first row has 8; two 32-bit points need 16 and the second also has 8. The count
// 0xFFFFFFFF is there for overflow: 4 bytes for the count and 4 for each point add up to exactly 0
// in 32 bits, which would pass a check that wrapped.
TEST_F(DsplPlaybackTest, RecordsShorterThanTheirCountAreRefused) {
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"record 18 0 3 0 0 5 5",
         "line 1: record: the record's data (8 bytes) is shorter than its type and count need"},
        {"record 18 0x80 2 0 0",
         "line 1: record: the record's data (8 bytes) is shorter than its type and count need"},
        {"record 0x4014 0 2 d:3",
         "line 1: record: the record's data (4 bytes) is shorter than its type and count need"},
        {"record 0x4014 0 1 d:0xFFFFFFFF 0 0",
         "line 1: record: the record's data (8 bytes) is shorter than its type and count need"},
        {"record 5 0 1 4 0 1 2 3",
         "line 1: record: the record's data (10 bytes) is shorter than its type and count need"},
        {"record 256 0 1 5 5",
         "line 1: record: the record's data (4 bytes) is shorter than its type and count need"},
        {"record 72 0 0 1 2 3 4 5",
         "line 1: record: the record's data (10 bytes) is shorter than its type and count need"},
        {"record 4 0 3 0 0 1 2",
         "line 1: record: the record's data (8 bytes) is shorter than its type and count need"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(driver::ParseDisplayList(c.line, error)) << c.line;
        EXPECT_EQ(error, c.error);
    }
}

} // namespace

namespace {

TEST_F(DsplPlaybackTest, AFailingDrawingCallFailsTheEntry) {
    // Each row makes one module function return a chosen value, written as its ordinal and the
    // result, and then plays commands that reach that function. A result whose low 16 bits are not
    // zero is a failure.
    const struct {
        const char* results;
        const char* command;
    } cases[] = {
        {"1213=1", "record 18 4 3 0 0 5 5 9 9"},
        {"1200=1", "record 6 8 2 0 0 5 5"},
        {"1405=1", "record 256 0 1 5 5 d:0x10"},
        {"1400=1", "record 18 4 2 0 0 5 5"},
        {"1602=1", "record 20 12 3 0 0 9 0 9 9"},
        {"1500=1", "clip 1 0 0 10 10"},
        {"1301=1", "fillrect 0 0 5 5 0"},
        {"1215=0x10000", "record 4 0 2 0 3 1 9"},
        {"1406=1", "brush 2 1 0 0\nrecord 6 8 2 0 0 5 5"},
        {"1700=1",
         "bitblt 0xCC 0xCC 0 0 8 1 0 0 8 1 0 0 source w:0 w:0 d:8 d:1 d:1 d:8 d:0 0 0 0 0 0 0 0 0 1"},
        {"1701=1", "bitblt 0xCC 0xCC 0 0 1 1 0 0 1 1 0 0 source w:3 w:0 d:1 d:1 d:1 d:0 d:0 1"},
        {"1410=1",
         "bitblt 0xCC 0xAA 0 0 1 1 0 0 1 1 0 0 source w:3 w:0 d:1 d:1 d:1 d:0 d:0 1 mask w:0 w:0 d:1 d:1 "
         "d:1 d:0 d:0 0x80"},
        {"1704=1", "glyph 0 0 1 8 1 0xFF"},
        {"1706=1", "releaseglyph 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command + std::string(" with ") + c.results);
        std::string error;
        const auto list = driver::ParseDisplayList(c.command, error);
        ASSERT_TRUE(list) << error;
        auto core = Core(Job());
        ASSERT_TRUE(core && core->StartDoc() == 1);
        host::DWORD bands[2] = {};
        ASSERT_EQ(core->StartPage(bands), 1);
        // Set only now, so that the start of the document and the page run with the normal results
        // and the chosen one meets the drawing commands alone.
        SetResults(c.results);
        // Only the last command's result is kept. In the row for 1406 the brush command merely
        // selects the brush, and the failure is expected from the rectangle that paints with it.
        host::LONG result = 1;
        for (const driver::DisplayCommand& command : *list)
            result = core->PlayDrawing(command);
        // 0x10000 has its low 16 bits clear: success.
        EXPECT_EQ(result, std::string(c.results).ends_with("0x10000") ? 1 : 0);
        // Restores the normal results before the document is ended. Otherwise EndDoc, and the
        // start of the next row, could run into the result that was meant for this row.
        SetResults("");
        EXPECT_EQ(core->EndDoc(), 1);
    }
}

} // namespace
