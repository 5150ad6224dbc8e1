// Records a host may hand over whose sizes do not fit: each is refused (the entry returns 0 and makes no
// drawing call for it) instead of wrapping a size or sending a value cut to fewer bits, which would write
// outside a block, let the drawing module read past the record or draw something else.
#include "render/tests/DsplFixture.h"

#include "outside/driver/DisplayList.h"
#include "render/drvkeys/LittleEndian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Kind = driver::DisplayCommand::Kind;

class DsplHostileInputTest : public dspltest::DsplFixture {
protected:
    // Plays `commands` on a started page; the last command's result, the drawing calls in `calls`.
    host::LONG Play(const std::vector<driver::DisplayCommand>& commands, std::string& calls) {
        auto core = Core(Job());
        if (core == nullptr || core->StartDoc() != 1)
            return -1;
        host::DWORD bands[2] = {};
        EXPECT_EQ(core->StartPage(bands), 1);
        EXPECT_EQ(core->MoveOrigin(0, 0), 1);
        TakeLog();
        host::LONG result = -1;
        for (const driver::DisplayCommand& command : commands)
            result = core->PlayDrawing(command);
        calls.clear();
        const std::string log = TakeLog();
        for (std::size_t at = log.find("draw "); at != std::string::npos; at = log.find("draw ", at + 1))
            calls += log.substr(at, log.find('\n', at) - at) + "\n";
        EXPECT_EQ(core->EndDoc(), 1);
        return result;
    }
    static std::vector<driver::DisplayCommand> Parsed(const std::string& text) {
        std::string error;
        auto list = driver::ParseDisplayList(text, error);
        EXPECT_TRUE(list) << error;
        return list ? *list : std::vector<driver::DisplayCommand>{};
    }
};

// A pen of user dashes (style 7) whose count says more entries than the record's two.
driver::DisplayCommand DashPen(host::DWORD count) {
    driver::DisplayCommand pen{};
    pen.kind = Kind::kPen;
    pen.record.assign(28, 0);
    drvkeys::WriteAt<host::WORD>(pen.record.data(), 2, 7);
    drvkeys::WriteAt<host::DWORD>(pen.record.data(), 16, count);
    drvkeys::WriteAt<host::LONG>(pen.record.data(), 20, 3);
    drvkeys::WriteAt<host::LONG>(pen.record.data(), 24, 4);
    return pen;
}

// "record TYPE 8 COUNT PREFIX.." and then `points` points at (0, 0), i16.
std::string PointsRecord(const std::string& type, std::size_t count, std::size_t points,
                         const std::string& prefix = "") {
    std::string text = "record " + type + " 8 " + std::to_string(count) + prefix;
    for (std::size_t i = 0; i < points; ++i)
        text += " 0 0";
    return text;
}

// `count` zero bytes as data values.
std::string Zeros(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += " 0";
    return text;
}

TEST_F(DsplHostileInputTest, SizesThatDoNotFitAreRefused) {
    const std::string bigRunLength = "source w:2 w:1 d:65536 d:65536 d:65536 d:0 d:8 4 7 0 0 4 9 0 1";
    const std::string tallerRunLength = "source w:2 w:1 d:65536 d:65537 d:65536 d:0 d:8 4 7 0 0 4 9 0 1";
    struct Case {
        const char* name;
        std::vector<driver::DisplayCommand> commands;
        host::LONG result;
        const char* call; // null: no drawing call at all; else whether this call is made
        bool made = false;
    };
    const Case cases[] = {
        {"a run-length source of 65536 x 65536 (its decoded size wraps in 32 bits)",
         Parsed("bitblt 0xCC 0xCC 0 0 4 2 0 0 4 2 0 0 " + bigRunLength), 0, "Bitmap("},
        {"a run-length source of 65536 x 65537",
         Parsed("bitblt 0xCC 0xCC 0 0 4 2 0 0 4 2 0 0 " + tallerRunLength), 0, "Bitmap("},
        {"the same through the 16-bit entry",
         Parsed("bitblt16 0xCC 0xCC 0 0 4 2 0 0 4 2 0 0 " + bigRunLength), 0, "Bitmap("},
        {"a pen of 2^30 + 1 dash entries", {DashPen(0x40000001)}, 0, nullptr},
        {"a pen of 2^31 dash entries", {DashPen(0x80000000)}, 0, nullptr},
        {"a direct glyph 16 wide whose two bytes make rows of one byte",
         Parsed("glyph 10 20 0 16 2 0xFF 0x81"), 0, nullptr},
        {"a direct glyph whose rows are as wide as it", Parsed("glyph 10 20 0 9 1 0xFF 0x80"), 1,
         "GlyphBitmap", true},
        {"a stored glyph 256 wide (its width is sent in 8 bits)", Parsed("glyph 0 0 1 256 1" + Zeros(32)), 0,
         nullptr},
        {"a stored glyph 300 high", Parsed("glyph 0 0 1 8 300 0"), 0, nullptr},
        {"a stored glyph of negative width", Parsed("glyph 0 0 1 -8 1 0"), 0, nullptr},
        {"a stored glyph 255 wide", Parsed("glyph 0 0 1 255 1" + Zeros(32)), 1, "StoreGlyph(0, 255, 1,",
         true},
        {"a closed polygon of 65537 points (its line count is sent in 16 bits)",
         Parsed(PointsRecord("20", 65537, 65537)), 0, nullptr},
        {"a closed polygon of 65536 points", Parsed(PointsRecord("22", 65536, 65536)), 1, "Lines16", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.commands.empty());
        std::string calls;
        EXPECT_EQ(Play(c.commands, calls), c.result);
        if (c.call == nullptr)
            EXPECT_EQ(calls, "");
        else
            EXPECT_EQ(calls.find(c.call) != std::string::npos, c.made) << calls;
    }
}

TEST_F(DsplHostileInputTest, APolygonListSendsItsWholeCounts) {
    // One polygon of 65537 points: its 65536 lines go whole (not as 0, their count's low 16 bits).
    std::string calls;
    ASSERT_EQ(Play(Parsed(PointsRecord("0x4014", 1, 65537, " d:65537")), calls), 1);
    const std::size_t lines = calls.find("Lines16(");
    ASSERT_NE(lines, std::string::npos) << calls;
    const std::string line = calls.substr(lines, calls.find('\n', lines) - lines);
    EXPECT_EQ(std::count(line.begin(), line.end(), '(') - 1, 65536);
}

TEST_F(DsplHostileInputTest, NullRectanglesSucceedBeforeANullHostFails) {
    auto core = Core(Job());
    ASSERT_TRUE(core && core->StartDoc() == 1);
    const DsplFunctionTable& table = core->state()->table;
    const host::BYTE rect[20] = {};
    EXPECT_EQ(table.fillRect(nullptr, 0, 0, nullptr, 0), 1);
    EXPECT_EQ(table.fillRect16(nullptr, 0, 0, nullptr, 0), 1);
    EXPECT_EQ(table.fillRect(nullptr, 0, 0, rect, 0), 0);
    EXPECT_EQ(table.fillRect16(nullptr, 0, 0, rect, 0), 0);
    EXPECT_EQ(core->EndDoc(), 1);
}

} // namespace
