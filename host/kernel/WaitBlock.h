// One blocked wait, as the signallers see it.
#pragma once

#include "host/kernel/Waitable.h"

#include <memory>
#include <vector>

namespace host {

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

// Under KernelLock: offers `object` to the waits blocked on it, oldest first, while `stillSignalled` says
// it is signalled (PulseEvent: releases the current waiters without leaving the object signalled).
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
