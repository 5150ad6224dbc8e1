/*
 * Keeps each event as one signalled flag, held in memory when unnamed and in the named-object file
 * when named, and changes it through ChangeState. Waits consume the flag with TryTake and return
 * it with Untake, while Set, Reset and Pulse take the kernel lock themselves. The handle functions
 * resolve a handle to its Event and call these methods.
 */
#include "host/kernel/Event.h"

#include "host/base/LastError.h"
#include "host/kernel/ObjectName.h"
#include "host/kernel/WaitBlock.h"

namespace host {

template <class Change>
bool Event::ChangeState(Change change) {
    if (!file_)
        return change(signalled_);
    // Held across read, change and write, or two processes could both read 1 from an auto-reset
    // event and both take it. Threads sharing this descriptor are not excluded by it; the kernel
    // lock does that.
    file_->LockState();
    bool signalled = file_->State() != 0;
    const bool result = change(signalled);
    file_->SetState(signalled ? 1 : 0);
    file_->UnlockState();
    return result;
}

Waitable::Take Event::TryTake(DWORD) {
    const bool taken = ChangeState([this](bool& signalled) {
        const bool was = signalled;
        if (!manualReset_)
            signalled = false;
        return was;
    });
    return taken ? Take::Taken : Take::NotSignalled;
}

void Event::Untake(DWORD, Take) {
    // Taking a manual-reset event cleared nothing, so there is nothing to give back.
    if (!manualReset_)
        ChangeState([](bool& signalled) { return signalled = true; });
}

void Event::Set() {
    auto lock = LockKernel();
    ChangeState([](bool& signalled) { return signalled = true; });
    WakeWaiters();
}

void Event::Reset() {
    auto lock = LockKernel();
    ChangeState([](bool& signalled) { return signalled = false; });
}

void Event::Pulse() {
    auto lock = LockKernel();
    ChangeState([](bool& signalled) { return signalled = true; });
    // The callback rereads the state: false once a wait has taken an auto-reset event, still true
    // after a manual-reset one is taken.
    OfferToWaiters(*this, [this] { return ChangeState([](bool& signalled) { return signalled; }); });
    ChangeState([](bool& signalled) { return signalled = false; });
    WakeWaiters();
}

namespace {

// The named event `name` of this root, opened or (with `create`) created.
std::shared_ptr<Event> NamedEvent(LPCSTR name, bool create, bool manualReset, bool signalled, bool& existed) {
    return FindOrMakeNamedObject<Event>(name, existed, [&](const std::string& key, bool& existedInFile) {
        // Used only when the file is made anew: manual reset and non-signalled gives flags 1,
        // state 0. An existing event keeps its own words.
        const NamedObjectFile::Setup setup{.state = signalled ? 1u : 0u, .flags = manualReset ? 1u : 0u};
        auto file =
            NamedObjectFile::OpenForCall(key, NamedObjectFile::Kind::Event, create, setup, existedInFile);
        return file ? std::make_shared<Event>(std::move(file)) : nullptr;
    });
}

} // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
    bool existed = false;
    auto event = name == nullptr || *name == '\0'
                     ? std::make_shared<Event>(manualReset != FALSE, initialState != FALSE)
                     : NamedEvent(name, true, manualReset != FALSE, initialState != FALSE, existed);
    if (!event)
        return nullptr;
    HANDLE handle = InsertHandle(event);
    // Set after InsertHandle, so nothing done there can replace this result.
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

HANDLE OpenEventA(ACCESS_MASK, BOOL, LPCSTR name) {
    bool existed = false;
    auto event = NamedEvent(name, false, false, false, existed);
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
