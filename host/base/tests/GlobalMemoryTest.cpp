// Tests of the global and local heaps: fixed and moveable blocks, growth, bad handles, injected failures.
#include "host/base/GlobalMemory.h"

#include "host/base/LastError.h"
#include "testing/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

bool AllZero(const void* data, SIZE_T size) {
    auto* bytes = static_cast<const unsigned char*>(data);
    for (SIZE_T i = 0; i < size; ++i) {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

// Allocating dirties the heap first, so that a zero-filled block is not zero by chance.
void DirtyHeap() {
    // The 4096 bytes are a little more than the 4000 the test asks for next, so a block freed here
    // is large enough to serve that request.
    for (int i = 0; i < 16; ++i) {
        HGLOBAL h = GlobalAlloc(GMEM_FIXED, 4096);
        std::memset(h, 0xAB, 4096);
        GlobalFree(h);
    }
}

TEST(GlobalMemory, FixedBlockIsItsOwnPointerAndZeroFilledWhenAsked) {
    DirtyHeap();
    for (UINT flags : {GPTR, LPTR}) {
        HGLOBAL h = GlobalAlloc(flags, 4000);
        ASSERT_NE(h, nullptr);
        // Locking a fixed block gives back the handle, which is why the lines below may read the
        // data through h directly.
        EXPECT_EQ(GlobalLock(h), h);
        EXPECT_EQ(GlobalSize(h), 4000u);
        EXPECT_TRUE(AllZero(h, 4000));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(h) % 16, 0u);
        EXPECT_EQ(GlobalFree(h), nullptr);
    }
}

TEST(GlobalMemory, MoveableBlockIsLockedThroughItsHandle) {
    HGLOBAL h = GlobalAlloc(GHND, 100);
    ASSERT_NE(h, nullptr);
    auto* data = static_cast<char*>(GlobalLock(h));
    ASSERT_NE(data, nullptr);
    EXPECT_NE(static_cast<void*>(data), h);
    EXPECT_TRUE(AllZero(data, 100));
    EXPECT_EQ(GlobalLock(h), data);
    // Two locks are open at this point. The first unlock leaves one and answers TRUE; the second
    // reaches zero and answers FALSE.
    EXPECT_EQ(GlobalUnlock(h), TRUE); // still locked once
    // FALSE alone does not tell the last unlock from a failed one; the error code does. Setting 99
    // first proves that the unlock itself writes the 0.
    SetLastError(99);
    EXPECT_EQ(GlobalUnlock(h), FALSE);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(GlobalUnlock(h), FALSE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    EXPECT_EQ(GlobalSize(h), 100u);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, ReAllocKeepsContentsAndZeroFillsTheGrowth) {
    for (UINT kind : {GMEM_FIXED, GMEM_MOVEABLE}) {
        HGLOBAL h = GlobalAlloc(kind, 8);
        // Seven letters and the NUL fill the 8 bytes exactly, so the growth checked below begins
        // at offset 8.
        std::memcpy(GlobalLock(h), "abcdefg", 8);
        GlobalUnlock(h);
        // GMEM_MOVEABLE in a resize allows a fixed block to move, so its handle may change. A
        // moveable block must keep its handle, and only that kind is compared with h.
        HGLOBAL grown = GlobalReAlloc(h, 64 * 1024, GMEM_MOVEABLE | GMEM_ZEROINIT);
        ASSERT_NE(grown, nullptr);
        if (kind == GMEM_MOVEABLE) {
            EXPECT_EQ(grown, h);
        }
        auto* data = static_cast<char*>(GlobalLock(grown));
        EXPECT_STREQ(data, "abcdefg");
        EXPECT_TRUE(AllZero(data + 8, 64 * 1024 - 8));
        EXPECT_EQ(GlobalSize(grown), 64u * 1024);
        GlobalUnlock(grown);
        HGLOBAL shrunk = GlobalReAlloc(grown, 4, 0);
        ASSERT_NE(shrunk, nullptr);
        EXPECT_EQ(GlobalSize(shrunk), 4u);
        EXPECT_EQ(std::memcmp(GlobalLock(shrunk), "abcd", 4), 0);
        // LocalFree takes a block that came from GlobalAlloc, so the two families must share their
        // blocks. A moveable block is still locked once here by the comparison above, and must be
        // freed all the same.
        EXPECT_EQ(LocalFree(shrunk), nullptr);
    }
}

TEST(GlobalMemory, ZeroBytesAndBadHandles) {
    // Zero bytes is a valid request: it gives a real handle of size 0, not null.
    HGLOBAL empty = GlobalAlloc(GMEM_FIXED, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(GlobalSize(empty), 0u);
    GlobalFree(empty);

    SetLastError(0);
    EXPECT_EQ(GlobalSize(nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_EQ(GlobalFree(nullptr), nullptr); // answers the handle it could not free, null here
    EXPECT_EQ(GlobalReAlloc(nullptr, 4, 0), nullptr);
}

constexpr const char* FailSetting = "ORB_FAIL_GLOBALALLOC";

// The test setting fails the N-th allocation from now, of either heap and either kind, and only that one.
TEST(GlobalMemory, FailSettingFailsTheNthAllocationOnce) {
    orbtest::ScopedEnvironment environment;
    const struct {
        UINT flags;
        bool local;
    } kinds[] = {{GPTR, false}, {GHND, false}, {LPTR, true}, {LHND, true}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(testing::Message() << "flags " << kind.flags << (kind.local ? " local" : " global"));
        const auto allocate = [&kind] {
            return kind.local ? LocalAlloc(kind.flags, 32) : GlobalAlloc(kind.flags, 32);
        };
        // With "3", the first two calls succeed and count the setting down to 2 and then 1; the
        // third call finds 1, fails and removes it.
        environment.Set(FailSetting, "3");
        HGLOBAL first = allocate();
        HGLOBAL second = allocate();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_STREQ(std::getenv(FailSetting), "1");
        // The resize happens while the setting stands at 1, so if it counted as an allocation it
        // would be the one to fail.
        HGLOBAL grown = GlobalReAlloc(second, 64, GMEM_MOVEABLE);
        ASSERT_NE(grown, nullptr) << "a resize is no allocation";
        EXPECT_STREQ(std::getenv(FailSetting), "1");
        SetLastError(0);
        EXPECT_EQ(allocate(), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
        EXPECT_EQ(std::getenv(FailSetting), nullptr) << "the failing allocation removes the setting";
        HGLOBAL after = allocate();
        EXPECT_NE(after, nullptr) << "only one allocation fails";
        for (HGLOBAL block : {first, grown, after})
            EXPECT_EQ(GlobalFree(block), nullptr);
    }
}

TEST(GlobalMemory, FailSettingThatIsNoCountIsIgnored) {
    orbtest::ScopedEnvironment environment;
    // Only plain digits with a value above zero count. A lenient number parser would take "+1", "
    // 1" and "2x" as counts, and then the allocation would fail or the text would change.
    for (const char* value : {"0", "", "x", "-1", "+1", " 1", "2x"}) {
        environment.Set(FailSetting, value);
        HGLOBAL block = GlobalAlloc(GPTR, 8);
        EXPECT_NE(block, nullptr) << "\"" << value << "\"";
        EXPECT_STREQ(std::getenv(FailSetting), value) << "left as it was";
        GlobalFree(block);
    }
}

} // namespace
} // namespace host
