// Tests of BER lengths: each form decoded, invalid ones refused, the shortest form written.
#include "monitor/netcmd/BerLength.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

using host::BYTE;

// Two tables drive BerLength in both directions, from bytes to a value and from a value to bytes.
// A decode row holds the input with the expected return, encoded size and value, and a refusal
// shows as 0 in all three. An encode row pairs a value with its shortest encoding, which is then
// decoded again so that writer and reader are held to the same form. The remaining tests cover the
// size limit, null data and a negative value.
struct DecodeCase {
    const char* what;
    std::vector<BYTE> bytes;
    int result;
    int size;
    int value;
};

// In the row 82 01 00 55 the first byte announces two value bytes, 01 00 makes 256, and the size
// of 3 counts the first byte too; the 55 after it belongs to the contents and must stay unread.
const DecodeCase kDecodeCases[] = {
    {"short form zero", {0x00}, 1, 1, 0},
    {"short form largest", {0x7F, 0xFF}, 1, 1, 127},
    {"long form 128", {0x81, 0x80}, 1, 2, 128},
    {"long form two bytes", {0x82, 0x01, 0x00, 0x55}, 1, 3, 256},
    {"long form with leading zero", {0x82, 0x00, 0x05}, 1, 3, 5},
    {"long form four bytes", {0x84, 0x7F, 0xFF, 0xFF, 0xFF}, 1, 5, INT_MAX},
    {"indefinite form", {0x80, 0x01}, 0, 0, 0},
    {"five value bytes", {0x85, 0x00, 0x00, 0x00, 0x00, 0x01}, 0, 0, 0},
    {"largest first byte", {0xFF, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0},
    {"value beyond int", {0x84, 0x80, 0x00, 0x00, 0x00}, 0, 0, 0},
    {"value bytes missing", {0x82, 0x01}, 0, 0, 0},
    {"no bytes", {}, 0, 0, 0},
};

TEST(BerLengthTest, DecodeReadsEachFormAndRefusesTheInvalidOnes) {
    for (const DecodeCase& c : kDecodeCases) {
        BerLength length;
        length.SetValue(99); // a decode must not leave an earlier value behind
        EXPECT_EQ(length.Decode(c.bytes.data(), static_cast<int>(c.bytes.size())), c.result) << c.what;
        EXPECT_EQ(length.Size(), c.size) << c.what;
        EXPECT_EQ(length.Value(), c.value) << c.what;
    }
}

TEST(BerLengthTest, DecodeReadsNoMoreThanItIsGiven) {
    const BYTE bytes[] = {0x82, 0x01, 0x00};
    BerLength length;
    // The third byte exists in the array but lies outside the given size, so a decoder that
    // trusted the 0x82 would wrongly answer 256.
    EXPECT_EQ(length.Decode(bytes, 2), 0);
    EXPECT_EQ(length.Decode(nullptr, 5), 0);
}

struct EncodeCase {
    int value;
    std::vector<BYTE> bytes;
};

// The values sit on both sides of each growth step: 127 is the last to fit in one byte, 128 needs
// 0x81 in front, and 256 needs a second value byte.
const EncodeCase kEncodeCases[] = {
    {0, {0x00}},
    {127, {0x7F}},
    {128, {0x81, 0x80}},
    {255, {0x81, 0xFF}},
    {256, {0x82, 0x01, 0x00}},
    {0x10000, {0x83, 0x01, 0x00, 0x00}},
    {INT_MAX, {0x84, 0x7F, 0xFF, 0xFF, 0xFF}},
};

TEST(BerLengthTest, SetValueTakesTheShortestFormAndDecodesBack) {
    for (const EncodeCase& c : kEncodeCases) {
        BerLength length;
        length.SetValue(c.value);
        ASSERT_EQ(length.Size(), static_cast<int>(c.bytes.size())) << c.value;
        EXPECT_EQ(std::vector<BYTE>(length.Bytes(), length.Bytes() + length.Size()), c.bytes) << c.value;
        EXPECT_EQ(length.Value(), c.value);

        BerLength decoded;
        EXPECT_EQ(decoded.Decode(c.bytes.data(), static_cast<int>(c.bytes.size())), 1);
        EXPECT_EQ(decoded.Value(), c.value);
    }
}

TEST(BerLengthTest, NegativeValueIsInvalid) {
    BerLength length;
    // A valid length comes first, so that a refused -1 which left the old three bytes in place
    // would show.
    length.SetValue(300);
    length.SetValue(-1);
    EXPECT_EQ(length.Size(), 0);
    EXPECT_EQ(length.Value(), 0);
    EXPECT_FALSE(length.IsValid());
}

} // namespace
