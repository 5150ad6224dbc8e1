// Tests of threads: ids and exit codes, suspended starts, waits with events, forked children, bad handles.
#include "host/kernel/Thread.h"

#include "host/kernel/Event.h"
#include "host/kernel/Wait.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace host {
namespace {

// Runs threads that block on a manual-reset event, so each test decides when its thread may
// finish. A test hands its Gate to WaitForGateThenAnswer, opens it with SetEvent, waits for the
// thread and then reads seenThreadId. That order matters: the field has no lock, and the finished
// wait is what makes reading it sound. The gate must outlive the thread using it.
struct Gate {
    UniqueHandle go{CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    DWORD seenThreadId = 0;
};

// Thread body shared by the tests; 42 is an exit code that cannot be confused with 0 or
// STILL_ACTIVE.
DWORD WaitForGateThenAnswer(LPVOID parameter) {
    auto* gate = static_cast<Gate*>(parameter);
    WaitForSingleObject(gate->go.get(), INFINITE);
    gate->seenThreadId = GetCurrentThreadId();
    return 42;
}

TEST(Thread, RunsWithItsIdAndAnswersItsExitCode) {
    Gate gate;
    DWORD threadId = 0;
    UniqueHandle thread(CreateThread(nullptr, 0, &WaitForGateThenAnswer, &gate, 0, &threadId));
    ASSERT_TRUE(thread);
    EXPECT_NE(threadId, 0u);
    EXPECT_NE(threadId, GetCurrentThreadId());
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(thread.get(), &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // The gate is still shut, so the thread cannot have ended and the wait must run out.
    EXPECT_EQ(WaitForSingleObject(thread.get(), 20), WAIT_TIMEOUT);

    SetEvent(gate.go.get());
    EXPECT_EQ(WaitForSingleObject(thread.get(), 5000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(thread.get(), &code));
    EXPECT_EQ(code, 42u);
    EXPECT_EQ(gate.seenThreadId, threadId);
}

TEST(Thread, SuspendedThreadWaitsForResume) {
    Gate gate;
    // Opened beforehand, so that suspension alone can hold the thread back.
    SetEvent(gate.go.get());
    UniqueHandle thread(
        CreateThread(nullptr, 64 * 1024, &WaitForGateThenAnswer, &gate, CREATE_SUSPENDED, nullptr));
    ASSERT_TRUE(thread);
    EXPECT_EQ(WaitForSingleObject(thread.get(), 50), WAIT_TIMEOUT);
    EXPECT_EQ(gate.seenThreadId, 0u);
    // ResumeThread answers the suspend count before the call: 1 here, and 0 below, where nothing
    // is left to resume.
    EXPECT_EQ(ResumeThread(thread.get()), 1u);
    EXPECT_EQ(WaitForSingleObject(thread.get(), 5000), WAIT_OBJECT_0);
    EXPECT_NE(gate.seenThreadId, 0u);
    EXPECT_EQ(ResumeThread(thread.get()), 0u);
}

TEST(Thread, WaitForAnyOfAThreadAndAnEvent) {
    Gate gate;
    UniqueHandle thread(CreateThread(nullptr, 0, &WaitForGateThenAnswer, &gate, 0, nullptr));
    // Never set, so the second wait must answer index 1, the thread.
    UniqueHandle event(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    HANDLE handles[] = {event.get(), thread.get()};
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 20), WAIT_TIMEOUT);
    SetEvent(gate.go.get());
    EXPECT_EQ(WaitForMultipleObjects(2, handles, FALSE, 5000), WAIT_OBJECT_0 + 1);
}

TEST(Thread, AForkedChildHasItsOwnThreadId) {
    const DWORD parent = GetCurrentThreadId();
    const pid_t pid = fork();
    // An id remembered from before the fork would still be the parent's, hence both comparisons.
    // The child leaves by _exit so that it does not run the parent's exit handlers or further
    // tests.
    if (pid == 0)
        _exit(GetCurrentThreadId() == static_cast<DWORD>(gettid()) && GetCurrentThreadId() != parent ? 0 : 1);
    ASSERT_GT(pid, 0);
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Thread, BadHandlesAndArgumentsFail) {
    DWORD code = 0;
    EXPECT_FALSE(GetExitCodeThread(reinterpret_cast<HANDLE>(0x7ffc), &code));
    // Failure is -1 because 0 is a valid answer, the count of a thread that was not suspended.
    EXPECT_EQ(ResumeThread(reinterpret_cast<HANDLE>(0x7ffc)), static_cast<DWORD>(-1));
    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
}

} // namespace
} // namespace host
