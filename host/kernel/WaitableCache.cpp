// A thread's last few mutex and event handles, found again without the process's handle table.
#include "host/kernel/WaitableCache.h"

#include "host/kernel/Event.h"
#include "host/kernel/Mutex.h"

namespace host::detail {

namespace {

thread_local std::size_t nextEntry = 0;

} // namespace

const CachedHandle* CacheHandle(HANDLE handle, std::uint64_t closes) {
    // The table's reference keeps the object while the handle is open; a close from now on changes
    // the count the caller checks.
    const std::shared_ptr<KernelObject> object = ReferenceHandle(handle);
    CachedHandle found{handle, closes, nullptr, dynamic_cast<Mutex*>(object.get()),
                       dynamic_cast<Event*>(object.get())};
    found.object = found.mutex != nullptr ? static_cast<Waitable*>(found.mutex) : found.event;
    if (found.object == nullptr)
        return nullptr;
    CachedHandle& entry = cachedHandles[nextEntry];
    nextEntry = (nextEntry + 1) % kCachedHandles;
    entry = found;
    return &entry;
}

} // namespace host::detail
