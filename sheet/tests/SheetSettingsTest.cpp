// Tests of the settings file: items walked by size, files refused, names without terminators.
#include "sheet/SheetSettings.h"

#include "sheet/tests/SheetSettingsBytes.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Result = SheetSettings::ReadResult;

// The walk goes on by 8 bytes for an item and by 8 plus the stated length for a text, so an
// unknown id does not upset the items behind it. The last text states 4 bytes and yields "ABC".
TEST(SheetSettings, ItemsAreWalkedByTheirSizesAndTheRestIsTheDriversPart) {
    const auto bytes = SettingsBytes("C:\\Drv\\ORBDRV.INI", "Sheet Printer", 4, 108)
                           .Item(512, 514)
                           .Text(-5, "skipped", 9) // not in any table: 8 + 9 bytes
                           .Item(2304, 20050523)
                           .Text(-1, "ABCDEFG", 4) // at most L - 1 characters
                           .Raw({1, 2, 3})
                           .bytes();
    SheetSettings settings;
    ASSERT_EQ(settings.Parse(bytes), Result::Read);
    EXPECT_EQ(settings.configPath, "C:\\Drv\\ORBDRV.INI");
    EXPECT_EQ(settings.printerName, "Sheet Printer");
    EXPECT_EQ(settings.model, 108);
    // Fatal, because the lines below index the items.
    ASSERT_EQ(settings.items.size(), 4u);
    EXPECT_EQ(settings.items[0].id, 512);
    EXPECT_EQ(settings.items[0].value, 514);
    EXPECT_EQ(settings.items[1].text, "skipped");
    EXPECT_EQ(settings.items[2].id, 2304);
    EXPECT_EQ(settings.items[2].value, 20050523);
    EXPECT_EQ(settings.items[3].text, "ABC");
    EXPECT_EQ(settings.driverPrivate, (std::vector<host::BYTE>{1, 2, 3}));
}

// Each refused case breaks one bound. The cut item has 5 of its 8 bytes, and the long text claims
// 50 bytes where 2 follow. A length of -8 would cancel the item's own 8 bytes, so the walk would
// stay on the same item. The full 32-bit count must end in a refusal as well.
TEST(SheetSettings, FilesThatDoNotHoldTheirItemsAreRefused) {
    struct Case {
        const char* what;
        std::vector<host::BYTE> bytes;
        Result result;
    } cases[] = {
        {"no items, no private part", SettingsBytes("c", "p", 0, 1).bytes(), Result::Read},
        {"shorter than the header", std::vector<host::BYTE>(525), Result::Unreadable},
        {"more items counted than written", SettingsBytes("c", "p", 2, 1).Item(512, 1).bytes(),
         Result::Unreadable},
        {"an item cut short", SettingsBytes("c", "p", 1, 1).Raw({0, 2, 0, 0, 1}).bytes(), Result::Unreadable},
        {"a text longer than the file", SettingsBytes("c", "p", 1, 1).Item(-1, 50).Raw({'a', 'b'}).bytes(),
         Result::Unreadable},
        {"a negative text length", SettingsBytes("c", "p", 2, 1).Item(-1, -8).Item(512, 1).bytes(),
         Result::Unreadable},
        {"a count far beyond the file", SettingsBytes("c", "p", 0xFFFFFFFF, 1).Item(512, 1).bytes(),
         Result::Unreadable},
    };
    for (const Case& c : cases) {
        // A new object for each case, so nothing parsed earlier can affect the result.
        SheetSettings settings;
        EXPECT_EQ(settings.Parse(c.bytes), c.result) << c.what;
    }
}

TEST(SheetSettings, NamesWithoutTheirTerminatorEndAtTheirField) {
    std::vector<host::BYTE> bytes = SettingsBytes("", "", 0, 1).bytes();
    // 520 bytes are the two name fields of 260 each. The rest of the header stays as written, so
    // the file still counts no items. Each name must stop at 260 and not run on into what follows.
    std::fill(bytes.begin(), bytes.begin() + 520, 'x');
    SheetSettings settings;
    ASSERT_EQ(settings.Parse(bytes), Result::Read);
    EXPECT_EQ(settings.configPath, std::string(260, 'x'));
    EXPECT_EQ(settings.printerName, std::string(260, 'x'));
}

TEST(SheetSettings, AFileIsReadWhole) {
    orbtest::TempRoot root;
    const std::string path = root.path() + "/sheet.dat";
    const auto bytes = SettingsBytes("cfg", "Sheet Printer", 1, 107).Item(8192, 77).bytes();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    SheetSettings settings;
    ASSERT_EQ(settings.Read(path.c_str()), Result::Read);
    EXPECT_EQ(settings.items.at(0).value, 77);
    // A missing file is created empty (the program deletes it again): too short to print.
    const std::string missing = root.path() + "/missing.dat";
    // Opening succeeds because the file is created, so the answer is Unreadable and not NotOpened.
    EXPECT_EQ(settings.Read(missing.c_str()), Result::Unreadable);
    // Without the folder the file cannot be created either, which is the case that gives
    // NotOpened.
    EXPECT_EQ(settings.Read((root.path() + "/no/such/folder/x.dat").c_str()), Result::NotOpened);
}

} // namespace
