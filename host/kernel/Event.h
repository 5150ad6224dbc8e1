// Events: manual-reset and auto-reset, unnamed or named across the processes of one root.
#pragma once

#include "host/kernel/KernelTypes.h"
#include "host/kernel/NamedObjectFile.h"
#include "host/kernel/Waitable.h"

namespace host {

// An event: a manual-reset one stays signalled until reset; an auto-reset one releases one wait and resets.
// A named one keeps its state in its named-object file, so that every process of the root sees it.
class Event : public Waitable {
public:
    Event(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}
    explicit Event(std::unique_ptr<NamedObjectFile> file)
        : manualReset_(file->flags() != 0), signalled_(false), file_(std::move(file)) {}

    // Takes KernelLock: the last reference to an event is never dropped under it.
    ~Event() override;

    Take TryTake(DWORD threadId) override;
    void Untake(DWORD threadId, Take how) override;
    bool NeedsPolling() const override { return file_ != nullptr; }

    // Under KernelLock.
    void Set();
    void Reset();
    void Pulse();

private:
    // Under KernelLock: the signalled state, a named event's in its file's shared page.
    bool Signalled() const;
    void SetSignalled(bool signalled);

    const bool manualReset_;
    bool signalled_;                        // under KernelLock; unnamed events
    std::unique_ptr<NamedObjectFile> file_; // named events
};

// CreateEventA: a new event, or with a name used before in any process of this root, that event with its
// own reset kind and state (GetLastError() == ERROR_ALREADY_EXISTS; 0 otherwise); a name held by another
// kind of object fails with ERROR_INVALID_HANDLE; names as in ObjectName.h.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);

// OpenEventA: the existing named event; ERROR_FILE_NOT_FOUND when there is none. Access is not checked.
HANDLE OpenEventA(ACCESS_MASK access, BOOL inheritHandle, LPCSTR name);

// SetEvent: signals the event; an auto-reset event stays signalled until one wait takes it.
BOOL SetEvent(HANDLE event);
// ResetEvent: makes the event non-signalled.
BOOL ResetEvent(HANDLE event);
// PulseEvent: releases the waits blocked now (manual reset: all; auto reset: at most one) and leaves the
// event non-signalled; a pulse with no one waiting is lost. Differs from Windows: a pulse of a named event
// releases waits of this process only (PulseEvent is unreliable on Windows too).
BOOL PulseEvent(HANDLE event);

} // namespace host
