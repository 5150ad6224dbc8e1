// Tests of item texts: codes and numbers, program strings, paper names, memory, levels, model tables.
#include "sheet/SheetFormatter.h"

#include "host/base/CodePage.h"
#include "host/base/module/Module.h"
#include "sheet/SheetTexts.h"
#include "testing/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace {

// The sheet is printed on a Japanese system: its texts are Shift-JIS.
class SheetFormatterTest : public ::testing::Test {
protected:
    SheetFormatterTest() { environment.Set("ORB_CODEPAGE", "932"); }

    // The item's text as UTF-8, or "(skipped)".
    std::string Format(host::LONG id, host::LONG value, host::WORD model = 108,
                       const std::string& config = DRIVER_CONFIG) {
        // The entry found below points into this vector, so the table must live as long as the
        // entry is used.
        std::vector<SheetItemEntry> table = NewItemTable(model);
        const SheetItemEntry* entry = FindItemEntry(table, id);
        // This check does not end the function, and a fatal one cannot stand in a function that
        // returns a string. The return below keeps a null entry from being dereferenced.
        EXPECT_NE(entry, nullptr) << id;
        if (entry == nullptr)
            return "(no entry)";
        const SheetFormatContext context{host::GetModuleHandleA(nullptr), config, model};
        const std::optional<std::string> text = FormatItem(*entry, SheetItem{id, value, {}}, context);
        return text ? host::AcpToUtf8(*text) : "(skipped)";
    }

    orbtest::ScopedEnvironment environment;
};

// Digit positions of the IA code count from zero at the left: 20051223 gives 2, 3 and 5 from
// positions 6, 7 and 3, then the 12 at positions 4 and 5 becomes C. MC and J codes are filled with
// zeros to six and five digits, and a longer number keeps its last ones, so 1234567 prints J34567.
TEST_F(SheetFormatterTest, CodesAndNumbers) {
    struct Case {
        host::LONG id, value;
        const char* text;
    } cases[] = {
        {2304, 20050523, "IA2355"},                         // digits 6, 7, 3, then "05" in hexadecimal
        {2304, 20051223, "IA235C"}, {2304, 1234567, "IA7"}, // no digit 7: the code ends there
        {2304, 123, "IA"},          {5888, 3012345, "MC012345"}, {5888, 0, "MC000000"},
        {8448, 42, "J00042"},       {8448, 1234567, "J34567"},   {8192, 77, "IC77"},
        {1536, 12345, "12345枚"},   {1536, -1, "4294967295枚"}, // unsigned
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.id, c.value), c.text) << c.id << " " << c.value;
}

TEST_F(SheetFormatterTest, ProgramStringsByValue) {
    EXPECT_EQ(Format(512, 514), "5分");
    EXPECT_EQ(Format(3328, 3329), "する");
    EXPECT_EQ(Format(256, 258), "ニブル");
    EXPECT_EQ(Format(5376, 5379), "I/Fカード");
    EXPECT_EQ(Format(3072, 3073), "MPカセットを優先");
    EXPECT_EQ(Format(512, 9999), "(skipped)") << "no such string";
    // 70000 does not fit in 16 bits; cut down to them it would become 4464, a different string's
    // number.
    EXPECT_EQ(Format(512, 70000), "(skipped)");
}

// Bit 0x80 adds the full stop: 9 | 0x80 is 137 and prints the name of paper 9 with the mark. 999
// and -1 have that bit set too, yet the text for an unknown paper carries no stop.
TEST_F(SheetFormatterTest, PaperNamesFromTheDriversTable) {
    struct Case {
        host::LONG value;
        const char* text;
    } cases[] = {
        {9, "A4"},        {9 | 0x80, "A4."},               // the mark
        {70, "Custom"},                                    // cut before " 70"
        {5, "US Letter"},                                  // a blank before a letter stays
        {12, "Ｂ４"},                                      // double-byte characters stepped over whole
        {0, "-"},         {-2, "-"},         {-1, "不明"}, // matches no entry (and keeps its bits)
        {999, "不明"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(768, c.value), c.text) << c.value;
    EXPECT_EQ(Format(768, 9, 108, "/nonexistent/ORBDRV.INI"), "(skipped)") << "no resource module";
    // The dash for 0 needs no name from the driver, so it appears even without the resource
    // module.
    EXPECT_EQ(Format(768, 0, 108, "/nonexistent/ORBDRV.INI"), "-");
}

// The mark starts at the largest listed size: 64 MB is 65536 KB and equals it, 128 MB lies beyond
// it, 63 MB is 64512 KB and stays unmarked.
TEST_F(SheetFormatterTest, InstalledMemoryIsMarkedAtTheModelsLargest) {
    EXPECT_EQ(Format(1792, 64), "64MB(Max)"); // model 108 lists 16, 32 and 64 MB (in KB)
    EXPECT_EQ(Format(1792, 128), "128MB(Max)");
    EXPECT_EQ(Format(1792, 63), "63MB");
    EXPECT_EQ(Format(1792, 64, 107), "64MB") << "model 107 lists no sizes";
    EXPECT_EQ(Format(1792, 64, 108, "/nonexistent/ORBDRV.INI"), "64MB");
}

// The levels stand on both sides of each border (above 75, 51 to 75, 26 to 50, 1 to 25, 0 or
// less), so a comparison that is off by one shows.
TEST(SheetGauge, LevelsChooseTheirString) {
    struct Case {
        host::LONG level;
        host::UINT id;
    } cases[] = {{76, 33280}, {75, 33281}, {51, 33281}, {50, 33282}, {26, 33282},
                 {25, 33283}, {1, 33283},  {0, 33284},  {-3, 33284}};
    for (const Case& c : cases)
        EXPECT_EQ(GaugeStringId(c.level), c.id) << c.level;
}

TEST(SheetItemTables, TableBForModel108AndTableAForTheOthers) {
    auto b = NewItemTable(108);
    auto a = NewItemTable(107);
    ASSERT_NE(FindItemEntry(b, 2560), nullptr);
    EXPECT_EQ(FindItemEntry(a, 2560), nullptr);
    EXPECT_EQ(FindItemEntry(a, 3072), nullptr);
    ASSERT_NE(FindItemEntry(a, 1280), nullptr);
    EXPECT_EQ(FindItemEntry(b, 1280), nullptr);
    EXPECT_EQ(FindItemEntry(a, 1024)->y, 2336);
    EXPECT_EQ(FindItemEntry(b, 1024)->y, 2596);
    EXPECT_EQ(FindItemEntry(a, -1)->x, FindItemEntry(b, -1)->x);
    // Each run starts from the same positions.
    FindItemEntry(b, 2304)->x += 500;
    // 190 + 500: the second lookup sees the change, so the pointer leads into the table itself and
    // not to a copy.
    EXPECT_EQ(FindItemEntry(b, 2304)->x, 690);
    auto fresh = NewItemTable(108);
    EXPECT_EQ(FindItemEntry(fresh, 2304)->x, 190);
}

} // namespace
