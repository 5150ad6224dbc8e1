#include "host/kernel/Event.h"

#include "host/base/LastError.h"
#include "host/kernel/ObjectName.h"

namespace host {

Waitable::Take Event::TryTake(DWORD) {
    if (!signalled_)
        return Take::NotSignalled;
    if (!manualReset_)
        signalled_ = false;
    return Take::Taken;
}

void Event::Untake(DWORD, Take) {
    if (!manualReset_)
        signalled_ = true;
}

void Event::Set() {
    auto lock = LockKernel();
    signalled_ = true;
    WakeWaiters();
}

void Event::Reset() {
    auto lock = LockKernel();
    signalled_ = false;
}

void Event::Pulse() {
    auto lock = LockKernel();
    signalled_ = true;
    OfferToWaiters(*this, [this] { return signalled_; });
    signalled_ = false;
    WakeWaiters();
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
    if (name == nullptr || *name == '\0') {
        SetLastError(ERROR_SUCCESS);
        return InsertHandle(std::make_shared<Event>(manualReset != FALSE, initialState != FALSE));
    }
    std::string key;
    DWORD error = 0;
    if (!NormalizeObjectName(name, key, error)) {
        SetLastError(error);
        return nullptr;
    }
    auto directory = LockObjectDirectory();
    if (auto existing = FindNamedObject(key)) {
        if (!std::dynamic_pointer_cast<Event>(existing)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        SetLastError(ERROR_ALREADY_EXISTS);
        return InsertHandle(existing);
    }
    auto event = std::make_shared<Event>(manualReset != FALSE, initialState != FALSE);
    RememberNamedObject(key, event);
    SetLastError(ERROR_SUCCESS);
    return InsertHandle(event);
}

HANDLE OpenEventA(ACCESS_MASK, BOOL, LPCSTR name) {
    std::string key;
    DWORD error = 0;
    if (name == nullptr || !NormalizeObjectName(name, key, error)) {
        SetLastError(name == nullptr ? ERROR_INVALID_PARAMETER : error);
        return nullptr;
    }
    auto directory = LockObjectDirectory();
    auto existing = FindNamedObject(key);
    if (!existing) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    if (!std::dynamic_pointer_cast<Event>(existing)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return InsertHandle(existing);
}

namespace {

template <class Action>
BOOL WithEvent(HANDLE handle, Action action) {
    auto event = ReferenceHandleAs<Event>(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    action(*event);
    return TRUE;
}

} // namespace

BOOL SetEvent(HANDLE event) {
    return WithEvent(event, [](Event& e) { e.Set(); });
}

BOOL ResetEvent(HANDLE event) {
    return WithEvent(event, [](Event& e) { e.Reset(); });
}

BOOL PulseEvent(HANDLE event) {
    return WithEvent(event, [](Event& e) { e.Pulse(); });
}

} // namespace host
