// The built-in tables hang together, and their accessors answer past the ends.
#include "monitor/status/StatusTables.h"

#include <gtest/gtest.h>

namespace {

// Checks the built-in status tables for consistency and their lookup functions for the answer at
// and beyond the valid range. The functions are called directly, without a fixture or shared
// state, and a lookup that finds nothing is expected to return zero or null.
TEST(StatusTables, RowsAreConsistent) {
    for (int i = 0; i < kStatusTableRows; ++i) {
        const StatusRow& row = kStatusTable[i];
        EXPECT_EQ(row.traceType, row.notifyType) << "row " << i;
        EXPECT_EQ(row.reserved, 0u) << "row " << i;
        EXPECT_NE(FindClassEntry(row.classId), nullptr) << "row " << i;
        EXPECT_LE(__builtin_popcount(row.detailBits), 1) << "row " << i;
    }
    // The end row carries kind 0 and status number 0, and it is checked apart from the loop over
    // the ordinary rows.
    const StatusRow& end = kStatusTable[kStatusTableEndRow];
    EXPECT_EQ(end.kind, 0u);
    EXPECT_EQ(end.statusNo, 0u);
    EXPECT_EQ(FindClassEntry(0), nullptr);
    EXPECT_EQ(FindClassEntry(12), nullptr);
}

TEST(StatusTables, NotificationItemsForThePreferences) {
    const host::DWORD types[] = {11, 14, 4, 7, 9};
    const host::LONG texts[] = {3000, 3001, 3002, 3003, 3004};
    for (int n = 0; n < 5; ++n) {
        host::LONG text = 0;
        EXPECT_EQ(GetNotifyItem(n, &text), types[n]);
        EXPECT_EQ(text, texts[n]);
    }
    // Starts at 99 to prove that a failed lookup writes 0 to the output instead of leaving it
    // alone.
    host::LONG text = 99;
    EXPECT_EQ(GetNotifyItem(5, &text), 0u);
    EXPECT_EQ(text, 0);
    EXPECT_EQ(GetAlwaysNotifiedType(0), 12u);
    EXPECT_EQ(GetAlwaysNotifiedType(1), 0u);
    EXPECT_TRUE(IsAlwaysNotifiedType(12));
    EXPECT_FALSE(IsAlwaysNotifiedType(4));
}

TEST(StatusTables, Channels) {
    EXPECT_EQ(GetStatusChannel(0), 0x10000006u);
    EXPECT_EQ(GetStatusChannel(1), 0u);
    EXPECT_EQ(GetStatusChannel(2), 0u);
    EXPECT_EQ(GetStatusChannel(-1), 0u);
    EXPECT_EQ(GetChannelKind(0x10000006), 1u);
    EXPECT_EQ(GetChannelKind(0), 0u);
    EXPECT_EQ(GetChannelKind(0x10000005), 0u);
    EXPECT_EQ(GetChannelOfKind(1), 0x10000006u);
    EXPECT_EQ(GetChannelOfKind(0), 0u);
}

// The valid numbers tested map to 5009 plus the number, for example 6 to 5015 and 25 to 5034; 0
// and 31 give no picture.
TEST(StatusTables, Overlays) {
    EXPECT_EQ(GetOverlayPicture(6), 5015u);
    EXPECT_EQ(GetOverlayPicture(25), 5034u);
    EXPECT_EQ(GetOverlayPicture(19), 5028u);
    EXPECT_EQ(GetOverlayPicture(0), 0u);
    EXPECT_EQ(GetOverlayPicture(31), 0u);
}

} // namespace
