// Random drawing commands played through the driver core stand-in's player, in process: records of every
// type with random flags, counts and data, and random pens, brushes, clips, paths, bitmap transfers and
// glyphs between them. The
// host hands each record exactly the bytes its type and count need (others it refuses), so the sanitizer
// tree catches any read outside them, by dsplmod or by the recording module following its pointers.
#include "render/tests/DsplFixture.h"

#include "render/dspl/BitmapRows.h"
#include "render/dspl/RecordLayout.h"
#include "testing/FuzzIterations.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace {

constexpr host::WORD kTypes[] = {1,  3,  4,  5,  6,   7,      18,     20, 22, 23,
                                 39, 72, 80, 81, 256, 0x4014, 0x4016, 2,  99};

class DsplPlaybackFuzzTest : public dspltest::DsplFixture {
protected:
    std::mt19937 random{20261218};

    int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    // Mostly small values, so that counts and span ranges stay short; sometimes any value.
    host::LONG Value() { return Below(16) == 0 ? static_cast<host::LONG>(random()) : Below(48) - 8; }
    void Append(std::vector<host::BYTE>& bytes, host::LONG value, int width) {
        for (int i = 0; i < width; ++i)
            bytes.push_back(static_cast<host::BYTE>(static_cast<host::DWORD>(value) >> (8 * i)));
    }
    std::vector<host::BYTE> Values(std::size_t count, int width) {
        std::vector<host::BYTE> bytes;
        for (std::size_t i = 0; i < count; ++i)
            Append(bytes, Value(), width);
        return bytes;
    }

    // A record the host would send, or nothing when its random data is shorter than it needs.
    std::optional<driver::DisplayCommand> Record() {
        driver::DisplayCommand c{};
        c.kind = driver::DisplayCommand::Kind::kRecord;
        const host::WORD type = kTypes[Below(std::size(kTypes))];
        const auto flags = static_cast<host::BYTE>(random());
        const host::DWORD count = Below(8) == 0 ? static_cast<host::DWORD>(random()) : Below(12);
        c.record = {0, flags};
        Append(c.record, type, 2);
        Append(c.record, static_cast<host::LONG>(count), 4);
        std::vector<host::BYTE> data;
        if (type == 0x4014 || type == 0x4016) {
            for (host::DWORD i = 0; i < std::min<host::DWORD>(count, 16); ++i)
                Append(data, Below(8), 4);
        }
        const std::vector<host::BYTE> values = Values(Below(80), (flags & dspl::kRecordWide) != 0 ? 4 : 2);
        data.insert(data.end(), values.begin(), values.end());
        const auto needed = dspl::RecordDataSize(flags, type, count, data.data(), data.size());
        if (!needed)
            return std::nullopt;
        c.data.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(*needed));
        return c;
    }

    driver::DisplayCommand Attribute() {
        using Kind = driver::DisplayCommand::Kind;
        driver::DisplayCommand c{};
        c.kind = Kind::kPen;
        switch (Below(9)) {
        case 0: { // pen: style word, miter, width, colours and exactly its dash entries
            c.record = {0, 0};
            Append(c.record, static_cast<host::LONG>(random()), 2);
            Append(c.record, Value(), 2);
            Append(c.record, Below(6), 2);
            Append(c.record, static_cast<host::LONG>(random()), 4);
            Append(c.record, static_cast<host::LONG>(random()), 4);
            const int dashes = Below(24);
            Append(c.record, dashes, 4);
            const auto entries = Values(dashes, 4);
            c.record.insert(c.record.end(), entries.begin(), entries.end());
            break;
        }
        case 1: { // brush: a pattern bitmap of random header and bytes
            c.kind = Kind::kBrush;
            c.record = {0, 0, static_cast<host::BYTE>(Below(5)), static_cast<host::BYTE>(Below(8))};
            Append(c.record, static_cast<host::LONG>(random()), 4);
            Append(c.record, static_cast<host::LONG>(random()), 4);
            std::vector<host::BYTE> pattern;
            Append(pattern, Below(5), 2);
            Append(pattern, 0, 2);
            for (int i = 0; i < 4; ++i)
                Append(pattern, Below(10) == 0 ? Value() : Below(12), 4);
            Append(pattern, 0, 4);
            for (int i = Below(120); i > 0; --i)
                pattern.push_back(static_cast<host::BYTE>(random()));
            Append(c.record, static_cast<host::LONG>(pattern.size()), 4);
            c.record.insert(c.record.end(), pattern.begin(), pattern.end());
            break;
        }
        case 2:
            c.kind = Kind::kMix;
            c.record = {0, 0, static_cast<host::BYTE>(Below(18)), static_cast<host::BYTE>(Below(18))};
            break;
        case 3:
            c.kind = Below(2) == 0 ? Kind::kBeginPath : Kind::kEndPath;
            c.record = {0, static_cast<host::BYTE>(random()), 0, 0};
            break;
        case 4:
            c.kind = Kind::kClip;
            c.record = {0, static_cast<host::BYTE>(random()), 0, 0};
            for (int i = 0; i < 4; ++i)
                Append(c.record, Value(), (c.record[1] & 0x80) != 0 ? 4 : 2);
            break;
        case 5:
            c.kind = Below(2) == 0 ? Kind::kFillRect : Kind::kFillRect16;
            c.record = Values(4, c.kind == Kind::kFillRect ? 4 : 2);
            Append(c.record, static_cast<host::LONG>(random()), 4);
            break;
        case 6:
            c.kind = Kind::kOrigin;
            c.record = Values(2, 4);
            break;
        case 7: { // glyph: rows exactly its byte count
            c.kind = Kind::kGlyph;
            c.record = Values(4, 4);
            const int bytes = Below(40);
            Append(c.data, Below(3) == 0 ? 0 : static_cast<host::LONG>(random()), 2);
            Append(c.data, 0, 2);
            Append(c.data, bytes, 4);
            Append(c.data, Value(), 4);
            Append(c.data, Below(6), 4);
            for (int i = 0; i < bytes; ++i)
                c.data.push_back(static_cast<host::BYTE>(random()));
            break;
        }
        default: { // transfer: a random bitmap its header describes, random rectangles and mask
            c.kind = Kind::kBitBlt;
            c.record = {0, 0, static_cast<host::BYTE>(random()), static_cast<host::BYTE>(random())};
            const auto values = Values(4, 4);
            c.record.insert(c.record.end(), values.begin(), values.end());
            c.sourceRect = Values(4, 4);
            c.maskOrigin = Values(2, 4);
            for (auto* bitmap : {&c.source, &c.mask}) {
                if (Below(4) == 0)
                    continue;
                std::vector<host::BYTE> b;
                do {
                    b.clear();
                    Append(b, Below(5), 2);
                    Append(b, Below(3), 2);
                    for (int i = 0; i < 3; ++i)
                        Append(b, Below(12), 4);
                    Append(b, 4 * Below(4), 4);
                    Append(b, Below(40), 4);
                    for (int i = Below(200); i > 0; --i)
                        b.push_back(static_cast<host::BYTE>(Below(4) == 0 ? random() : Below(6)));
                } while (!dspl::SourceBitmapFits(b.data(), b.size()));
                *bitmap = b;
            }
            break;
        }
        }
        return c;
    }
};

TEST_F(DsplPlaybackFuzzTest, RandomRecordsReadOnlyTheirBytes) {
    unsetenv("ORB_DRIVER_LOG"); // the recording module still formats every call and the blocks it gets
    // The inputs come in documents of 400 commands; a count asked for is rounded up to whole documents.
    constexpr int kCommands = 400;
    const int documents = (orbtest::FuzzIterations(40 * kCommands) + kCommands - 1) / kCommands;
    int played = 0;
    for (int document = 0; document < documents; ++document) {
        auto core = Core(Job({{"render-options", document % 2 == 0 ? "0x80" : "0"}}));
        ASSERT_TRUE(core && core->StartDoc() == 1);
        host::DWORD bands[2] = {};
        ASSERT_EQ(core->StartPage(bands), 1);
        core->state()->shrinkNullPen = document % 3 == 0 ? 1 : 0;
        for (int i = 0; i < kCommands; ++i) {
            if (Below(3) == 0) {
                core->PlayDrawing(Attribute());
            } else if (const auto record = Record()) {
                core->PlayDrawing(*record);
                ++played;
            }
        }
        EXPECT_EQ(core->EndPage(), 1);
        EXPECT_EQ(core->EndDoc(), 1);
    }
    EXPECT_GT(played, documents * kCommands / 4); // most random records fit their data
}

} // namespace
