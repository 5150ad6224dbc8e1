// The request block of WM_COPYDATA: its layout as built, and what a receiver refuses to take over.
#include "monitor/engine/CRequestBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Copies the word out with memcpy, so the offset needs no alignment. Nothing checks the range:
// offset + 4 must lie within the block.
std::uint32_t WordAt(const host::BYTE* block, std::size_t offset) {
    std::uint32_t word;
    std::memcpy(&word, block + offset, sizeof word);
    return word;
}

TEST(RequestBlock, RequestAsSentIsAHeaderAndTwoDataBytes) {
    const host::BYTE data[2] = {kRequestKeepMonitoring, 0};
    CRequestBlock block;
    ASSERT_EQ(block.Build(0, kRequestItemSize, data, sizeof data), 1);
    const host::BYTE* bytes = block.GetBlock();
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(block.GetTotalSize(), 42u);
    // The words at offsets 0, 4, 8, 16 and 20 are the total size, header size, table size, item
    // count and data size. The total is 40 header bytes, no table and 2 data bytes, so 42.
    const std::uint32_t expected[] = {42, 40, 0, 520, 0, 2};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(WordAt(bytes, i * 4), expected[i]) << "word " << i;
    for (std::size_t i = 24; i < 40; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(bytes[40], 8);
    EXPECT_EQ(bytes[41], 0);
}

TEST(RequestBlock, ItemsGetAZeroTableAndTheDataFollowsIt) {
    CRequestBlock block;
    ASSERT_EQ(block.Build(2, 8, "abc", 3), 1);
    const host::BYTE* bytes = block.GetBlock();
    // The sum is 40 + 32 + 16 + 3 = 91. The table fills bytes 40 to 71 and the data 72 to 74,
    // which leaves the 16 bytes of the two items behind the data.
    EXPECT_EQ(block.GetTotalSize(), 40u + 2 * 16 + 2 * 8 + 3);
    EXPECT_EQ(WordAt(bytes, 8), 32u);
    EXPECT_EQ(WordAt(bytes, 16), 2u);
    for (std::size_t i = 40; i < 72; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(std::memcmp(bytes + 72, "abc", 3), 0);
    char out[3];
    ASSERT_EQ(block.CopyDataOut(out, sizeof out), 1);
    EXPECT_EQ(std::memcmp(out, "abc", 3), 0);
    EXPECT_EQ(block.CopyDataOut(out, 2), 0); // too small for the data
}

TEST(RequestBlock, TakeOverCopiesASoundBlockAndRefusesAnyOther) {
    const host::BYTE data[2] = {kRequestShowWindow, 0};
    CRequestBlock sent;
    ASSERT_EQ(sent.Build(0, kRequestItemSize, data, sizeof data), 1);
    const std::vector<host::BYTE> good(sent.GetBlock(), sent.GetBlock() + sent.GetTotalSize());

    CRequestBlock taken;
    ASSERT_EQ(taken.TakeOver(good.data(), static_cast<host::DWORD>(good.size())), 1);
    host::BYTE out[2] = {};
    ASSERT_EQ(taken.CopyDataOut(out, sizeof out), 1);
    EXPECT_EQ(out[0], kRequestShowWindow);

    struct Spoil {
        const char* what;
        std::size_t offset;
        std::uint32_t value;
        std::size_t available;
    };
    // A row overwrites one word of the sound 42-byte block. Data size 3 would end at 43 and table
    // size 16 at 58, both past the block. The huge size wraps to 39 if added to 40 in 32 bits, so
    // it catches a bounds check that overflows. The last row leaves the block as it was and lowers
    // only the delivered length.
    const Spoil spoiled[] = {
        {"total size 0", 0, 0, good.size()},
        {"more than delivered", 0, 43, good.size()},
        {"another header size", 4, 36, good.size()},
        {"data beyond the block", 20, 3, good.size()},
        {"table beyond the block", 8, 16, good.size()},
        {"huge data size", 20, 0xFFFFFFFFu, good.size()},
        {"shorter than a header", 0, 42, 39},
    };
    for (const Spoil& s : spoiled) {
        std::vector<host::BYTE> bad = good;
        std::memcpy(bad.data() + s.offset, &s.value, sizeof s.value);
        EXPECT_EQ(taken.TakeOver(bad.data(), static_cast<host::DWORD>(s.available)), 0) << s.what;
        // A refusal also drops what was held before. The first row shows this, because `taken`
        // still holds the sound block when it starts.
        EXPECT_EQ(taken.GetBlock(), nullptr) << s.what;
        EXPECT_EQ(taken.CopyDataOut(out, sizeof out), 0) << s.what;
    }
    EXPECT_EQ(taken.TakeOver(nullptr, 42), 0);
}

TEST(RequestBlock, ClearDropsTheBlock) {
    CRequestBlock block;
    // The literal is a tab and its terminator, which makes the two bytes that Build is told to
    // copy.
    ASSERT_EQ(block.Build(0, kRequestItemSize, "\t", 2), 1);
    block.Clear();
    EXPECT_EQ(block.GetBlock(), nullptr);
    EXPECT_EQ(block.GetTotalSize(), 0u);
    EXPECT_EQ(block.GetDataSize(), 0u);
}

} // namespace
