// One blocked wait as the signallers see it: its objects, its thread, the result it was served.
#include "host/kernel/WaitBlock.h"

#include "host/kernel/KernelTypes.h"

namespace host {

DWORD WaitBlock::TrySatisfy() {
    if (!waitAll_) {
        for (size_t i = 0; i < objects_.size(); ++i) {
            Waitable::Take take = objects_[i]->TryTake(threadId_);
            if (take == Waitable::Take::Taken)
                return WAIT_OBJECT_0 + static_cast<DWORD>(i);
            if (take == Waitable::Take::TakenAbandoned)
                return WAIT_ABANDONED_0 + static_cast<DWORD>(i);
        }
        return WAIT_TIMEOUT;
    }
    // Wait for all: take each in turn; when one is not signalled, give back what was taken.
    std::vector<Waitable::Take> taken;
    // WAIT_TIMEOUT stands for "none yet", so the lowest abandoned index is kept.
    DWORD firstAbandoned = WAIT_TIMEOUT;
    for (size_t i = 0; i < objects_.size(); ++i) {
        Waitable::Take take = objects_[i]->TryTake(threadId_);
        if (take == Waitable::Take::NotSignalled) {
            // taken[j] tells how objects_[j] was taken. If object 2 is not signalled, j runs 1, 0.
            for (size_t j = taken.size(); j-- > 0;)
                objects_[j]->Untake(threadId_, taken[j]);
            return WAIT_TIMEOUT;
        }
        if (take == Waitable::Take::TakenAbandoned && firstAbandoned == WAIT_TIMEOUT)
            firstAbandoned = WAIT_ABANDONED_0 + static_cast<DWORD>(i);
        taken.push_back(take);
    }
    return firstAbandoned != WAIT_TIMEOUT ? firstAbandoned : WAIT_OBJECT_0;
}

} // namespace host
