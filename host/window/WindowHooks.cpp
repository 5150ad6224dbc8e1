// The hooks by which drawing, dialogs and the display extend the window manager.
#include "host/window/WindowHooks.h"

#include "host/window/Messages.h"
#include "host/window/ThreadQueue.h"
#include "host/window/WindowTable.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace host {
namespace {

// Hooks are added at start-up and never removed; the lists are copied out before they are called.
std::mutex hooksMutex;
// Built on first use and never deleted, so the list works for callers that run during static
// initialisation or at process exit.
std::vector<DefaultHandler>& Handlers() {
    static auto* handlers = new std::vector<DefaultHandler>;
    return *handlers;
}
std::vector<ChangeListener>& Listeners() {
    static auto* listeners = new std::vector<ChangeListener>;
    return *listeners;
}
std::atomic<PaintSource> paintSource{nullptr};
std::atomic<MessageBoxShower> messageBoxShower{nullptr};

} // namespace

void AddDefaultHandler(DefaultHandler handler) {
    std::lock_guard guard(hooksMutex);
    Handlers().push_back(handler);
}

// Handlers run with hooksMutex released, so one may add a hook or send a message that comes back
// here without deadlocking. The first to answer true ends the walk; on false the caller must not
// use *result.
bool RunDefaultHandlers(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    std::vector<DefaultHandler> handlers;
    {
        std::lock_guard guard(hooksMutex);
        handlers = Handlers();
    }
    for (auto handler : handlers)
        if (handler(hwnd, msg, wParam, lParam, result))
            return true;
    return false;
}

// There is one source at a time: a later call replaces it, and null makes PendingPaint answer null
// again.
void SetPaintSource(PaintSource source) {
    paintSource.store(source);
}

// The source is not asked when the filter leaves out WM_PAINT, so a caller waiting for other
// messages is not given a paint.
HWND PendingPaint(DWORD threadId, const MessageFilter& filter) {
    PaintSource source = paintSource.load();
    if (source == nullptr || !filter.takesNumber(WM_PAINT))
        return nullptr;
    return source(threadId, filter);
}

void AddChangeListener(ChangeListener listener) {
    std::lock_guard guard(hooksMutex);
    Listeners().push_back(listener);
}

// Unlike the default handlers, a listener cannot stop the walk; each one in the copied list is
// told.
void NotifyChangeListeners(HWND hwnd, unsigned changes) {
    std::vector<ChangeListener> listeners;
    {
        std::lock_guard guard(hooksMutex);
        listeners = Listeners();
    }
    for (auto listener : listeners)
        listener(hwnd, changes);
}

void SetMessageBoxShower(MessageBoxShower shower) {
    messageBoxShower.store(shower);
}

MessageBoxShower CurrentMessageBoxShower() {
    return messageBoxShower.load();
}

// The shared pointer keeps the queue alive after the lock is released, so Wake can run outside it.
// An unknown handle does nothing.
void WakeWindowThread(HWND hwnd) {
    std::shared_ptr<ThreadQueue> queue;
    {
        std::lock_guard guard(WindowTable::Instance().Mutex());
        if (auto window = WindowTable::Instance().FindLocked(hwnd))
            queue = window->queue;
    }
    if (queue)
        queue->Wake();
}

} // namespace host
