// Tests of the driver key library's string copy and compare results.
#include "render/drvkeys/DrvString.h"

#include <gtest/gtest.h>

namespace {

TEST(DrvString, CopyAnswersTheBytesWithTheTerminator) {
    // The filler exposes a copy that leaves out the terminator: "abc" would then read back as
    // "abcxxxx".
    char to[8] = "xxxxxxx";
    EXPECT_EQ(drvkeys::DrvStrCopy(to, "abc"), 4u);
    EXPECT_STREQ(to, "abc");
    // An empty source still writes its terminator, so the answer is 1 and the earlier 'a' is
    // overwritten.
    EXPECT_EQ(drvkeys::DrvStrCopy(to, ""), 1u);
    EXPECT_EQ(to[0], '\0');
    EXPECT_EQ(drvkeys::DrvStrLen("IMMDModule"), 10u);
}

TEST(DrvString, CompareAnswersZeroOnlyForEqualStrings) {
    EXPECT_EQ(drvkeys::DrvStrCompare("Error", "Error"), 0);
    EXPECT_EQ(drvkeys::DrvStrCompare("Error", "error"), 1);
    // A prefix is not equal: the terminator of "Err" meets the 'o' of "Error".
    EXPECT_EQ(drvkeys::DrvStrCompare("Err", "Error"), 1);
    EXPECT_EQ(drvkeys::DrvStrCompare("b", "a"), 1) << "1, not a sign";
}

} // namespace
