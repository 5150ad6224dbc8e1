// Tests of events: auto and manual reset, time-outs, wakes from other threads, waits for any or all.
#include "host/kernel/Event.h"

#include "HelperProcess.h"
#include "host/base/LastError.h"
#include "host/kernel/Mutex.h"
#include "host/kernel/Thread.h"
#include "host/kernel/Wait.h"
#include "host/kernel/Waitable.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace host {
namespace {

// Drives events through the Win32-style calls and checks each step by its wait code or by the last
// error it leaves. A wait with a time-out of 0 polls the state without blocking, but on an
// auto-reset event a successful poll also consumes the signal, so the order of the polls matters.
// Tests that need a blocked wait start threads, or the helper program for a named event, and join
// them before checking the outcome. The pulse tests also look into the kernel object, because a
// pulse reaches nobody who is not blocked yet.
UniqueHandle NewEvent(bool manualReset, bool signalled) {
    return UniqueHandle(CreateEventA(nullptr, manualReset, signalled, nullptr));
}

TEST(Event, AutoResetReleasesOneWaitThenResets) {
    auto event = NewEvent(false, false);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
    ASSERT_TRUE(SetEvent(event.get()));
    // This successful poll takes the signal itself, which is why the same poll on the next line
    // times out.
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
}

TEST(Event, ManualResetStaysSignalledUntilReset) {
    auto event = NewEvent(true, true);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_OBJECT_0);
    ASSERT_TRUE(ResetEvent(event.get()));
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT);
}

TEST(Event, WaitTimesOutAfterItsTime) {
    auto event = NewEvent(true, false);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(event.get(), 60), WAIT_TIMEOUT);
    // Only the lower bound is checked: a busy machine may wake the thread late, but the wait must
    // not end before its 60 ms. The steady clock keeps changes of the system time out of the
    // measurement.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
}

TEST(Event, SetFromAnotherThreadWakesABlockedWait) {
    auto event = NewEvent(false, false);
    std::thread setter([&] {
        // The pause makes it likely that the main thread is blocked by the time the event is set.
        // Should the set come first, the event stays signalled and the wait still succeeds, so
        // timing cannot fail the test.
        Sleep(20);
        SetEvent(event.get());
    });
    EXPECT_EQ(WaitForSingleObject(event.get(), INFINITE), WAIT_OBJECT_0);
    setter.join();
}

TEST(Event, AutoResetWakesExactlyOneOfSeveralWaiters) {
    auto event = NewEvent(false, false);
    std::atomic<int> woken = 0;
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            // The limit of 300 ms lets the three threads that get nothing end; with INFINITE they
            // would block for ever and the joins below would hang.
            if (WaitForSingleObject(event.get(), 300) == WAIT_OBJECT_0)
                ++woken;
        });
    Sleep(30);
    SetEvent(event.get());
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(woken, 1);
}

TEST(Wait, AnyAnswersTheLowestSignalledIndex) {
    auto first = NewEvent(true, false), second = NewEvent(true, true), third = NewEvent(true, true);
    HANDLE handles[] = {first.get(), second.get(), third.get()};
    // The second and third events are both signalled; index 1 is the lower, so the answer is
    // WAIT_OBJECT_0 + 1 and not + 2.
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 1);
    ResetEvent(second.get());
    // The third event is still signalled: it is manual-reset, and the wait above did not change
    // it.
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 0), WAIT_OBJECT_0 + 2);
    ResetEvent(third.get());
    EXPECT_EQ(WaitForMultipleObjects(3, handles, FALSE, 20), WAIT_TIMEOUT);
}

TEST(Wait, AllTakesEveryObjectAtOnceOrNone) {
    auto manual = NewEvent(true, false), automatic = NewEvent(false, true);
    HANDLE handles[] = {manual.get(), automatic.get()};
    EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 10), WAIT_TIMEOUT);
    // The auto-reset event was not consumed by the wait that could not take both.
    EXPECT_EQ(WaitForSingleObject(automatic.get(), 0), WAIT_OBJECT_0);
    // The poll above took the signal, so the event is set again to start the next wait half
    // satisfied: automatic set, manual still missing until the setter runs.
    SetEvent(automatic.get());
    std::thread setter([&] {
        Sleep(20);
        SetEvent(manual.get());
    });
    EXPECT_EQ(WaitForMultipleObjects(2, handles, TRUE, 2000), WAIT_OBJECT_0);
    setter.join();
    // The wait for all consumed the auto-reset event as it succeeded, while the manual-reset one
    // stays signalled.
    EXPECT_EQ(WaitForSingleObject(automatic.get(), 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(manual.get(), 0), WAIT_OBJECT_0);
}

TEST(Wait, BadArgumentsFail) {
    auto event = NewEvent(true, true);
    EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(0x7ffc), 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    HANDLE twice[] = {event.get(), event.get()};
    // The same handle twice is refused when waiting for all, even though the event is signalled
    // and the time-out is 0.
    EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(WaitForMultipleObjects(2, twice, FALSE, 0), WAIT_OBJECT_0); // allowed when waiting for any
    EXPECT_EQ(WaitForMultipleObjects(0, twice, FALSE, 0), WAIT_FAILED);
}

// A handle used a moment ago and then closed is refused, whatever its kind.
TEST(Wait, AClosedHandleIsRefusedRightAfterUse) {
    orbtest::TempRoot root;
    // The first pass uses unnamed objects, the second named ones.
    for (const char* name : {static_cast<const char*>(nullptr), "closed after use"}) {
        HANDLE event = CreateEventA(nullptr, FALSE, FALSE, name);
        // The mutex gets a name of its own, since all kinds of object share one set of names and
        // the event's name would be refused here.
        HANDLE mutex = CreateMutexA(nullptr, FALSE, name ? "closed mutex" : nullptr);
        ASSERT_TRUE(SetEvent(event));
        // Both handles are used successfully just before they close, so a lookup remembered from
        // that use would show up as a success below.
        ASSERT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
        ASSERT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        ASSERT_TRUE(ReleaseMutex(mutex));
        ASSERT_TRUE(CloseHandle(event));
        ASSERT_TRUE(CloseHandle(mutex));
        for (HANDLE closed : {event, mutex}) {
            // Clears the last error, so that the code checked below must come from this wait and
            // not from an earlier call.
            SetLastError(0);
            EXPECT_EQ(WaitForSingleObject(closed, 0), WAIT_FAILED);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        }
        EXPECT_FALSE(SetEvent(event));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(ReleaseMutex(mutex));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

// How many waits are blocked on the object now.
size_t BlockedWaits(HANDLE handle) {
    auto object = ReferenceHandleAs<Waitable>(handle);
    // The waiter list changes as threads block and wake, so it is read under the kernel lock.
    // Locals end in reverse order: the lock is released before the reference to the object is
    // dropped.
    auto lock = LockKernel();
    return object->waiters.size();
}

// Runs `count` threads that each wait once on `event` for up to a second; answers how many were released.
int WaitersReleasedByPulse(HANDLE event, int count) {
    std::atomic<int> released = 0;
    std::vector<std::thread> waiters;
    for (int i = 0; i < count; ++i)
        waiters.emplace_back([&] {
            if (WaitForSingleObject(event, 1000) == WAIT_OBJECT_0)
                ++released;
        });
    // Gives up after 5000 rounds, so a thread that never blocks leads to a wrong count instead of
    // a hang.
    for (int i = 0; i < 5000 && BlockedWaits(event) < static_cast<size_t>(count); ++i)
        Sleep(1); // a pulse only reaches waits that are blocked
    PulseEvent(event);
    for (auto& waiter : waiters)
        waiter.join();
    return released;
}

TEST(Event, PulseReleasesTheCurrentWaitersAndLeavesItReset) {
    auto manual = NewEvent(true, false);
    EXPECT_EQ(WaitersReleasedByPulse(manual.get(), 3), 3);
    EXPECT_EQ(WaitForSingleObject(manual.get(), 0), WAIT_TIMEOUT);
    auto automatic = NewEvent(false, false);
    // One pulse frees a single waiter of an auto-reset event. The other two run into their
    // one-second limit, so this call takes about a second.
    EXPECT_EQ(WaitersReleasedByPulse(automatic.get(), 3), 1);
    EXPECT_EQ(WaitForSingleObject(automatic.get(), 0), WAIT_TIMEOUT);
    PulseEvent(automatic.get()); // nobody waits: the pulse is lost
    EXPECT_EQ(WaitForSingleObject(automatic.get(), 0), WAIT_TIMEOUT);
}

TEST(Event, ANameGivesTheSameEventAndOpenFindsIt) {
    orbtest::TempRoot root;
    UniqueHandle first(CreateEventA(nullptr, TRUE, FALSE, "orb event"));
    ASSERT_TRUE(first);
    // CreateEventA gives a handle for a new and for an existing event alike; only the last error
    // tells them apart, so it is read before any other call.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    UniqueHandle second(CreateEventA(nullptr, TRUE, FALSE, "orb event"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    UniqueHandle opened(OpenEventA(EVENT_ALL_ACCESS, FALSE, "orb event"));
    ASSERT_TRUE(opened);
    // Set through one handle and seen through the two others. The event is manual-reset, so the
    // first poll leaves the signal for the second.
    SetEvent(second.get());
    EXPECT_EQ(WaitForSingleObject(first.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(opened.get(), 0), WAIT_OBJECT_0);

    EXPECT_EQ(OpenEventA(EVENT_ALL_ACCESS, FALSE, "no such event"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Event, ANamedEventIsSetFromAnotherProcess) {
    orbtest::TempRoot root;
    UniqueHandle event(CreateEventA(nullptr, FALSE, FALSE, "orb wake"));
    ASSERT_TRUE(event);
    orbtest::HelperProcess setter("set-event \"orb wake\"");
    ASSERT_TRUE(setter.started());
    HANDLE both[] = {event.get(), setter.handle()};
    // Succeeds once the event is set and the helper has ended, in whichever order that happens,
    // and takes the event's signal in doing so.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(event.get(), 0), WAIT_TIMEOUT) << "the auto-reset event was taken";
    EXPECT_EQ(setter.Join(), 0u);

    // Another kind of object of the same name, even in another process, is refused.
    UniqueHandle mutex(CreateMutexA(nullptr, FALSE, "orb mutex"));
    EXPECT_EQ(CreateEventA(nullptr, FALSE, FALSE, "orb mutex"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    orbtest::HelperProcess wrongKind("set-event \"orb mutex\"");
    // The helper exits with 2 when it cannot open or set the event.
    EXPECT_EQ(wrongKind.Join(), 2u);
}

} // namespace
} // namespace host
