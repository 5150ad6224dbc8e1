// CreateEvent, OpenEvent, SetEvent and ResetEvent: manual- and auto-reset events, named across a root.
#include "host/kernel/Event.h"

#include "host/base/LastError.h"
#include "host/kernel/ObjectName.h"
#include "host/kernel/WaitBlock.h"
#include "host/kernel/WaitableCache.h"

#include <utility>

namespace host {

Event::~Event() {
    auto lock = LockKernel(); // a take in progress through a handle looked up before its close ends first
}

bool Event::Signalled() const {
    return file_ ? file_->State() != 0 : signalled_;
}

void Event::SetSignalled(bool signalled) {
    if (file_)
        file_->SetState(signalled ? 1 : 0);
    else
        signalled_ = signalled;
}

Waitable::Take Event::TryTake(DWORD) {
    bool taken = false;
    if (manualReset_)
        taken = Signalled();
    else if (file_) // one step, as a taker in another process may be at it too
        taken = file_->ExchangeState(0) != 0;
    else
        taken = std::exchange(signalled_, false);
    return taken ? Take::Taken : Take::NotSignalled;
}

void Event::Untake(DWORD, Take) {
    if (!manualReset_)
        SetSignalled(true);
}

void Event::Set() {
    SetSignalled(true);
    WakeWaiters();
}

void Event::Reset() {
    SetSignalled(false);
}

void Event::Pulse() {
    SetSignalled(true);
    OfferToWaiters(*this, [this] { return Signalled(); });
    SetSignalled(false);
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

// Runs `action` on the event under KernelLock.
template <class Action>
BOOL WithEvent(HANDLE handle, Action action) {
    std::uint64_t closes = 0;
    if (Event* cached = LookUpCached<Event>(handle, closes)) {
        auto lock = LockKernel();
        if (HandleCloseCount() == closes) {
            action(*cached);
            return TRUE;
        }
    }
    auto event = ReferenceHandleAs<Event>(handle);
    if (!event) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto lock = LockKernel();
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
