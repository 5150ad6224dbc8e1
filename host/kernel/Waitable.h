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

// The lock under which every waitable object changes state.
std::unique_lock<std::mutex> LockKernel();

// Under KernelLock: tells every blocked wait that some object changed state.
void WakeWaiters();

// Under KernelLock: offers `object` to the waits blocked on it, oldest first, while `stillSignalled` says
// it is signalled (PulseEvent: releases the current waiters without leaving the object signalled).
template <class Predicate>
void OfferToWaiters(Waitable& object, Predicate stillSignalled);

// The wait behind WaitForSingleObject and WaitForMultipleObjects: WAIT_OBJECT_0 + n, WAIT_ABANDONED_0 + n,
// WAIT_TIMEOUT or WAIT_FAILED (ERROR_INVALID_PARAMETER for an empty or repeated set in a wait for all).
DWORD WaitForWaitables(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll,
                       DWORD milliseconds);

// One blocked wait: its objects, its thread and, once a signaller served it, its result.
class WaitBlock {
public:
    WaitBlock(const std::vector<std::shared_ptr<Waitable>>& objects, bool waitAll, DWORD threadId)
        : objects_(objects), waitAll_(waitAll), threadId_(threadId) {}

    // Under KernelLock: takes the object (wait for any) or all objects (wait for all) when they are
    // signalled; answers the wait's result, or WAIT_TIMEOUT when it cannot be satisfied now.
    DWORD TrySatisfy();
    // Under KernelLock: TrySatisfy on behalf of another thread, keeping the result for the waiting thread.
    void Offer() {
        if (!done_)
            if (DWORD result = TrySatisfy(); result != WAIT_TIMEOUT) {
                result_ = result;
                done_ = true;
            }
    }
    bool done() const { return done_; }
    DWORD result() const { return result_; }

private:
    const std::vector<std::shared_ptr<Waitable>>& objects_;
    bool waitAll_;
    DWORD threadId_;
    bool done_ = false;
    DWORD result_ = WAIT_TIMEOUT;
};

template <class Predicate>
void OfferToWaiters(Waitable& object, Predicate stillSignalled) {
    std::vector<WaitBlock*> waiting = object.waiters;
    for (WaitBlock* block : waiting) {
        if (!stillSignalled())
            break;
        block->Offer();
    }
}

} // namespace host
