// Tests of paper look-ups: every kind, unaligned values, pixel sizes, what cannot be found.
#include "render/drvkeys/LookupPaper.h"

#include "render/drvkeys/LittleEndian.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using drvkeys::LookupPaper;
using drvkeys::WriteAt;

// The fields stand in the order of the stored entry, but the two ten-byte fields between height
// and g are missing here, because MakeTable fills them itself. The struct is never copied whole
// into the table: its padding need not match the packed 42 bytes.
struct PaperEntry {
    host::WORD paper;
    host::WORD a, b, c, d;
    host::WORD width, height;
    host::DWORD g, h;
};

// A paper-size table as the driver's resource holds it: unaligned 42-byte entries after a 6-byte header.
std::vector<host::BYTE> MakeTable(host::WORD units, std::initializer_list<PaperEntry> entries) {
    std::vector<host::BYTE> table(drvkeys::kPaperTableHeaderSize + entries.size() * drvkeys::kPaperEntrySize);
    // The header holds the entry count in its first four bytes and the units, the divisor of the
    // pixel sizes, in the next two.
    WriteAt<host::DWORD>(table.data(), 0, static_cast<host::DWORD>(entries.size()));
    WriteAt<host::WORD>(table.data(), 4, units);
    std::size_t at = drvkeys::kPaperTableHeaderSize;
    for (const PaperEntry& e : entries) {
        host::BYTE* entry = table.data() + at;
        // The offsets grow by the width of each field: seven 16-bit values fill bytes 0 to 13, the
        // ten-byte fields start at 14 and 24, and g and h take 34 to 41. A changed field type in
        // PaperEntry would break this layout.
        WriteAt(entry, 0, e.paper);
        WriteAt(entry, 2, e.a);
        WriteAt(entry, 4, e.b);
        WriteAt(entry, 6, e.c);
        WriteAt(entry, 8, e.d);
        WriteAt(entry, 10, e.width);
        WriteAt(entry, 12, e.height);
        for (int i = 0; i < 10; ++i) {
            entry[14 + i] = static_cast<host::BYTE>(0xE0 + i);
            entry[24 + i] = static_cast<host::BYTE>(0xF0 + i);
        }
        WriteAt(entry, 34, e.g);
        WriteAt(entry, 38, e.h);
        at += drvkeys::kPaperEntrySize;
    }
    return table;
}

class LookupPaperTest : public ::testing::Test {
protected:
    // Paper 5 is listed twice with different values, so an answer from the later entry would be
    // noticed.
    std::vector<host::BYTE> table = MakeTable(100, {{9, 11, 12, 13, 14, 827, 1169, 0x01020304, 0x05060708},
                                                    {5, 21, 22, 23, 24, 333, 500, 7, 8},
                                                    {5, 31, 32, 33, 34, 1, 1, 9, 10}});
    // Points at the first entry of paper 5, 6 + 42 = 48 bytes into the table. It must stay
    // declared after table, since members are initialised in that order, and table must not be
    // resized while it is in use.
    const host::BYTE* entry1 = table.data() + drvkeys::kPaperTableHeaderSize + drvkeys::kPaperEntrySize;
};

TEST_F(LookupPaperTest, AnswersEveryKindForTheFirstMatchingEntry) {
    // LookupPaper returns numbers and addresses through the same integer type. For the two
    // ten-byte fields and the entry itself the answer points into the caller's table, so it is
    // valid only as long as the table is.
    const auto address = [](const host::BYTE* p) { return reinterpret_cast<host::ULONG_PTR>(p); };
    // Paired answers carry the first value in the high 16 bits and the second in the low ones: c
    // above d, width above height.
    const struct {
        host::WORD kind;
        host::ULONG_PTR expected;
    } cases[] = {
        {drvkeys::kPaperValuesCD, 23u << 16 | 24u},
        {drvkeys::kPaperValueB, 22},
        {drvkeys::kPaperPixelSize, 499u << 16 | 750u}, // 333 * 150 / 100 and 500 * 150 / 100, truncated
        {drvkeys::kPaperFieldE, address(entry1 + 14)},
        {drvkeys::kPaperFieldF, address(entry1 + 24)},
        {drvkeys::kPaperEntry, address(entry1)},
        {drvkeys::kPaperValueA, 21},
        {drvkeys::kPaperValueG, 7},
        {drvkeys::kPaperValueH, 8},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LookupPaper(table.data(), 5, c.kind, 150), c.expected) << "kind " << c.kind;
}

TEST_F(LookupPaperTest, ReadsUnalignedThirtyTwoBitValues) {
    // All four bytes differ, so a read of only half the value or from a shifted offset gives
    // another number. The resolution of 0 plays no part in these kinds.
    EXPECT_EQ(LookupPaper(table.data(), 9, drvkeys::kPaperValueG, 0), 0x01020304u);
    EXPECT_EQ(LookupPaper(table.data(), 9, drvkeys::kPaperValueH, 0), 0x05060708u);
}

TEST_F(LookupPaperTest, PixelSizeAtTheDriversResolutions) {
    // 827 * 600 / 100 = 4962 and 1169 * 600 / 100 = 7014. The products, 496200 and 701400, don't
    // fit in 16 bits, so the multiplication has to be done in a wider type.
    EXPECT_EQ(LookupPaper(table.data(), 9, drvkeys::kPaperPixelSize, 600), 4962u << 16 | 7014u);
    EXPECT_EQ(LookupPaper(table.data(), 9, drvkeys::kPaperPixelSize, 300), 2481u << 16 | 3507u);
}

// Zero is the one answer for each of these failures, so a caller can't tell them apart, nor from
// an entry whose stored value is 0.
TEST_F(LookupPaperTest, AnswersZeroForWhatItCannotFind) {
    EXPECT_EQ(LookupPaper(table.data(), 5, 9, 150), 0u) << "kind 9, known paper";
    EXPECT_EQ(LookupPaper(table.data(), 6, drvkeys::kPaperValueB, 150), 0u) << "paper not listed";
    EXPECT_EQ(LookupPaper(nullptr, 5, drvkeys::kPaperValueB, 150), 0u) << "no table";
    const std::vector<host::BYTE> empty = MakeTable(100, {});
    EXPECT_EQ(LookupPaper(empty.data(), 5, drvkeys::kPaperValueB, 150), 0u) << "empty table";
}

// Units of 0 can't serve as a divisor, so the pixel size is answered as 0, while kinds that need
// no division still work.
TEST_F(LookupPaperTest, TableWithoutUnitsHasNoPixelSize) {
    const std::vector<host::BYTE> noUnits = MakeTable(0, {{5, 1, 2, 3, 4, 333, 500, 0, 0}});
    EXPECT_EQ(LookupPaper(noUnits.data(), 5, drvkeys::kPaperPixelSize, 150), 0u);
    EXPECT_EQ(LookupPaper(noUnits.data(), 5, drvkeys::kPaperValueB, 150), 2u);
}

} // namespace
