// Tests of mutexes: recursive ownership, foreign releases, abandonment, named mutexes across processes.
#include "host/kernel/Mutex.h"

#include "HelperProcess.h"
#include "host/base/LastError.h"
#include "host/kernel/FileMapping.h"
#include "host/kernel/Thread.h"
#include "host/kernel/Wait.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>
#include <vector>

namespace host {
namespace {

// Runs `body` on another thread and waits for it.
template <class Body>
void OnAnotherThread(Body body) {
    // The thread has ended when this returns, so the checks in the body are done, and a mutex that
    // the body took without releasing is already left without a living owner.
    std::thread other(body);
    other.join();
}

TEST(Mutex, OwnerTakesItRecursivelyAndOthersWaitForTheLastRelease) {
    // TRUE makes the creating thread the owner at once, which is the first level of ownership.
    UniqueHandle mutex(CreateMutexA(nullptr, TRUE, nullptr));
    ASSERT_TRUE(mutex);
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0); // second level
    OnAnotherThread([&] { EXPECT_EQ(WaitForSingleObject(mutex.get(), 10), WAIT_TIMEOUT); });
    // Goes from two levels to one, so the other thread must still time out. The next release goes
    // to zero, and a third one fails because nobody owns the mutex any more.
    ASSERT_TRUE(ReleaseMutex(mutex.get()));
    OnAnotherThread([&] { EXPECT_EQ(WaitForSingleObject(mutex.get(), 10), WAIT_TIMEOUT); });
    ASSERT_TRUE(ReleaseMutex(mutex.get()));
    EXPECT_FALSE(ReleaseMutex(mutex.get()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    OnAnotherThread([&] {
        // The other thread can take the mutex now, which shows that it is really free. It releases
        // it again so as not to end as its owner.
        EXPECT_EQ(WaitForSingleObject(mutex.get(), 10), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(mutex.get()));
    });
}

TEST(Mutex, ReleaseByAThreadThatDoesNotOwnItFails) {
    UniqueHandle mutex(CreateMutexA(nullptr, TRUE, nullptr));
    OnAnotherThread([&] {
        EXPECT_FALSE(ReleaseMutex(mutex.get()));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    });
    // The failed release from the other thread changed nothing: the owner still holds its one
    // level and can give it up.
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
}

// Thread body that takes the mutex and ends without releasing it. The result of the wait becomes
// the thread's exit code, by which the test knows that the thread did own the mutex.
DWORD TakeAndEnd(LPVOID mutex) {
    return WaitForSingleObject(static_cast<HANDLE>(mutex), 0);
}

TEST(Mutex, AThreadThatEndsOwningItLeavesItAbandoned) {
    orbtest::TempRoot root;
    for (const char* name : {static_cast<const char*>(nullptr), "abandoned by a thread"}) {
        UniqueHandle mutex(CreateMutexA(nullptr, FALSE, name));
        UniqueHandle thread(CreateThread(nullptr, 0, &TakeAndEnd, mutex.get(), 0, nullptr));
        // The thread must have ended first; while it lives, the mutex is owned and not abandoned.
        ASSERT_EQ(WaitForSingleObject(thread.get(), 5000), WAIT_OBJECT_0);
        DWORD code = 0;
        GetExitCodeThread(thread.get(), &code);
        EXPECT_EQ(code, WAIT_OBJECT_0);
        // WAIT_ABANDONED also hands over the ownership, so a release has to follow as after any
        // successful wait.
        EXPECT_EQ(WaitForSingleObject(mutex.get(), 1000), WAIT_ABANDONED) << (name ? name : "unnamed");
        EXPECT_TRUE(ReleaseMutex(mutex.get()));
        // A thread the host did not start leaves it abandoned too.
        OnAnotherThread([&] { EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0); });
        EXPECT_EQ(WaitForSingleObject(mutex.get(), 1000), WAIT_ABANDONED) << (name ? name : "unnamed");
        EXPECT_TRUE(ReleaseMutex(mutex.get()));
        EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0); // abandonment is told once
        EXPECT_TRUE(ReleaseMutex(mutex.get()));
    }
}

// The last handle of a named mutex goes while another thread owns it: that thread keeps the mutex until
// it ends, which leaves it abandoned; then the name is free.
TEST(NamedMutex, ClosedWhileAnotherThreadOwnsItLastsUntilThatThreadEnds) {
    orbtest::TempRoot root;
    // The only handle to the mutex, kept plain because the test closes it while the other thread
    // is the owner.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "closed while owned");
    std::atomic<int> step = 0;
    std::thread owner([&] {
        EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
        // `step` passes the turn between the threads: 1 says that the mutex is owned, 2 lets the
        // owner end. The handle may close only after 1, since the owner waits through it.
        step = 1;
        while (step != 2)
            Sleep(1);
    });
    while (step != 1)
        Sleep(1);
    ASSERT_TRUE(CloseHandle(mutex));
    // No handle is left at this point, yet the name still finds the mutex, because its owner
    // thread lives on.
    UniqueHandle again(CreateMutexA(nullptr, FALSE, "closed while owned"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(again.get(), 0), WAIT_TIMEOUT);
    // The owner now returns without a release, so the wait below gets the mutex as abandoned.
    step = 2;
    owner.join();
    EXPECT_EQ(WaitForSingleObject(again.get(), 1000), WAIT_ABANDONED);
    EXPECT_TRUE(ReleaseMutex(again.get()));
    // Neither an owner nor a handle remains after this, so the next creation under the name starts
    // a new mutex.
    again.reset();
    UniqueHandle fresh(CreateMutexA(nullptr, FALSE, "closed while owned"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(fresh.get(), 0), WAIT_OBJECT_0);
}

TEST(Mutex, WaitsForPairsTakeBothAtOnceWithoutDeadlock) {
    orbtest::TempRoot root;
    // Five threads, five mutexes, each thread waits for its two neighbours at once (named and unnamed
    // alike): a wait that took one and then blocked on the other would deadlock the ring.
    constexpr int kSeats = 5, kMeals = 400;
    std::vector<UniqueHandle> forks;
    // Forks 1 and 3 are named, forks 0, 2 and 4 are not. Seats 0 to 3 thus wait for one of each
    // kind, while seat 4 waits for the unnamed forks 4 and 0.
    for (int i = 0; i < kSeats; ++i)
        forks.emplace_back(
            CreateMutexA(nullptr, FALSE, i % 2 ? ("fork " + std::to_string(i)).c_str() : nullptr));
    int meals[kSeats] = {};
    std::atomic<bool> inUse[kSeats] = {};
    std::atomic<int> sharedForks = 0;
    std::vector<std::thread> seats;
    for (int i = 0; i < kSeats; ++i)
        seats.emplace_back([&, i] {
            HANDLE pair[] = {forks[i].get(), forks[(i + 1) % kSeats].get()};
            for (int meal = 0; meal < kMeals; ++meal) {
                // The limit of 10 s turns a deadlock into a seat with too few meals, which the
                // check at the end reports, instead of a test that hangs.
                if (WaitForMultipleObjects(2, pair, TRUE, 10000) != WAIT_OBJECT_0)
                    return;
                const int left = i, right = (i + 1) % kSeats;
                // exchange answers the old value: true means that another thread is using this
                // fork right now, although this one was granted its mutex.
                if (inUse[left].exchange(true) || inUse[right].exchange(true))
                    ++sharedForks;
                // Each thread counts in its own element, and the main thread reads the counts
                // after the joins, so they need not be atomic.
                ++meals[i];
                // The flags are cleared before the mutexes are released. The other way round, the
                // next owner could still find its fork marked and count a clash that never was.
                inUse[left] = false;
                inUse[right] = false;
                ReleaseMutex(pair[0]);
                ReleaseMutex(pair[1]);
            }
        });
    for (auto& seat : seats)
        seat.join();
    for (int i = 0; i < kSeats; ++i)
        EXPECT_EQ(meals[i], kMeals) << "seat " << i;
    EXPECT_EQ(sharedForks, 0) << "two threads owned one mutex";
}

TEST(NamedMutex, CreateReportsAnExistingMutexAndOpenFindsIt) {
    orbtest::TempRoot root;
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "ORBS_MUTEX_Printer"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    UniqueHandle first(CreateMutexA(nullptr, FALSE, "ORBS_MUTEX_Printer"));
    ASSERT_TRUE(first);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    UniqueHandle second(CreateMutexA(nullptr, TRUE, "Global\\ORBS_MUTEX_Printer"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    UniqueHandle opened(OpenMutexA(SYNCHRONIZE, FALSE, "ORBS_MUTEX_Printer"));
    ASSERT_TRUE(opened);
    // The same object: owned through one handle, released through another.
    EXPECT_EQ(WaitForSingleObject(first.get(), 0), WAIT_OBJECT_0);
    // Ownership belongs to the thread and not to the handle, so any handle to the same mutex can
    // release it.
    EXPECT_TRUE(ReleaseMutex(opened.get()));
    // Names are case-sensitive.
    UniqueHandle other(CreateMutexA(nullptr, FALSE, "orbs_mutex_printer"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

    // The three handles to this mutex close here. The one spelled in lower case stays open, but it
    // belongs to a different mutex.
    first.reset();
    second.reset();
    opened.reset();
    UniqueHandle fresh(CreateMutexA(nullptr, FALSE, "ORBS_MUTEX_Printer"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << "all handles closed: the mutex is gone";
}

TEST(NamedMutex, NamesHoldAnyCharacterButTheBackslash) {
    orbtest::TempRoot root;
    // The string reads ORBS_MUTEX_\\server\Printer Name. Its backslashes do not form a known
    // prefix, so the name is refused with ERROR_PATH_NOT_FOUND.
    const std::string odd = "ORBS_MUTEX_\\\\server\\Printer Name";
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, odd.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    const std::string long_(MAX_PATH, 'x');
    // Some of the names would have a meaning of their own as file paths, such as .. and /, and %41
    // looks like an escaped letter. The last two are both MAX_PATH characters long and differ in
    // their last one.
    for (const std::string& name :
         {std::string("a/b:c*d?e\"f<g>h|i j.k%41"), std::string(".."), std::string("/"),
          std::string("\xE3\x83\x97\xE3\x83\xAA\xE3\x83\xB3\xE3\x82\xBF"), long_, long_.substr(1) + "y"}) {
        UniqueHandle mutex(CreateMutexA(nullptr, FALSE, name.c_str()));
        ASSERT_TRUE(mutex) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS)) << name;
        UniqueHandle again(OpenMutexA(SYNCHRONIZE, FALSE, name.c_str()));
        EXPECT_TRUE(again) << name;
    }
}

TEST(NamedMutex, MutexesAndSectionsShareOneNamespace) {
    orbtest::TempRoot root;
    UniqueHandle mutex(CreateMutexA(nullptr, FALSE, "shared name"));
    // The mutex must still be open here: it is what occupies the name.
    EXPECT_EQ(CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "shared name"),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    UniqueHandle section(
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "section"));
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, "section"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // Opening tells a name of the wrong kind from a name that does not exist, which would give
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(OpenMutexA(SYNCHRONIZE, FALSE, "section"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(NamedMutex, ExcludesOtherProcessesAndIsTakenOverWhenItsOwnerIsKilled) {
    orbtest::TempRoot root;
    const std::string report = root.path() + "/owned";
    orbtest::HelperProcess owner("hold-mutex \"ORBS_MUTEX_Page Printer\" \"" + report + "\"");
    ASSERT_TRUE(owner.started());
    // The helper reports after it has created the mutex as its owner, so from here on the mutex is
    // certainly held by another process.
    ASSERT_EQ(orbtest::AwaitReport(report), "owned");

    UniqueHandle mutex(CreateMutexA(nullptr, TRUE, "ORBS_MUTEX_Page Printer"));
    ASSERT_TRUE(mutex);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The TRUE above asked for ownership, but that counts only for a new mutex.
    EXPECT_FALSE(ReleaseMutex(mutex.get())) << "an existing mutex is not taken by CreateMutexA";
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 50), WAIT_TIMEOUT);

    // Wait for both the owner's end and the mutex: kill -9 satisfies both, the mutex abandoned.
    HANDLE both[] = {owner.handle(), mutex.get()};
    ASSERT_EQ(kill(static_cast<pid_t>(owner.processId()), SIGKILL), 0);
    // The answer names the abandoned object: index 0 is the process, index 1 the mutex, hence
    // WAIT_ABANDONED_0 + 1 although both were satisfied.
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 5000), WAIT_ABANDONED_0 + 1);
    EXPECT_TRUE(ReleaseMutex(mutex.get()));
    // The takeover and release have cleared the abandoned state, so this wait gives the ordinary
    // result.
    EXPECT_EQ(WaitForSingleObject(mutex.get(), 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(mutex.get()));

    // The helper is dead, so this was the last handle in any process and the name becomes free.
    mutex.reset();
    UniqueHandle fresh(CreateMutexA(nullptr, FALSE, "ORBS_MUTEX_Page Printer"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(fresh.get(), 0), WAIT_OBJECT_0);
}

TEST(NamedMutex, AWaiterInAnotherThreadGetsItWhenTheOwnerProcessDies) {
    orbtest::TempRoot root;
    const std::string report = root.path() + "/owned";
    orbtest::HelperProcess owner("hold-mutex take-over \"" + report + "\"");
    ASSERT_EQ(orbtest::AwaitReport(report), "owned");
    UniqueHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, "take-over"));
    ASSERT_TRUE(mutex);
    // Written by the waiter and read only after its join. It starts as a failure, so a waiter that
    // never stored a result cannot pass.
    DWORD result = WAIT_FAILED;
    std::thread waiter([&] {
        result = WaitForSingleObject(mutex.get(), 5000);
        ReleaseMutex(mutex.get());
    });
    // Gives the waiter time to block before the owner dies. A waiter that comes late still gets
    // the mutex as abandoned, because the handle here keeps it in being.
    Sleep(30);
    TerminateProcess(owner.handle(), 9);
    waiter.join();
    EXPECT_EQ(result, WAIT_ABANDONED);
    // The 9 passed to TerminateProcess comes back as the helper's exit code.
    EXPECT_EQ(owner.Join(), 9u);
}

TEST(NamedMutex, KeepsProcessesThatUpdateSharedMemoryApart) {
    orbtest::TempRoot root;
    // Created before the helpers start and held to the end, so the counter begins at zero and
    // outlasts each helper that finishes.
    UniqueHandle section(
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "counter"));
    // The test only reads the counter. It is volatile because other processes change the memory,
    // so the value has to be fetched anew.
    auto* counter = static_cast<volatile long*>(MapViewOfFile(section.get(), FILE_MAP_READ, 0, 0, 0));
    constexpr int kProcesses = 6, kTimes = 300;
    std::vector<std::unique_ptr<orbtest::HelperProcess>> helpers;
    // All six are started before the first is joined, so that their updates compete.
    for (int i = 0; i < kProcesses; ++i)
        helpers.push_back(std::make_unique<orbtest::HelperProcess>(
            "increment guard counter " + std::to_string(kTimes) + " \"" + root.path() + "/done" +
            std::to_string(i) + "\""));
    // An exit code of 0 means that the helper made all its additions; it exits with 2 when a wait
    // on the mutex fails.
    for (auto& helper : helpers)
        EXPECT_EQ(helper->Join(), 0u);
    // 6 helpers times 300 additions make 1800. Without exclusion, two of them could both read 5
    // and both write 6, and the sum would fall short.
    EXPECT_EQ(*counter, kProcesses * kTimes);
    UnmapViewOfFile(const_cast<long*>(counter));
}

} // namespace
} // namespace host
