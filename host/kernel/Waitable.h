// The base of every object the wait functions accept (events, mutexes, threads, processes).
#pragma once

#include "host/base/Handle.h"

#include <memory>
#include <mutex>
#include <vector>

namespace host {

class WaitBlock;

// A kernel object with a signalled state. All state of all waitable objects of the process changes under one
// lock (KernelLock), so that a wait for all of several objects takes them at one instant, as on Windows.
class Waitable : public KernelObject {
public:
    enum class Take { NotSignalled, Taken, TakenAbandoned };

    // Under KernelLock: takes the object for thread `threadId` when it is signalled: an auto-reset event is
    // reset, a mutex becomes owned (TakenAbandoned when its last owner died holding it).
    virtual Take TryTake(DWORD threadId) = 0;
    // Under KernelLock: gives back what TryTake took, for a wait for all objects that could not take them
    // all.
    virtual void Untake(DWORD threadId, Take how) = 0;
    // True when the state may change in another process without a notice to this one (a named mutex):
    // a blocked wait then looks again every few milliseconds.
    virtual bool NeedsPolling() const { return false; }

    // Under KernelLock: the waits blocked on this object, oldest first (PulseEvent serves them).
    std::vector<WaitBlock*> waiters;
};

namespace detail {
// Constant-initialised and never destroyed (its destructor is trivial): threads may still wait while the
// process exits.
extern std::mutex kernelMutex;
// Under kernelMutex: the waits that may sleep until some object changes state.
extern int blockedWaits;
void NotifyBlockedWaits();
} // namespace detail

// The lock under which every waitable object changes state; taken on every wait, hence inline.
inline std::unique_lock<std::mutex> LockKernel() {
    return std::unique_lock(detail::kernelMutex);
}

// Under KernelLock: tells every blocked wait that some object changed state (inline, as most calls find
// none).
inline void WakeWaiters() {
    if (detail::blockedWaits > 0)
        detail::NotifyBlockedWaits();
}

// The wait behind WaitForSingleObject and WaitForMultipleObjects: WAIT_OBJECT_0 + n, WAIT_ABANDONED_0 + n,
// WAIT_TIMEOUT or WAIT_FAILED (ERROR_INVALID_PARAMETER for an empty or repeated set in a wait for all).
DWORD WaitForWaitables(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll,
                       DWORD milliseconds);

} // namespace host
