/*
 * Tracks ownership of a mutex by thread id and recursion count, adding a file lock for named
 * mutexes so that other processes are excluded too. TryTake records each new ownership in a table
 * by thread; Release and Untake remove it. When a watched thread ends, its ThreadExitWatch
 * abandons what the table still lists. The methods and the table rely on the caller holding the
 * kernel lock.
 */
#include "host/kernel/Mutex.h"

#include "host/base/LastError.h"
#include "host/kernel/ObjectName.h"
#include "host/kernel/Thread.h"

#include <map>
#include <vector>

namespace host {

namespace {

// Which thread owns which mutexes, so that a thread's end abandons them (under KernelLock).
std::map<DWORD, std::vector<std::weak_ptr<Mutex>>>& Ownerships() {
    static auto* ownerships = new std::map<DWORD, std::vector<std::weak_ptr<Mutex>>>; // outlives every thread
    return *ownerships;
}

void ForgetOwnership(DWORD threadId, const Mutex* mutex) {
    auto it = Ownerships().find(threadId);
    if (it == Ownerships().end())
        return;
    // Entries whose mutex no longer exists are dropped along the way.
    std::erase_if(it->second, [mutex](const std::weak_ptr<Mutex>& m) {
        auto held = m.lock();
        return !held || held.get() == mutex;
    });
    if (it->second.empty())
        Ownerships().erase(it);
}

struct ThreadExitWatch {
    ~ThreadExitWatch() {
        auto lock = LockKernel();
        AbandonMutexesOf(GetCurrentThreadId());
    }
};

} // namespace

Waitable::Take Mutex::TryTake(DWORD threadId) {
    // Recursion only counts: the file lock is taken at the first level and given up at the last.
    if (owner_ == threadId) {
        ++recursion_;
        return Take::Taken;
    }
    // Must precede the file lock, which would succeed again for another thread using the same
    // descriptor.
    if (owner_ != 0)
        return Take::NotSignalled;
    bool wasAbandoned = abandoned_;
    if (file_) {
        if (!file_->TryLockOwnership())
            return Take::NotSignalled;
        // Read before the 1 is written, or every take would look abandoned.
        wasAbandoned = file_->State() != 0;
        file_->SetState(1);
    }
    abandoned_ = false;
    owner_ = threadId;
    recursion_ = 1;
    // A weak reference, so that being owned does not keep a mutex alive.
    Ownerships()[threadId].push_back(weak_from_this());
    return wasAbandoned ? Take::TakenAbandoned : Take::Taken;
}

void Mutex::Untake(DWORD threadId, Take how) {
    if (--recursion_ > 0)
        return;
    owner_ = 0;
    ForgetOwnership(threadId, this);
    // Undoing an abandoned take restores the mark, so the next taker still learns of it.
    const bool abandoned = how == Take::TakenAbandoned;
    if (file_) {
        // Written while ownership is still held; after unlocking, it could overwrite the 1 of a
        // new owner in another process.
        file_->SetState(abandoned ? 1 : 0);
        file_->UnlockOwnership();
    } else {
        abandoned_ = abandoned;
    }
}

bool Mutex::Release(DWORD threadId) {
    // The second test refuses thread id 0, which would otherwise match a free mutex.
    if (owner_ != threadId || owner_ == 0)
        return false;
    if (--recursion_ > 0)
        return true;
    owner_ = 0;
    ForgetOwnership(threadId, this);
    if (file_) {
        file_->SetState(0);
        file_->UnlockOwnership();
    }
    WakeWaiters();
    return true;
}

void Mutex::Abandon() {
    owner_ = 0;
    recursion_ = 0;
    if (file_)
        file_->UnlockOwnership(); // the state word stays 1: abandoned
    else
        abandoned_ = true;
    WakeWaiters();
}

void WatchCurrentThreadExit() {
    // Constructed on a thread's first call and destroyed at its end; later calls add nothing.
    thread_local ThreadExitWatch watch;
}

void AbandonMutexesOf(DWORD threadId) {
    auto it = Ownerships().find(threadId);
    if (it == Ownerships().end())
        return;
    // The list leaves the table before any waiter is woken, so table changes made meanwhile cannot
    // disturb the loop. Abandon therefore has no entry to forget.
    std::vector<std::weak_ptr<Mutex>> owned = std::move(it->second);
    Ownerships().erase(it);
    for (auto& weak : owned)
        if (auto mutex = weak.lock())
            mutex->Abandon();
}

namespace {

// The named mutex `name` of this root, opened or (with `create`) created.
std::shared_ptr<Mutex> NamedMutex(LPCSTR name, bool create, bool& existed) {
    return FindOrMakeNamedObject<Mutex>(name, existed, [create](const std::string& key, bool& existedInFile) {
        auto file =
            NamedObjectFile::OpenForCall(key, NamedObjectFile::Kind::Mutex, create, {}, existedInFile);
        return file ? std::make_shared<Mutex>(std::move(file)) : nullptr;
    });
}

} // namespace

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
    bool existed = false;
    auto mutex =
        name == nullptr || *name == '\0' ? std::make_shared<Mutex>() : NamedMutex(name, true, existed);
    if (!mutex)
        return nullptr;
    if (initialOwner && !existed) {
        // Needed here because this take does not go through a wait.
        WatchCurrentThreadExit();
        auto lock = LockKernel();
        mutex->TryTake(GetCurrentThreadId()); // a new mutex is free, so this takes it
    }
    HANDLE handle = InsertHandle(mutex);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

HANDLE OpenMutexA(ACCESS_MASK, BOOL, LPCSTR name) {
    bool existed = false;
    auto mutex = NamedMutex(name, false, existed);
    return mutex ? InsertHandle(mutex) : nullptr;
}

BOOL ReleaseMutex(HANDLE handle) {
    auto mutex = ReferenceHandleAs<Mutex>(handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Declared after `mutex`, so the kernel lock is released before this reference is dropped.
    auto lock = LockKernel();
    if (!mutex->Release(GetCurrentThreadId())) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

} // namespace host
