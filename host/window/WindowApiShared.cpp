// What the window API files share: positions, summaries, change notices and running a change on the
// window's owner thread; and what the desktop server asks of this process's windows.
#include "host/window/WindowApiShared.h"

#include "host/window/WindowApi.h"

#include "host/base/LastError.h"
#include "host/window/Desktop.h"
#include "host/window/FrameMetrics.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageDispatch.h"
#include "host/window/Messages.h"
#include "host/window/Presenter.h"
#include "host/window/SentMessage.h"
#include "host/window/ThreadQueue.h"
#include "host/window/WindowHooks.h"
#include "host/window/WindowInternals.h"

#include <unistd.h>

#include <algorithm>

namespace host {

namespace windowapi {

// Gives the window functions their shared geometry, window summaries, change notices and the way
// onto a window's owner thread. Functions ending in Locked expect the caller to hold the window
// table's lock; the others take it where they need it and release it before sending messages.
// OnOwner either tells its caller to go on by itself or sends an action to the owner thread, where
// PerformOperation calls the public function. A change notice goes to the presenter first and then
// to the change listeners.
void Notify(HWND hwnd, unsigned changes) {
    CurrentPresenter().WindowChanged(hwnd, changes);
    NotifyChangeListeners(hwnd, changes);
}

// Recurses with ClientOriginLocked up the parent chain until a window that is not a child. With a
// top-level window at (100, 100) and insets of 4 left and 24 top, a child at (10, 20) lands at
// (114, 144). If the parent is not in the table, the rectangle comes back unshifted.
RECT ScreenRectLocked(const Window& window) {
    RECT rect = window.rect;
    if (!window.isChild())
        return rect;
    auto parent = Table().FindLocked(window.parent);
    if (!parent)
        return rect;
    POINT origin = ClientOriginLocked(*parent);
    return {rect.left + origin.x, rect.top + origin.y, rect.right + origin.x, rect.bottom + origin.y};
}

POINT ClientOriginLocked(const Window& window) {
    RECT screen = ScreenRectLocked(window);
    RECT insets = FrameInsets(window.style, window.exStyle);
    return {screen.left + insets.left, screen.top + insets.top};
}

// Clamped at zero, so a window smaller than its frame has an empty client area: 6 wide with insets
// of 4 and 4 gives 0, not -2.
RECT ClientRectOf(const RECT& rect, DWORD style, DWORD exStyle) {
    RECT insets = FrameInsets(style, exStyle);
    return {0, 0, std::max<LONG>(0, Width(rect) - insets.left - insets.right),
            std::max<LONG>(0, Height(rect) - insets.top - insets.bottom)};
}

// Null when hwnd itself is not in the table. If a parent further up is missing, the climb ends at
// the last window found.
HWND TopLevelOfLocked(HWND hwnd) {
    auto window = Table().FindLocked(hwnd);
    while (window && window->isChild()) {
        auto parent = Table().FindLocked(window->parent);
        if (!parent)
            break;
        window = parent;
    }
    return window ? window->handle : nullptr;
}

WindowSummary SummarizeLocked(const Window& window) {
    WindowSummary s;
    s.hwnd = window.handle;
    s.processId = static_cast<DWORD>(getpid());
    s.threadId = window.threadId;
    s.style = window.style;
    s.exStyle = window.exStyle;
    s.parent = window.parent;
    s.owner = window.owner;
    s.zStamp = window.zStamp;
    // Converted to screen coordinates, so whoever reads the summary needs no access to the parent
    // chain.
    s.rect = ScreenRectLocked(window);
    s.className = window.windowClass->name;
    s.title = window.text;
    return s;
}

// A window of this process or another: what the window manager knows of it. False: no window.
bool Summarize(HWND hwnd, WindowSummary* summary) {
    if (hwnd == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // This process's table is asked first; the desktop is consulted just for handles not found
    // there.
    if (DescribeLocalWindow(hwnd, summary))
        return true;
    if (Desktop::Current().IsForeign(hwnd))
        return Desktop::Current().Describe(hwnd, summary);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

// Runs a change of a window of this process on its owner thread, as a sent message when that is another
// thread; a window of another process gets it through the desktop.
LRESULT OnOwner(HWND hwnd, WindowOperation operation, const OperationArguments& arguments, bool* handled) {
    *handled = true;
    auto window = Local(hwnd);
    if (!window) {
        if (!Desktop::Current().IsForeign(hwnd)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        LRESULT result = 0;
        Desktop::Current().Operate(hwnd, operation, arguments, &result);
        return result;
    }
    // The one case with handled false: the caller must do the work itself, and the 0 means
    // nothing. In the other cases, failures included, the caller returns the result as it stands.
    if (OnOwnerThread(*window)) {
        *handled = false;
        return 0;
    }
    auto message = std::make_shared<SentMessage>();
    message->hwnd = hwnd;
    // Captures by value, as the action runs on another thread and must not refer to this call's
    // arguments.
    message->action = [hwnd, operation, arguments] { return PerformOperation(hwnd, operation, arguments); };
    message->sender = ThreadQueue::Current();
    // A queue whose thread has ended completes the message at once as failed, so the endless wait
    // below still returns.
    window->queue->Deliver(message);
    WaitUntilDone(*message, 0, INFINITE);
    return message->result;
}

RECT MinimizedRect() {
    return {MinimizedPosition, MinimizedPosition, MinimizedPosition + MinimizedWidth,
            MinimizedPosition + MinimizedHeight};
}

// Copies what it needs under the lock and sends afterwards. The WM_MOVE position is the client
// area's corner in the coordinates of the window's rect: the parent's client area for a child, the
// screen otherwise.
void SendSizeAndMove(HWND hwnd) {
    RECT client{};
    RECT rect{};
    DWORD style = 0;
    POINT origin{};
    {
        std::lock_guard guard(Table().Mutex());
        auto window = Table().FindLocked(hwnd);
        if (!window)
            return;
        rect = window->rect;
        style = window->style;
        client = ClientRectOf(window->rect, window->style, window->exStyle);
        RECT insets = FrameInsets(window->style, window->exStyle);
        origin = {rect.left + insets.left, rect.top + insets.top};
    }
    // Minimised is tested first and wins when both style bits are set.
    WPARAM kind = (style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                  : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                          : SIZE_RESTORED;
    // Width goes in the low word and height in the high word: 800 by 600 becomes 0x02580320.
    SendMessageA(hwnd, WM_SIZE, kind,
                 MAKELONG(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    SendMessageA(hwnd, WM_MOVE, 0, MAKELONG(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
}

// Hands the activation on when a window that had it hides or goes: to its owner, or to nobody.
void PassActivationFrom(HWND hwnd) {
    // Works on the calling thread's active and focus windows; a thread without a queue has neither
    // to hand on.
    auto queue = ThreadQueue::CurrentIfAny();
    if (!queue)
        return;
    HWND owner = nullptr;
    bool focusInside = false;
    {
        std::lock_guard guard(Table().Mutex());
        auto window = Table().FindLocked(hwnd);
        if (window)
            owner = window->owner;
        // Climbs from the focus through its parents, so a focus on a control deep inside hwnd
        // counts as well.
        for (HWND f = queue->focus; f != nullptr;) {
            if (f == hwnd) {
                focusInside = true;
                break;
            }
            auto w = Table().FindLocked(f);
            f = (w && w->isChild()) ? w->parent : nullptr;
        }
    }
    // Cleared before the activation moves on, so the focus doesn't stay in a window that is hiding
    // or going.
    if (focusInside)
        SetFocus(nullptr);
    if (queue->active == hwnd) {
        auto ownerWindow = owner ? Local(owner) : nullptr;
        // SetActiveWindow refuses windows of other threads, and a hidden owner should not become
        // active; in those cases no window is active afterwards.
        if (ownerWindow && OnOwnerThread(*ownerWindow) && (ownerWindow->style & WS_VISIBLE))
            SetActiveWindow(owner);
        else
            SetActiveWindow(nullptr);
    }
}

// Whether a window of any process has all these style bits.
BOOL HasStyle(HWND hwnd, DWORD bits) {
    // All the bits must be set: asking for WS_VISIBLE and WS_DISABLED together is FALSE for a
    // window that is merely visible.
    WindowSummary summary;
    return Summarize(hwnd, &summary) && (summary.style & bits) == bits ? TRUE : FALSE;
}

} // namespace windowapi

using namespace windowapi;

// Topmost windows come before all others whatever their stamps: a topmost one with stamp 3
// precedes ordinary ones with 9 and 5. Equal stamps fall back to the handle value, so the result
// doesn't depend on the input order.
void SortByZOrder(std::vector<WindowSummary>& windows) {
    std::stable_sort(windows.begin(), windows.end(), [](const WindowSummary& a, const WindowSummary& b) {
        bool aTop = (a.exStyle & WS_EX_TOPMOST) != 0;
        bool bTop = (b.exStyle & WS_EX_TOPMOST) != 0;
        if (aTop != bTop)
            return aTop;
        if (a.zStamp != b.zStamp)
            return a.zStamp > b.zStamp;
        return HwndValue(a.hwnd) > HwndValue(b.hwnd);
    });
}

// Leaves out windows already being destroyed, though DescribeLocalWindow still answers for them
// while they are in the table.
std::vector<WindowSummary> LocalTopLevelWindows() {
    std::vector<WindowSummary> result;
    std::lock_guard guard(Table().Mutex());
    for (const auto& window : Table().TopLevelLocked())
        if (!window->destroying)
            result.push_back(SummarizeLocked(*window));
    return result;
}

// Sets no last error and leaves the summary untouched when the window is unknown; Summarize relies
// on this to try the desktop next.
bool DescribeLocalWindow(HWND hwnd, WindowSummary* summary) {
    std::lock_guard guard(Table().Mutex());
    auto window = Table().FindLocked(hwnd);
    if (!window)
        return false;
    *summary = SummarizeLocked(*window);
    return true;
}

// The meaning of the argument slots depends on the operation. For SetPosition they are the window
// to go behind, x, y, width, height and flags, in that order.
LRESULT PerformOperation(HWND hwnd, WindowOperation operation, const OperationArguments& a) {
    switch (operation) {
    case WindowOperation::Show:
        return ShowWindow(hwnd, static_cast<int>(a.a));
    case WindowOperation::Enable:
        return EnableWindow(hwnd, static_cast<BOOL>(a.a));
    case WindowOperation::SetForeground:
        return SetForegroundWindow(hwnd);
    case WindowOperation::SetPosition:
        return SetWindowPos(hwnd, reinterpret_cast<HWND>(static_cast<LONG_PTR>(a.a)), static_cast<int>(a.b),
                            static_cast<int>(a.c), static_cast<int>(a.d), static_cast<int>(a.e),
                            static_cast<UINT>(a.f));
    case WindowOperation::FindChild:
        // The child's handle travels back as a number, because an operation's answer is a single
        // LRESULT.
        return static_cast<LRESULT>(HwndValue(GetDlgItem(hwnd, static_cast<int>(a.a))));
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

} // namespace host
