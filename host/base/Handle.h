// The process's table of kernel object handles (files, events, mutexes, threads, processes, sections).
#pragma once

#include "host/base/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace host {

// Every object a HANDLE names derives from this; the object lives while a handle or a user holds it.
class KernelObject {
public:
    virtual ~KernelObject() = default;
};

// Puts an object into the table and answers its new handle (never null, never INVALID_HANDLE_VALUE).
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null for a handle that is closed or was never given out.
std::shared_ptr<KernelObject> ReferenceHandle(HANDLE handle);

// The object behind a handle when it is of kind T, else null.
template <class T>
std::shared_ptr<T> ReferenceHandleAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(ReferenceHandle(handle));
}

// How many handles the process has closed. Handle values are never given out twice, so a handle that
// was open when this count was read is still open, naming the same object, while the count is the same.
// Read on every wait, hence inline.
namespace detail {
extern std::atomic<std::uint64_t> handleCloses;
}
inline std::uint64_t HandleCloseCount() {
    return detail::handleCloses.load();
}

// CloseHandle: drops the handle; the object goes when its last handle and user are gone.
// FALSE with ERROR_INVALID_HANDLE for a handle that is not open.
BOOL CloseHandle(HANDLE handle);

// Scoped ownership of one handle, for host and system code alike.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other)
            reset(other.release());
        return *this;
    }
    ~UniqueHandle() { reset(); }

    HANDLE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }
    HANDLE release() {
        HANDLE h = handle_;
        handle_ = nullptr;
        return h;
    }
    void reset(HANDLE handle = nullptr) {
        if (*this)
            CloseHandle(handle_);
        handle_ = handle;
    }

private:
    HANDLE handle_ = nullptr;
};

} // namespace host
