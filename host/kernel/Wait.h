// The wait functions and Sleep.
#pragma once

#include "host/kernel/KernelTypes.h"

namespace host {

// WaitForSingleObject: waits until the event, mutex, thread or process is signalled or the time is up:
// WAIT_OBJECT_0, WAIT_ABANDONED (a mutex whose owner died holding it, now owned by the caller), WAIT_TIMEOUT,
// or WAIT_FAILED with ERROR_INVALID_HANDLE for a handle that is not waitable. INFINITE waits forever.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// WaitForMultipleObjects: waits for any (WAIT_OBJECT_0 + n of the first signalled, lowest n first) or for
// all of up to MAXIMUM_WAIT_OBJECTS objects, taken at one instant; WAIT_ABANDONED_0 + n when a taken mutex
// was abandoned; WAIT_TIMEOUT; WAIT_FAILED with ERROR_INVALID_HANDLE or ERROR_INVALID_PARAMETER (no handles,
// too many, or one object twice in a wait for all).
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

// Sleep: suspends the calling thread for at least the given milliseconds; Sleep(0) yields.
void Sleep(DWORD milliseconds);

} // namespace host
