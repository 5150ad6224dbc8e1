// Critical sections: recursive in-process locks in the caller's storage.
#include "host/kernel/CriticalSection.h"

#include "host/kernel/Thread.h"

#include <new>
#include <pthread.h>

namespace host {

namespace {

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::Lock), "the lock must fit its storage");
static_assert(alignof(pthread_mutex_t) <= alignof(CRITICAL_SECTION), "the lock must be aligned");

pthread_mutex_t* LockOf(LPCRITICAL_SECTION section) {
    // The storage is declared as bytes, so std::launder is needed to reach the mutex that was
    // constructed in it.
    return std::launder(reinterpret_cast<pthread_mutex_t*>(section->Lock));
}

// Call only with the mutex held; that is what protects the two fields from other threads.
void NoteEntered(LPCRITICAL_SECTION section) {
    section->OwningThread = GetCurrentThreadId();
    ++section->RecursionCount;
}

} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
    section->OwningThread = 0;
    section->RecursionCount = 0;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(new (section->Lock) pthread_mutex_t, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
    pthread_mutex_lock(LockOf(section));
    NoteEntered(section);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
    if (pthread_mutex_trylock(LockOf(section)) != 0)
        return FALSE;
    NoteEntered(section);
    return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
    if (section->OwningThread != GetCurrentThreadId())
        return;
    // Must happen before the unlock, after which another thread may already be writing its own id.
    // With a depth of 2, the first leave keeps the owner.
    if (--section->RecursionCount == 0)
        section->OwningThread = 0;
    pthread_mutex_unlock(LockOf(section));
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
    pthread_mutex_destroy(LockOf(section));
    section->OwningThread = 0;
    section->RecursionCount = 0;
}

} // namespace host
