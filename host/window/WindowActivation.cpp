// Activation, foreground and keyboard focus of windows.
#include "host/window/WindowApi.h"

#include "host/base/LastError.h"
#include "host/window/Desktop.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/Presenter.h"
#include "host/window/ThreadQueue.h"
#include "host/window/WindowApiShared.h"
#include "host/window/WindowTable.h"

namespace host {

using namespace windowapi;

// Keeps three things in step: a thread's active top-level window and its focus window, both held
// in its ThreadQueue, and the session's foreground window, held by the desktop. SetFocus goes
// through SetActiveWindow when the new focus lies in another top-level window; SetForegroundWindow
// sets the desktop's foreground first and then activates on the owner thread. The queue fields
// need no lock because a thread changes just its own. The window table is read and stamped under
// its lock, which is released before messages go out, so handlers can call back in.
HWND SetActiveWindow(HWND hwnd) {
    auto queue = ThreadQueue::Current();
    if (hwnd != nullptr) {
        auto window = Local(hwnd);
        if (!window || !OnOwnerThread(*window)) {
            SetLastError(window ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        std::lock_guard guard(Table().Mutex());
        hwnd = TopLevelOfLocked(hwnd);
    }
    HWND previous = queue->active;
    if (previous == hwnd)
        return previous;
    if (previous != nullptr && Local(previous)) {
        SendMessageA(previous, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    }
    // Changed between the two pairs of messages: a handler of the losing window still sees itself
    // as active, one of the gaining window sees the new state.
    queue->active = hwnd;
    if (hwnd == nullptr)
        return previous;
    auto& desktop = Desktop::Current();
    std::int64_t stamp = desktop.NextZStamp();
    bool minimized = false;
    {
        std::lock_guard guard(Table().Mutex());
        if (auto window = Table().FindLocked(hwnd)) {
            window->zStamp = stamp;
            minimized = (window->style & WS_MINIMIZE) != 0;
        }
    }
    // The active window of the thread that has the foreground is the foreground window.
    HWND foreground = desktop.Foreground();
    // A foreground window that is alive and belongs to another thread or process keeps its place,
    // so activating in the background doesn't take the foreground away.
    auto foregroundWindow = foreground ? Local(foreground) : nullptr;
    if (foreground == nullptr || (foregroundWindow && OnOwnerThread(*foregroundWindow)) ||
        !IsWindow(foreground))
        desktop.SetForeground(hwnd);
    SendMessageA(hwnd, WM_NCACTIVATE, TRUE, 0);
    SendMessageA(hwnd, WM_ACTIVATE, MAKELONG(WA_ACTIVE, minimized ? 1 : 0),
                 reinterpret_cast<LPARAM>(previous));
    Notify(hwnd, Presenter::Activated | Presenter::Restacked);
    return previous;
}

HWND GetActiveWindow() {
    auto queue = ThreadQueue::CurrentIfAny();
    return queue ? queue->active : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd) {
    bool handled = false;
    LRESULT remote = OnOwner(hwnd, WindowOperation::SetForeground, {}, &handled);
    if (handled)
        return static_cast<BOOL>(remote);
    HWND top;
    {
        std::lock_guard guard(Table().Mutex());
        top = TopLevelOfLocked(hwnd);
    }
    if (top == nullptr)
        return FALSE;
    Desktop::Current().SetForeground(top);
    // Getting top back means SetActiveWindow returned early, without stamping or notifying; after
    // a real switch it has done both.
    if (SetActiveWindow(top) == top) {
        // Already the active window of its thread (another process had the foreground): it still
        // comes to the top of the Z order.
        std::int64_t stamp = Desktop::Current().NextZStamp();
        {
            std::lock_guard guard(Table().Mutex());
            if (auto window = Table().FindLocked(top))
                window->zStamp = stamp;
        }
        Notify(top, Presenter::Activated | Presenter::Restacked);
    }
    return TRUE;
}

HWND GetForegroundWindow() {
    auto* desktop = Desktop::IfJoined();
    if (desktop == nullptr)
        return nullptr;
    HWND foreground = desktop->Foreground();
    // The desktop's record can outlast the window, so a dead handle is answered as NULL.
    return foreground != nullptr && IsWindow(foreground) ? foreground : nullptr;
}

HWND SetFocus(HWND hwnd) {
    auto queue = ThreadQueue::Current();
    if (hwnd != nullptr) {
        auto window = Local(hwnd);
        if (!window || !OnOwnerThread(*window)) {
            SetLastError(window ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        HWND top;
        {
            std::lock_guard guard(Table().Mutex());
            top = TopLevelOfLocked(hwnd);
        }
        if (queue->active != top)
            SetActiveWindow(top);
    }
    // Read after the activation, whose handlers may have moved the focus themselves.
    HWND previous = queue->focus;
    if (previous == hwnd)
        return previous;
    queue->focus = hwnd;
    if (previous != nullptr && Local(previous))
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have set the focus elsewhere; then hwnd must not be told it has
    // it.
    if (hwnd != nullptr && queue->focus == hwnd)
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus() {
    auto queue = ThreadQueue::CurrentIfAny();
    return queue ? queue->focus : nullptr;
}

} // namespace host
