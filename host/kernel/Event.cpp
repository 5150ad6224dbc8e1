#include "host/kernel/Event.h"

#include "host/base/LastError.h"
#include "host/kernel/ObjectName.h"
#include "host/kernel/WaitBlock.h"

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
    auto make = [&](const std::string&, bool& existed) {
        existed = false;
        return std::make_shared<Event>(manualReset != FALSE, initialState != FALSE);
    };
    bool existed = false;
    std::string none;
    auto event = name == nullptr || *name == '\0' ? make(none, existed)
                                                  : FindOrMakeNamedObject<Event>(name, existed, make);
    if (!event)
        return nullptr;
    HANDLE handle = InsertHandle(event);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

HANDLE OpenEventA(ACCESS_MASK, BOOL, LPCSTR name) {
    bool existed = false;
    auto event = FindOrMakeNamedObject<Event>(name, existed, [](const std::string&, bool&) {
        SetLastError(ERROR_FILE_NOT_FOUND); // events are named within the process only
        return std::shared_ptr<Event>();
    });
    return event ? InsertHandle(event) : nullptr;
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
