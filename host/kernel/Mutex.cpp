// CreateMutex, OpenMutex and ReleaseMutex: recursive mutexes, named across a root, abandoned by dead owners.
#include "host/kernel/Mutex.h"

#include "host/base/LastError.h"
#include "host/kernel/ObjectName.h"
#include "host/kernel/Thread.h"
#include "host/kernel/WaitableCache.h"

#include <unordered_map>
#include <vector>

namespace host {

// What a thread's end abandons besides the mutexes it owns (under KernelLock).
struct ThreadOwnerships {
    DWORD threadId = 0;
    // Named mutexes whose last handle went while this thread owned them.
    std::vector<std::unique_ptr<NamedObjectFile>> orphans;
};

namespace {

// Every mutex of the process (under KernelLock): a thread's end looks for those it owns, so that taking
// and releasing keep no list.
std::vector<Mutex*>& AllMutexes() {
    static auto* mutexes = new std::vector<Mutex*>; // outlives every thread
    return *mutexes;
}

// The record of every thread that waits or takes mutexes, for a take on behalf of another thread.
std::unordered_map<DWORD, ThreadOwnerships*>& Registry() {
    static auto* registry = new std::unordered_map<DWORD, ThreadOwnerships*>; // outlives every thread
    return *registry;
}

thread_local ThreadOwnerships* currentOwnerships = nullptr;

// Under KernelLock.
ThreadOwnerships* OwnershipsOf(DWORD threadId) {
    if (currentOwnerships != nullptr && currentOwnerships->threadId == threadId)
        return currentOwnerships;
    const auto found = Registry().find(threadId);
    return found == Registry().end() ? nullptr : found->second;
}

// Under KernelLock, on the thread itself.
void AbandonAll(ThreadOwnerships& record) {
    for (Mutex* mutex : AllMutexes()) {
        if (mutex->Owner() == record.threadId)
            mutex->Abandon();
    }
    for (auto& file : record.orphans) {
        file->SetState(1);
        file->UnlockOwnership();
    }
    record.orphans.clear();
    WakeWaiters();
}

struct ThreadExitWatch {
    ThreadExitWatch() : threadId(GetCurrentThreadId()) {
        record.threadId = threadId;
        auto lock = LockKernel();
        Registry()[threadId] = &record;
        currentOwnerships = &record;
    }
    ~ThreadExitWatch() {
        auto lock = LockKernel();
        AbandonAll(record);
        Registry().erase(threadId);
        currentOwnerships = nullptr;
    }
    const DWORD threadId;
    ThreadOwnerships record;
};

} // namespace

Mutex::Mutex(std::unique_ptr<NamedObjectFile> file) : file_(std::move(file)) {
    auto lock = LockKernel();
    AllMutexes().push_back(this);
}

Mutex::~Mutex() {
    auto lock = LockKernel();
    std::erase(AllMutexes(), this);
    if (owner_ == 0)
        return;
    if (!file_ || owner_ == GetCurrentThreadId()) {
        recursion_ = 0;
        GiveUp(true);
        return;
    }
    // Another thread owns it: that thread gives the ownership across processes back when it ends.
    if (ThreadOwnerships* record = OwnershipsOf(owner_))
        record->orphans.push_back(std::move(file_));
}

Waitable::Take Mutex::TryTake(DWORD threadId) {
    if (owner_ == threadId) {
        ++recursion_;
        return Take::Taken;
    }
    if (owner_ != 0)
        return Take::NotSignalled;
    bool wasAbandoned = abandoned_;
    if (file_) {
        // Only the thread that will own it can take the ownership across processes (a robust mutex
        // belongs to the thread that locked it); a wait served by another thread takes it itself later.
        const bool onItsThread = currentOwnerships != nullptr ? currentOwnerships->threadId == threadId
                                                              : threadId == GetCurrentThreadId();
        if (!onItsThread)
            return Take::NotSignalled;
        const NamedObjectFile::Ownership ownership = file_->TryLockOwnership();
        if (ownership == NamedObjectFile::Ownership::Busy)
            return Take::NotSignalled;
        const bool leftAbandoned = file_->ExchangeState(0) != 0;
        wasAbandoned = ownership == NamedObjectFile::Ownership::OwnerDied || leftAbandoned;
    }
    abandoned_ = false;
    owner_ = threadId;
    recursion_ = 1;
    return wasAbandoned ? Take::TakenAbandoned : Take::Taken;
}

void Mutex::Untake(DWORD, Take how) {
    if (--recursion_ > 0)
        return;
    GiveUp(how == Take::TakenAbandoned);
}

void Mutex::GiveUp(bool abandoned) {
    owner_ = 0;
    if (file_) {
        file_->SetState(abandoned ? 1 : 0);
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
    GiveUp(false);
    WakeWaiters();
    return true;
}

void Mutex::Abandon() {
    recursion_ = 0;
    GiveUp(true);
    WakeWaiters();
}

DWORD WatchCurrentThreadExit() {
    if (currentOwnerships != nullptr)
        return currentOwnerships->threadId; // watched already, without the guard of the watch itself
    thread_local ThreadExitWatch watch;
    return watch.threadId;
}

void AbandonMutexesOf(DWORD threadId) {
    if (ThreadOwnerships* record = OwnershipsOf(threadId))
        AbandonAll(*record);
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
    std::uint64_t closes = 0;
    if (Mutex* cached = LookUpCached<Mutex>(handle, closes)) {
        auto lock = LockKernel();
        if (HandleCloseCount() == closes) {
            const DWORD threadId =
                currentOwnerships != nullptr ? currentOwnerships->threadId : GetCurrentThreadId();
            if (cached->Release(threadId))
                return TRUE;
            SetLastError(ERROR_NOT_OWNER);
            return FALSE;
        }
    }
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
