// The base of waitable objects: the one kernel lock, signalled states and the wait loop.
#include "host/kernel/Waitable.h"

#include "host/base/LastError.h"
#include "host/kernel/KernelTypes.h"
#include "host/kernel/Mutex.h"
#include "host/kernel/Thread.h"
#include "host/kernel/WaitBlock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <type_traits>

namespace host {

std::mutex detail::kernelMutex;
static_assert(std::is_trivially_destructible_v<std::mutex>, "the kernel lock outlives every thread");

namespace {

struct Kernel {
    std::condition_variable changed;
};

Kernel& TheKernel() {
    static Kernel* kernel = new Kernel; // never destroyed: threads may still wait while the process exits
    return *kernel;
}

// How often a wait looks again at objects that change without a notice, growing from the first to the last.
constexpr std::chrono::milliseconds kFirstPoll{1};
constexpr std::chrono::milliseconds kLongestPoll{16};

bool HasRepeats(const std::vector<std::shared_ptr<Waitable>>& objects) {
    for (size_t i = 0; i < objects.size(); ++i)
        for (size_t j = i + 1; j < objects.size(); ++j)
            if (objects[i] == objects[j])
                return true;
    return false;
}

} // namespace

int detail::blockedWaits = 0;

void detail::NotifyBlockedWaits() {
    TheKernel().changed.notify_all();
}

DWORD WaitForWaitables(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll,
                       DWORD milliseconds) {
    if (objects.empty() || objects.size() > MAXIMUM_WAIT_OBJECTS || (waitAll && HasRepeats(objects))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    WatchCurrentThreadExit(); // mutexes this wait takes are abandoned when the thread ends
    using Clock = std::chrono::steady_clock;
    const bool forever = milliseconds == INFINITE;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : milliseconds);

    auto lock = LockKernel();
    WaitBlock block(objects, waitAll, GetCurrentThreadId());
    if (DWORD result = block.TrySatisfy(); result != WAIT_TIMEOUT || milliseconds == 0)
        return result;

    for (auto& object : objects)
        object->waiters.push_back(&block);
    ++detail::blockedWaits;
    auto poll = kFirstPoll;
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        const bool polling =
            std::any_of(objects.begin(), objects.end(), [](auto& o) { return o->NeedsPolling(); });
        if (polling) {
            Clock::time_point next = Clock::now() + poll;
            TheKernel().changed.wait_until(lock, forever ? next : std::min(next, deadline));
            poll = std::min(poll * 2, kLongestPoll);
        } else if (forever) {
            TheKernel().changed.wait(lock);
        } else {
            TheKernel().changed.wait_until(lock, deadline);
        }
        if (block.done()) {
            result = block.result();
            break;
        }
        if (result = block.TrySatisfy(); result != WAIT_TIMEOUT)
            break;
        if (!forever && Clock::now() >= deadline)
            break;
    }
    --detail::blockedWaits;
    for (auto& object : objects)
        std::erase(object->waiters, &block);
    return result;
}

} // namespace host
