// The process's handle table: inserting, referencing and closing kernel object handles.
#include "host/base/Handle.h"

#include "host/base/LastError.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

namespace host {

namespace {

// Handle values are multiples of four, as on Windows, so that no handle is ever null or -1.
struct HandleTable {
    std::mutex lock;
    std::unordered_map<UINT_PTR, std::shared_ptr<KernelObject>> objects;
    UINT_PTR next = 4;
};



HandleTable& Table() {
    static HandleTable* table = new HandleTable; // never destroyed: threads may close handles at exit
    return *table;
}

} // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
    auto& table = Table();
    std::lock_guard guard(table.lock);
    UINT_PTR value = table.next;
    table.next += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> ReferenceHandle(HANDLE handle) {
    auto& table = Table();
    std::lock_guard guard(table.lock);
    auto it = table.objects.find(reinterpret_cast<UINT_PTR>(handle));
    return it == table.objects.end() ? nullptr : it->second;
}

// Counted before the closed handle's object is let go.
std::atomic<std::uint64_t> detail::handleCloses{0};

BOOL CloseHandle(HANDLE handle) {
    std::shared_ptr<KernelObject> doomed; // destroyed outside the lock: destructors may use handles
    {
        auto& table = Table();
        std::lock_guard guard(table.lock);
        auto it = table.objects.find(reinterpret_cast<UINT_PTR>(handle));
        if (it == table.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        doomed = std::move(it->second);
        table.objects.erase(it);
        detail::handleCloses.fetch_add(1);
    }
    return TRUE;
}

} // namespace host
