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
    if (owner_ == threadId) {
        ++recursion_;
        return Take::Taken;
    }
    if (owner_ != 0)
        return Take::NotSignalled;
    bool wasAbandoned = abandoned_;
    if (file_) {
        if (!file_->TryLockOwnership())
            return Take::NotSignalled;
        wasAbandoned = file_->OwnedFlag();
        file_->SetOwnedFlag(true);
    }
    abandoned_ = false;
    owner_ = threadId;
    recursion_ = 1;
    Ownerships()[threadId].push_back(weak_from_this());
    return wasAbandoned ? Take::TakenAbandoned : Take::Taken;
}

void Mutex::Untake(DWORD threadId, Take how) {
    if (--recursion_ > 0)
        return;
    owner_ = 0;
    ForgetOwnership(threadId, this);
    const bool abandoned = how == Take::TakenAbandoned;
    if (file_) {
        file_->SetOwnedFlag(abandoned);
        file_->UnlockOwnership();
    } else {
        abandoned_ = abandoned;
    }
}

bool Mutex::Release(DWORD threadId) {
    if (owner_ != threadId || owner_ == 0)
        return false;
    if (--recursion_ > 0)
        return true;
    owner_ = 0;
    ForgetOwnership(threadId, this);
    if (file_) {
        file_->SetOwnedFlag(false);
        file_->UnlockOwnership();
    }
    WakeWaiters();
    return true;
}

void Mutex::Abandon() {
    owner_ = 0;
    recursion_ = 0;
    if (file_)
        file_->UnlockOwnership(); // the owned flag stays set: abandoned
    else
        abandoned_ = true;
    WakeWaiters();
}

void WatchCurrentThreadExit() {
    thread_local ThreadExitWatch watch;
}

void AbandonMutexesOf(DWORD threadId) {
    auto it = Ownerships().find(threadId);
    if (it == Ownerships().end())
        return;
    std::vector<std::weak_ptr<Mutex>> owned = std::move(it->second);
    Ownerships().erase(it);
    for (auto& weak : owned)
        if (auto mutex = weak.lock())
            mutex->Abandon();
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
    std::shared_ptr<Mutex> mutex;
    bool existed = false;
    if (name == nullptr || *name == '\0') {
        mutex = std::make_shared<Mutex>();
    } else {
        std::string key;
        DWORD error = 0;
        if (!NormalizeObjectName(name, key, error)) {
            SetLastError(error);
            return nullptr;
        }
        auto directory = LockObjectDirectory();
        if (auto existing = FindNamedObject(key)) {
            mutex = std::dynamic_pointer_cast<Mutex>(existing);
            if (!mutex) {
                SetLastError(ERROR_INVALID_HANDLE);
                return nullptr;
            }
            existed = true;
        } else {
            bool created = false;
            auto file = NamedObjectFile::Open(key, NamedObjectFile::Kind::Mutex, true, 0, created, error);
            if (!file) {
                SetLastError(error);
                return nullptr;
            }
            existed = !created;
            mutex = std::make_shared<Mutex>(std::move(file));
            RememberNamedObject(key, mutex);
        }
    }
    if (initialOwner && !existed) {
        WatchCurrentThreadExit();
        auto lock = LockKernel();
        mutex->TryTake(GetCurrentThreadId()); // a new mutex is free, so this takes it
    }
    HANDLE handle = InsertHandle(mutex);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

HANDLE OpenMutexA(ACCESS_MASK, BOOL, LPCSTR name) {
    std::string key;
    DWORD error = 0;
    if (name == nullptr || !NormalizeObjectName(name, key, error)) {
        SetLastError(name == nullptr ? ERROR_INVALID_PARAMETER : error);
        return nullptr;
    }
    auto directory = LockObjectDirectory();
    if (auto existing = FindNamedObject(key)) {
        auto mutex = std::dynamic_pointer_cast<Mutex>(existing);
        if (!mutex) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        return InsertHandle(mutex);
    }
    bool created = false;
    auto file = NamedObjectFile::Open(key, NamedObjectFile::Kind::Mutex, false, 0, created, error);
    if (!file) {
        SetLastError(error);
        return nullptr;
    }
    auto mutex = std::make_shared<Mutex>(std::move(file));
    RememberNamedObject(key, mutex);
    return InsertHandle(mutex);
}

BOOL ReleaseMutex(HANDLE handle) {
    auto mutex = ReferenceHandleAs<Mutex>(handle);
    if (!mutex) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto lock = LockKernel();
    if (!mutex->Release(GetCurrentThreadId())) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

} // namespace host
