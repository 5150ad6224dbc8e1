// Events: manual-reset and auto-reset, unnamed or named within the process.
#pragma once

#include "host/kernel/KernelTypes.h"
#include "host/kernel/Waitable.h"

namespace host {

// An event: a manual-reset one stays signalled until reset; an auto-reset one releases one wait and resets.
class Event : public Waitable {
public:
    Event(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

    Take TryTake(DWORD threadId) override;
    void Untake(DWORD threadId, Take how) override;

    void Set();
    void Reset();
    void Pulse();

private:
    const bool manualReset_;
    bool signalled_; // under KernelLock
};

// CreateEventA: a new event, or with a name already used by an event of this process that event
// (GetLastError() == ERROR_ALREADY_EXISTS; 0 otherwise); a name held by another kind of object fails with
// ERROR_INVALID_HANDLE. Differs from Windows: names are shared within the process only.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);

// OpenEventA: the named event of this process; ERROR_FILE_NOT_FOUND when there is none.
HANDLE OpenEventA(ACCESS_MASK access, BOOL inheritHandle, LPCSTR name);

// SetEvent: signals the event; an auto-reset event stays signalled until one wait takes it.
BOOL SetEvent(HANDLE event);
// ResetEvent: makes the event non-signalled.
BOOL ResetEvent(HANDLE event);
// PulseEvent: releases the waits blocked now (manual reset: all; auto reset: at most one) and leaves the
// event non-signalled; a pulse with no one waiting is lost.
BOOL PulseEvent(HANDLE event);

} // namespace host
