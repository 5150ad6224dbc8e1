// WaitForSingleObject, WaitForMultipleObjects and Sleep.
#include "host/kernel/Wait.h"

#include "host/base/LastError.h"
#include "host/kernel/Mutex.h"
#include "host/kernel/Waitable.h"
#include "host/kernel/WaitableCache.h"

#include <chrono>
#include <thread>

namespace host {

// Serves single waits by two routes and multiple waits by one. A single wait first tries a mutex
// or event through the thread's handle cache under KernelLock; whatever that leaves unsettled goes
// to the general path, which turns handles into owning references and blocks in WaitForWaitables.
// Sleep uses none of this.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    // A mutex or event that can be taken at once is taken without the general wait.
    std::uint64_t closes = 0;
    if (Waitable* cached = LookUpCached<Waitable>(handle, closes)) {
        // Runs before the take, so that a mutex taken here is abandoned if this thread ends
        // holding it.
        const DWORD threadId = WatchCurrentThreadExit();
        auto lock = LockKernel();
        // The cached pointer holds no reference; after any close the count differs and the handle
        // is looked up afresh below.
        if (HandleCloseCount() == closes) {
            const Waitable::Take take = cached->TryTake(threadId);
            if (take != Waitable::Take::NotSignalled)
                return take == Waitable::Take::Taken ? WAIT_OBJECT_0 : WAIT_ABANDONED;
            if (milliseconds == 0)
                return WAIT_TIMEOUT;
        }
    }
    return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || handles == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    // These references keep the objects alive while the wait is blocked, even if a handle is
    // closed meanwhile.
    std::vector<std::shared_ptr<Waitable>> objects;
    objects.reserve(count);
    for (DWORD i = 0; i < count; ++i) {
        auto object = ReferenceHandleAs<Waitable>(handles[i]);
        if (!object) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(object));
    }
    return WaitForWaitables(objects, waitAll != FALSE, milliseconds);
}

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        std::this_thread::yield();
        return;
    }
    // As a plain number INFINITE would end after about 49.7 days.
    if (milliseconds == INFINITE) {
        for (;;)
            std::this_thread::sleep_for(std::chrono::hours(24));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace host
