// Tests of the printer state: every field of the status block, refused values, device ids and channels.
#include "outside/printer-sim/PrinterState.h"

#include <gtest/gtest.h>

namespace {

// Pins down the printer state through its public calls alone: assignments go in as KEY=VALUE text,
// and the status block, device id and channel list come out as bytes to compare by offset. Set
// returns an empty string when it accepts a value and an error text otherwise. This helper reads a
// byte as unsigned, so that 0xFF compares as 255 and not as -1.
unsigned At(const std::string& block, std::size_t offset) {
    return static_cast<unsigned char>(block[offset]);
}

// Neighbouring fields get different values, so a swapped or shifted field shows up as a wrong
// byte.
TEST(PrinterState, StatusBlockCarriesEveryFieldAtItsPlace) {
    orbsim::PrinterState state;
    for (const char* a :
         {"status=0x1234",  "jobmode=2",     "aux1=0x0102",     "aux2=0x0304",   "hold=1",
          "activity=-2",    "owner=\\\\PC7", "warnings=0x0020", "gauge0=5",      "gauge1=6",
          "gauge2=7",       "toner=42",      "extra0=8",        "extra1=9",      "extra2=10",
          "tray1size=0x84", "tray4size=2",   "tray1level=55",   "tray3level=-1", "protoerr=3"})
        ASSERT_EQ(state.Set(a), "") << a;
    const std::string b = state.StatusBlock();
    ASSERT_EQ(b.size(), 256u);
    EXPECT_EQ(At(b, 0), 0xFFu);
    EXPECT_EQ(At(b, 2), 3u);
    EXPECT_GE(At(b, 3), 0xF7u);
    // The bytes between header and status part must stay zero.
    for (std::size_t i = 4; i < 16; ++i)
        EXPECT_EQ(At(b, i), 0u) << i;
    EXPECT_EQ(At(b, 16), 0xC2u);
    EXPECT_EQ(At(b, 17), 2u);
    EXPECT_EQ(At(b, 18), 0x34u) << "status number low byte first";
    EXPECT_EQ(At(b, 19), 0x12u);
    EXPECT_EQ(At(b, 20), 0x02u);
    EXPECT_EQ(At(b, 21), 0x01u);
    EXPECT_EQ(At(b, 22), 0x04u);
    EXPECT_EQ(At(b, 36), 1u);
    // A negative activity is stored as a two's complement byte: -2 becomes 0xFE.
    EXPECT_EQ(At(b, 41), 0xFEu);
    EXPECT_EQ(b.substr(45, 5), "\\\\PC7");
    EXPECT_EQ(b[50], ' ') << "owner padded with spaces";
    EXPECT_EQ(At(b, 117), 0x00u) << "warning word high byte first";
    EXPECT_EQ(At(b, 118), 0x20u);
    EXPECT_EQ(At(b, 119), 5u);
    EXPECT_EQ(At(b, 121), 7u);
    EXPECT_EQ(At(b, 122), 42u);
    EXPECT_EQ(At(b, 125), 8u);
    EXPECT_EQ(At(b, 127), 9u);
    // Tray sizes start here, one byte per tray, so tray 4 is at 132. Levels start at 135 in the
    // same way, with tray 3 at 137.
    EXPECT_EQ(At(b, 129), 0x84u);
    EXPECT_EQ(At(b, 132), 2u);
    EXPECT_EQ(At(b, 135), 55u);
    EXPECT_EQ(At(b, 137), 0xFFu);
    // The third extra value does not follow the other two at 125 and 127.
    EXPECT_EQ(At(b, 144), 10u);
}

TEST(PrinterState, RefusesWhatItCannotShow) {
    orbsim::PrinterState state;
    // Tries both sides of the limits: status takes 16 unsigned bits, so 65535 passes and 65536
    // does not, while activity and tray levels are signed bytes that end at -128. Unknown, empty
    // and missing keys are refused too.
    struct Case {
        const char* assignment;
        bool accepted;
    } cases[] = {
        {"status=65535", true},
        {"status=65536", false},
        {"activity=-129", false},
        {"tray1level=-128", true},
        {"toner=abc", false},
        {"nosuch=1", false},
        {"=1", false},
        {"status", false},
        {"reply=silent", true},
        {"reply=maybe", false},
        {"owner=@this", true},
        {"blocksize=250", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(state.Set(c.assignment).empty(), c.accepted) << c.assignment;
    // All cases share one state, so the last one, blocksize=250, is still in force. The earlier
    // reply=silent does not change what StatusBlock returns.
    EXPECT_EQ(state.StatusBlock().size(), 250u) << "a short block on request";
}

TEST(PrinterState, DeviceIdAndChannelsFollowModelAndKind) {
    orbsim::PrinterState state;
    state.Set("model=ORB Page 9");
    EXPECT_NE(state.DeviceId().find("MDL:ORB Page 9;"), std::string::npos);
    // Each channel takes eight bytes: a 32-bit id, then 32 capability bits. A local printer has
    // just the status channel.
    EXPECT_EQ(state.ChannelList().size(), 8u);
    EXPECT_TRUE(state.HasChannel(0x10000006));
    EXPECT_FALSE(state.HasChannel(4));
    state.Set("network=1");
    const std::string list = state.ChannelList();
    ASSERT_EQ(list.size(), 16u);
    // Offset 8 is the low byte of the second id. Offset 5 is the second byte of the first
    // channel's capabilities, so 0x80 there is bit 0x8000 of the word.
    EXPECT_EQ(static_cast<unsigned char>(list[8]), 4u);
    EXPECT_EQ(static_cast<unsigned char>(list[5]) & 0x80u, 0x80u) << "network bit on the status channel";
    EXPECT_TRUE(state.HasChannel(4));
    // An explicit device id replaces the whole text, the model part included.
    state.Set("deviceid=MFG:X;CMD:Y;");
    EXPECT_EQ(state.DeviceId(), "MFG:X;CMD:Y;");
}

} // namespace
