// Tests of the driver key table: the names callers use, numbers without names, ninety-three names.
#include "render/drvkeys/DriverKeyTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Pins the mapping from driver key numbers to names: sample numbers with their exact spelling,
// numbers that must give null, and the count of distinct names over the whole range.
struct NamedKey {
    host::WORD number;
    const char* name;
};

TEST(DriverKeyTable, NamesTheNumbersCallersUse) {
    const NamedKey cases[] = {{1, "SplResourceModule"}, {2, "UserIFModule"},      {27, "IMMDModule"},
                              {34, "OutputModuleI"},    {70, "OutPutResouceNum"}, {89, "OutputModuleI_QSCP3"},
                              {98, "RLDatI"},           {100, "TWPLPTI"},         {109, "TWRcvCTO"}};
    for (const NamedKey& key : cases) {
        // The check has to stop the test here, since building a std::string from a null pointer is
        // undefined.
        ASSERT_NE(drvkeys::DriverKeyName(key.number), nullptr) << key.number;
        EXPECT_EQ(std::string(drvkeys::DriverKeyName(key.number)), key.name) << key.number;
    }
}

TEST(DriverKeyTable, NumbersWithoutANameHaveNone) {
    for (host::WORD number : {0, 3, 4, 5, 8, 9, 15, 18, 23, 63, 64, 78, 84, 90, 91, 92, 99, 110, 0xFFFF})
        EXPECT_EQ(drvkeys::DriverKeyName(number), nullptr) << number;
}

TEST(DriverKeyTable, HoldsNinetyThreeDistinctNames) {
    std::set<std::string> names;
    for (host::WORD number = 0; number <= drvkeys::kLastDriverKey; ++number) {
        // The set keeps a repeated name once, so a duplicate that took the place of another name
        // would lower the count.
        if (const char* name = drvkeys::DriverKeyName(number))
            names.insert(name);
    }
    EXPECT_EQ(names.size(), 93u);
}

} // namespace
