// A thread's last few handles of mutexes and events, found again without the process's handle table.
#pragma once

#include "host/base/Handle.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace host {

class Event;
class Mutex;
class Waitable;

namespace detail {

struct CachedHandle {
    HANDLE handle = nullptr;
    std::uint64_t closes = 0;
    Waitable* object = nullptr;
    Mutex* mutex = nullptr;
    Event* event = nullptr;
};

// Enough for the handles one thread takes, releases and sets in turn; the oldest makes room.
inline constexpr std::size_t kCachedHandles = 4;
inline thread_local std::array<CachedHandle, kCachedHandles> cachedHandles;

// Looks `handle` up in the handle table and keeps it when it names a mutex or event.
const CachedHandle* CacheHandle(HANDLE handle, std::uint64_t closes);

} // namespace detail

// The mutex or event behind `handle` (of kind T: Waitable, Mutex or Event), or null for another object or
// none. The pointer holds no reference: use it only under KernelLock and only while HandleCloseCount()
// still equals `closes` (then the handle is still open; a mutex or event lets go of its last reference
// only under KernelLock, so a close after that check waits for the caller).
template <class T>
T* LookUpCached(HANDLE handle, std::uint64_t& closes) {
    closes = HandleCloseCount();
    const detail::CachedHandle* found = nullptr;
    for (const detail::CachedHandle& entry : detail::cachedHandles) {
        if (entry.handle == handle && entry.closes == closes) {
            found = &entry;
            break;
        }
    }
    if (found == nullptr && (handle == nullptr || (found = detail::CacheHandle(handle, closes)) == nullptr))
        return nullptr;
    if constexpr (std::is_same_v<T, Mutex>)
        return found->mutex;
    else if constexpr (std::is_same_v<T, Event>)
        return found->event;
    else
        return found->object;
}

} // namespace host
