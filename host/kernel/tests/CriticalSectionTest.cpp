// Tests of critical sections: recursive entry by the owner, exclusion of other threads.
#include "host/kernel/CriticalSection.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace host {
namespace {

// Checks that a critical section lets its owner in repeatedly and keeps other threads out. An
// owner's own attempt would succeed, so this probe tries from a second thread, leaves again if it
// got in, and joins before reading the result.
BOOL TryEnterFromAnotherThread(LPCRITICAL_SECTION section) {
    BOOL entered = FALSE;
    std::thread other([&] {
        entered = TryEnterCriticalSection(section);
        if (entered)
            LeaveCriticalSection(section);
    });
    other.join();
    return entered;
}

TEST(CriticalSection, OwnerEntersAgainAndHoldsUntilTheLastLeave) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    EXPECT_EQ(section.RecursionCount, 2);
    EXPECT_FALSE(TryEnterFromAnotherThread(&section));
    LeaveCriticalSection(&section);
    // One leave against two entries lowers the count from 2 to 1, so the section is still held.
    EXPECT_FALSE(TryEnterFromAnotherThread(&section));
    LeaveCriticalSection(&section);
    EXPECT_EQ(section.OwningThread, 0u);
    EXPECT_TRUE(TryEnterFromAnotherThread(&section));
    DeleteCriticalSection(&section);
}

TEST(CriticalSection, ExcludesOtherThreads) {
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    // A plain long guarded only by the section: overlapping increments could lose updates and
    // leave less than 4 * 20000 = 80000.
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                // Entering twice exercises recursion under contention; each entry needs its own
                // leave, or the other threads would block forever.
                EnterCriticalSection(&section);
                EnterCriticalSection(&section);
                ++counter;
                LeaveCriticalSection(&section);
                LeaveCriticalSection(&section);
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 80000);
    DeleteCriticalSection(&section);
}

} // namespace
} // namespace host
