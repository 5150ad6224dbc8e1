// Critical sections: recursive locks within one process, in memory the caller owns.
#pragma once

#include "host/base/WinTypes.h"

namespace host {

// The caller's storage for one critical section. The owner and recursion fields are kept up to date for a
// reader; the lock itself lives in `Lock` (a recursive POSIX mutex).
struct CRITICAL_SECTION {
    DWORD OwningThread;
    LONG RecursionCount;
    alignas(16) BYTE Lock[64];
};
using LPCRITICAL_SECTION = CRITICAL_SECTION*;

// InitializeCriticalSection: prepares the section, not owned.
void InitializeCriticalSection(LPCRITICAL_SECTION section);
// EnterCriticalSection: waits until the calling thread owns the section; a thread that owns it enters again
// at once (each enter needs its leave).
void EnterCriticalSection(LPCRITICAL_SECTION section);
// TryEnterCriticalSection: enters without waiting: TRUE when the caller owns the section now, else FALSE.
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
// LeaveCriticalSection: undoes one enter of the owning thread; a leave by another thread is ignored.
void LeaveCriticalSection(LPCRITICAL_SECTION section);
// DeleteCriticalSection: frees the section's resources; it must not be owned.
void DeleteCriticalSection(LPCRITICAL_SECTION section);

} // namespace host
