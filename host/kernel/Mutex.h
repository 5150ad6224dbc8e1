// Mutexes: owned by one thread at a time, recursively; named ones are shared by the processes of one root.
#pragma once

#include "host/kernel/KernelTypes.h"
#include "host/kernel/NamedObjectFile.h"
#include "host/kernel/Waitable.h"

#include <memory>

namespace host {

// A mutex. With a named-object file its ownership also excludes the threads of other processes, and an
// owner process that dies (even by SIGKILL) leaves it abandoned for the next taker.
class Mutex : public Waitable {
public:
    // Both take KernelLock: a mutex is never made or let go of under it.
    explicit Mutex(std::unique_ptr<NamedObjectFile> file = nullptr);
    ~Mutex() override;

    Take TryTake(DWORD threadId) override;
    void Untake(DWORD threadId, Take how) override;
    bool NeedsPolling() const override { return file_ != nullptr; }

    // Under KernelLock: gives up one level of ownership; false when `threadId` does not own the mutex.
    bool Release(DWORD threadId);
    // Under KernelLock, on the owning thread: the thread ends: the mutex is free and abandoned.
    void Abandon();
    // Under KernelLock: the owning thread, 0 when free.
    DWORD Owner() const { return owner_; }

private:
    // Under KernelLock: gives the mutex up, abandoned or not, with no word to the waits.
    void GiveUp(bool abandoned);

    // Named mutexes. The ownership across processes is taken and given back by the owning thread itself;
    // when the last handle goes while another thread owns the mutex, the file goes to that thread, which
    // leaves the mutex abandoned when it ends (as on Windows, where the owner keeps it until then).
    std::unique_ptr<NamedObjectFile> file_;
    DWORD owner_ = 0;        // under KernelLock; 0 when free
    DWORD recursion_ = 0;    // under KernelLock
    bool abandoned_ = false; // under KernelLock; unnamed mutexes (named ones keep it in their file)
};

// CreateMutexA: a new mutex, owned by the caller when `initialOwner`; with a name used before in any process
// of this root, that mutex (GetLastError() == ERROR_ALREADY_EXISTS, ownership not requested then; 0
// otherwise). A name held by a section or event fails with ERROR_INVALID_HANDLE; names as in ObjectName.h.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name);

// OpenMutexA: the existing named mutex; ERROR_FILE_NOT_FOUND when there is none. Access is not checked.
HANDLE OpenMutexA(ACCESS_MASK access, BOOL inheritHandle, LPCSTR name);

// ReleaseMutex: gives up one level of the calling thread's ownership; FALSE with ERROR_NOT_OWNER when the
// caller does not own it.
BOOL ReleaseMutex(HANDLE mutex);

// Makes sure the mutexes the calling thread takes are abandoned when it ends (the waits call it); answers
// the thread's id.
DWORD WatchCurrentThreadExit();

// Under KernelLock, on thread `threadId` itself: abandons every mutex it owns (the thread ends).
void AbandonMutexesOf(DWORD threadId);

} // namespace host
