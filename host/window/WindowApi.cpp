/*
 * Implements the window functions: classes, creation and destruction, placement, visibility,
 * activation, focus, per-window data and searches. Windows of this process are records in the
 * window table behind one lock; the Desktop answers for windows of other processes. Changes such
 * as ShowWindow and SetWindowPos go through OnOwner first, which runs them on the owner thread or
 * forwards them. Window messages and change notifications go out with the table lock released,
 * because a window procedure may call straight back in. After such a message the window is looked
 * up again, since it may be gone. Functions ending in Locked expect the caller to hold the lock.
 */
#include "host/window/WindowApi.h"

#include "host/base/LastError.h"
#include "host/window/Desktop.h"
#include "host/window/FrameMetrics.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageDispatch.h"
#include "host/window/Messages.h"
#include "host/window/Presenter.h"
#include "host/window/ThreadQueue.h"
#include "host/window/WindowHooks.h"
#include "host/window/WindowInternals.h"
#include "host/window/WindowTable.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace host {

namespace {

WindowTable& Table() {
    return WindowTable::Instance();
}

// Null for a window of another process as well as for a dead handle; callers that must tell the
// two apart ask Desktop::IsForeign. The shared pointer keeps the record alive after the window
// leaves the table, so holding it does not prove that the window still exists.
std::shared_ptr<Window> Local(HWND hwnd) {
    return Table().Find(hwnd);
}

bool OnOwnerThread(const Window& window) {
    return window.threadId == CurrentThreadId();
}

LONG Width(const RECT& r) {
    return r.right - r.left;
}
LONG Height(const RECT& r) {
    return r.bottom - r.top;
}

// Takes Presenter bits joined with |. The presenter hears of the change before the listeners do,
// and callers release the table lock first.
void Notify(HWND hwnd, unsigned changes) {
    CurrentPresenter().WindowChanged(hwnd, changes);
    NotifyChangeListeners(hwnd, changes);
}

// The screen position of a window's client area (lock held).
POINT ClientOriginLocked(const Window& window);

// Works together with ClientOriginLocked, each calling the other until a window that is not a
// child ends the climb. A child at {10, 10, 60, 30} in a parent at 100, 100 whose frame takes 4 on
// the left and 24 on top has its origin at 104, 124 and so lies at {114, 134, 164, 154} on the
// screen.
RECT ScreenRectLocked(const Window& window) {
    RECT rect = window.rect;
    if (!window.isChild())
        return rect;
    // A child whose parent is no longer in the table keeps its own rectangle unshifted instead of
    // failing.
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

// Only the size of rect counts, so screen and parent coordinates serve equally. A 200 by 100
// window with insets 4, 24, 4, 4 gives {0, 0, 192, 72}; a window smaller than its frame gives an
// empty area, not a negative one.
RECT ClientRectOf(const RECT& rect, DWORD style, DWORD exStyle) {
    RECT insets = FrameInsets(style, exStyle);
    return {0, 0, std::max<LONG>(0, Width(rect) - insets.left - insets.right),
            std::max<LONG>(0, Height(rect) - insets.top - insets.bottom)};
}

// Climbs by WS_CHILD, not by the parent field, and does not follow owners: an owned dialog is its
// own top level. An orphaned child is answered as itself, an unknown handle as null.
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

// Copies everything, names included, so the summary stays usable after the lock is released. The
// rectangle is in screen coordinates for children too, unlike Window::rect.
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
    s.rect = ScreenRectLocked(window);
    s.className = window.windowClass->name;
    s.title = window.text;
    return s;
}

// The session's top-level windows in Z order: this process's and every other live process's.
std::vector<WindowSummary> SessionTopLevel() {
    // LocalTopLevelWindows takes and releases the table lock itself, so the desktop is asked for
    // the other processes' windows without it. The result is a snapshot: a window in it may be
    // gone by the time the caller uses it.
    std::vector<WindowSummary> all = LocalTopLevelWindows();
    auto foreign = Desktop::Current().ForeignTopLevel();
    all.insert(all.end(), foreign.begin(), foreign.end());
    SortByZOrder(all);
    return all;
}

// A window of this process or another: what the window manager knows of it. False: no window.
bool Summarize(HWND hwnd, WindowSummary* summary) {
    if (hwnd == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // The own table is asked first and leaves the last error alone when it finds nothing, so the
    // search can go on to the desktop. ERROR_INVALID_WINDOW_HANDLE is set here just for null and
    // for handles that neither side knows.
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
        // Starts at 0, so an operation that delivers no result reads as 0, which the callers pass
        // on as FALSE.
        LRESULT result = 0;
        Desktop::Current().Operate(hwnd, operation, arguments, &result);
        return result;
    }
    if (OnOwnerThread(*window)) {
        *handled = false;
        return 0;
    }
    auto message = std::make_shared<SentMessage>();
    message->hwnd = hwnd;
    // The arguments are captured by value because the action runs on another thread.
    // PerformOperation calls the same public function again there; OnOwner then finds itself on
    // the owner thread and answers handled false, so the request is not passed round again.
    message->action = [hwnd, operation, arguments] { return PerformOperation(hwnd, operation, arguments); };
    message->sender = ThreadQueue::Current();
    window->queue->Deliver(message);
    auto self = ThreadQueue::Current();
    for (;;) {
        // The generation must be read before done is tested. An answer arriving between the test
        // and Wait changes the generation, so Wait returns at once; read later, the change would
        // already be counted and the thread could sleep with its answer present.
        auto seen = self->Generation();
        if (message->done.load(std::memory_order_acquire))
            break;
        // Incoming sent messages are served while waiting. Otherwise two threads that change each
        // other's windows at the same moment would wait for each other for ever.
        self->ServeSentMessages();
        if (message->done.load(std::memory_order_acquire))
            break;
        self->Wait(seen, -1);
    }
    return message->result;
}

void SetStyleBitsLocked(Window& window, DWORD bits, bool on) {
    if (on)
        window.style |= bits;
    else
        window.style &= ~bits;
}

void DefaultPlacement(DWORD style, int& x, int& y, int& width, int& height, bool topLevel) {
    // Only overlapped top-level windows get a real default. A popup or child that passes
    // CW_USEDEFAULT gets zeros instead.
    bool overlapped = topLevel && (style & (WS_POPUP | WS_CHILD)) == 0;
    SIZE screen = CurrentPresenter().ScreenSize();
    if (x == CW_USEDEFAULT) {
        if (overlapped) {
            // Cascade new windows down and right, as the default position does on Windows.
            static std::atomic<int> cascade{0};
            // The counter is shared by the whole process, hence atomic. Steps run from 0 to 7, so
            // windows open at 26, 52 and so on up to 208 in both directions, and the ninth is back
            // at 26.
            int step = cascade++ % 8;
            x = 26 * (step + 1);
            y = 26 * (step + 1);
        } else {
            x = 0;
            y = 0;
        }
    }
    if (width == CW_USEDEFAULT) {
        if (overlapped) {
            // Multiplying before dividing loses less: a width of 1366 gives 1024, while 1366 / 4 *
            // 3 would give 1023. A screen of 1920 by 1080 yields 1440 by 810.
            width = screen.cx * 3 / 4;
            height = screen.cy * 3 / 4;
        } else {
            width = 0;
            height = 0;
        }
    }
}

RECT MinimizedRect() {
    return {MinimizedPosition, MinimizedPosition, MinimizedPosition + MinimizedWidth,
            MinimizedPosition + MinimizedHeight};
}

// Takes one snapshot under the lock and sends both messages from it. WM_MOVE carries the client
// area's corner in the coordinates of Window::rect: the screen for a top-level window, the
// parent's client area for a child.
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
    // WS_MINIMIZE is tested first, so a window carrying both bits is reported as minimised.
    WPARAM kind = (style & WS_MINIMIZE)   ? SIZE_MINIMIZED
                  : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED
                                          : SIZE_RESTORED;
    SendMessageA(hwnd, WM_SIZE, kind,
                 MAKELONG(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    // Each coordinate is cut to 16 bits, so a negative one must be sign-extended by the receiver:
    // x = -10 travels as 0xFFF6.
    SendMessageA(hwnd, WM_MOVE, 0, MAKELONG(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
}

// Hands the activation on when a window that had it hides or goes: to its owner, or to nobody.
void PassActivationFrom(HWND hwnd) {
    // CurrentIfAny rather than Current: a thread without a queue has neither an active nor a focus
    // window, so there is no reason to make one.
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
        // Climbs from the focus window through its parents. Meeting hwnd on the way means that the
        // focus is in the window or in something nested inside it.
        for (HWND f = queue->focus; f != nullptr;) {
            if (f == hwnd) {
                focusInside = true;
                break;
            }
            auto w = Table().FindLocked(f);
            f = (w && w->isChild()) ? w->parent : nullptr;
        }
    }
    // Done after the lock is released, because SetFocus and SetActiveWindow send messages. The
    // focus goes first, so its holder hears WM_KILLFOCUS before the activation moves.
    if (focusInside)
        SetFocus(nullptr);
    if (queue->active == hwnd) {
        auto ownerWindow = owner ? Local(owner) : nullptr;
        // The owner inherits the activation only when it is visible and belongs to this thread;
        // SetActiveWindow refuses windows of other threads.
        if (ownerWindow && OnOwnerThread(*ownerWindow) && (ownerWindow->style & WS_VISIBLE))
            SetActiveWindow(owner);
        else
            SetActiveWindow(nullptr);
    }
}

// The parent hears WM_DESTROY before its children, while they all still exist. The child list is
// read after that message, so children that the handler destroyed or added are accounted for, and
// it is copied so that later handlers can change the original.
void SendDestroyDownwards(HWND hwnd) {
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        std::lock_guard guard(Table().Mutex());
        if (auto window = Table().FindLocked(hwnd))
            children = window->children;
    }
    for (HWND child : children) {
        if (auto window = Local(child))
            window->destroying = true;
        SendDestroyDownwards(child);
    }
}

// Unlinks a window from the tables (lock held): its timers, queued messages and class count go with it.
void RemoveWindowLocked(Window& window) {
    // The parent keeps plain handles, so the entry must be erased here or the parent would go on
    // listing a dead window.
    if (window.isChild()) {
        if (auto parent = Table().FindLocked(window.parent))
            std::erase(parent->children, window.handle);
    }
    // Balances the increment in CreateWindowExA. UnregisterClassA refuses a class as long as this
    // count is above zero.
    window.windowClass->windows--;
    window.queue->KillTimersOf(window.handle);
    window.queue->DropMessagesOf(window.handle);
    // active and focus belong to the owner thread, so they are cleared only when this runs on it.
    if (window.queue->active == window.handle && window.threadId == CurrentThreadId())
        window.queue->active = nullptr;
    if (window.queue->focus == window.handle && window.threadId == CurrentThreadId())
        window.queue->focus = nullptr;
    Table().RemoveLocked(window.handle);
}

// Runs in the opposite direction to SendDestroyDownwards: children are finished first and the
// window last. Each is removed right after its own WM_NCDESTROY, so it can still be looked up
// during that message and its parent is still in the table when it is unlinked.
void SendNcDestroyUpwards(HWND hwnd) {
    std::vector<HWND> children;
    {
        std::lock_guard guard(Table().Mutex());
        if (auto window = Table().FindLocked(hwnd))
            children = window->children;
    }
    for (HWND child : children)
        SendNcDestroyUpwards(child);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    {
        std::lock_guard guard(Table().Mutex());
        if (auto window = Table().FindLocked(hwnd))
            RemoveWindowLocked(*window);
    }
    // IfJoined is used so that destroying a window does not join the session just to give up the
    // foreground.
    if (auto* desktop = Desktop::IfJoined())
        desktop->ClearForeground(hwnd);
    // The window has left the table by now, so whoever receives Destroyed gets a handle that can
    // no longer be looked up here.
    Notify(hwnd, Presenter::Destroyed);
}

// A null filter matches every name. Both sides are folded, so the case of letters does not count
// for class names or for titles.
bool MatchesName(const std::string& actual, LPCSTR wanted) {
    return wanted == nullptr || FoldCase(actual) == FoldCase(wanted);
}

// A class argument of FindWindow: a name, or an atom of a class of this process.
bool ResolveClassName(LPCSTR className, std::string* name) {
    // Null means any class and leaves *name untouched, so the caller must remember that there was
    // no filter. FindWindowExA does so with classFilter.
    if (className == nullptr)
        return true;
    // A name given as text is not checked against the table: the class may be registered only in
    // another process whose windows are also searched.
    if (!IS_INTRESOURCE(className)) {
        *name = className;
        return true;
    }
    std::lock_guard guard(Table().Mutex());
    auto windowClass = Table().FindClassLocked(className);
    if (!windowClass)
        return false;
    *name = windowClass->name;
    return true;
}

} // namespace

void SortByZOrder(std::vector<WindowSummary>& windows) {
    // Topmost windows form a band above all others, whatever their stamps: topmost with stamp 3,
    // then normal with 9, then normal with 5. Equal stamps fall back to the handle, so the same
    // set of windows sorts the same way wherever it is listed.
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

std::vector<WindowSummary> LocalTopLevelWindows() {
    std::vector<WindowSummary> result;
    std::lock_guard guard(Table().Mutex());
    // A window marked as destroying is left out although it is still in the table, so searches
    // stop finding it before its WM_DESTROY is sent. The order is that of the table; callers sort
    // where it matters.
    for (const auto& window : Table().TopLevelLocked())
        if (!window->destroying)
            result.push_back(SummarizeLocked(*window));
    return result;
}

// Unlike the listing above, this still finds a window that is being destroyed, so its handlers can
// query it. It sets no last error, on which Summarize relies.
bool DescribeLocalWindow(HWND hwnd, WindowSummary* summary) {
    std::lock_guard guard(Table().Mutex());
    auto window = Table().FindLocked(hwnd);
    if (!window)
        return false;
    *summary = SummarizeLocked(*window);
    return true;
}

// The receiving end of OnOwner. The casts must mirror the order in which the public functions fill
// the arguments, for example insert-after, x, y, width, height and flags in SetWindowPos.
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
        // The handle goes back as its 32-bit value, and the asking side of GetDlgItem turns it
        // into an HWND again.
        return static_cast<LRESULT>(HwndValue(GetDlgItem(hwnd, static_cast<int>(a.a))));
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

// ---- classes

ATOM RegisterClassExA(const WNDCLASSEXA* wc) {
    // The extra sizes must not be negative because CreateWindowExA casts windowExtra to size_t,
    // where -1 would become an enormous allocation. An integer is refused as a class name because
    // the name is copied as text below.
    if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXA) || wc->lpszClassName == nullptr ||
        IS_INTRESOURCE(wc->lpszClassName) || wc->lpfnWndProc == nullptr || wc->cbWndExtra < 0 ||
        wc->cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto windowClass = std::make_shared<WindowClass>();
    windowClass->name = wc->lpszClassName;
    windowClass->style = wc->style;
    windowClass->proc = wc->lpfnWndProc;
    windowClass->classExtra = wc->cbClsExtra;
    windowClass->windowExtra = wc->cbWndExtra;
    windowClass->instance = wc->hInstance;
    windowClass->icon = wc->hIcon;
    windowClass->smallIcon = wc->hIconSm;
    windowClass->cursor = wc->hCursor;
    windowClass->background = wc->hbrBackground;
    // An integer menu id is not a pointer to text, so only a real string is copied; for an id the
    // class keeps no menu name.
    if (wc->lpszMenuName != nullptr && !IS_INTRESOURCE(wc->lpszMenuName))
        windowClass->menuName = wc->lpszMenuName;
    std::lock_guard guard(Table().Mutex());
    // The check and the insertion share one lock, so two threads cannot both register the same
    // name.
    if (Table().FindClassLocked(wc->lpszClassName)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    return Table().AddClassLocked(std::move(windowClass));
}

ATOM RegisterClassA(const WNDCLASSA* wc) {
    if (wc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Filled by position, so the order must follow the fields of WNDCLASSEXA. The small icon,
    // which WNDCLASSA lacks, becomes null.
    WNDCLASSEXA ex{sizeof(WNDCLASSEXA), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                   wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                   wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
    return RegisterClassExA(&ex);
}

// The instance is ignored, as classes are found by name or atom alone. Windows hold a count on
// their class, so they must all be destroyed before it can go.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    std::lock_guard guard(Table().Mutex());
    auto windowClass = Table().FindClassLocked(className);
    if (!windowClass) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (windowClass->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    Table().RemoveClassLocked(windowClass);
    return TRUE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* wc) {
    // The class name handed out points into the class record, so it must not be used once that
    // record is gone. The menu name is answered as null.
    std::lock_guard guard(Table().Mutex());
    auto windowClass = Table().FindClassLocked(className);
    if (!windowClass || wc == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *wc = WNDCLASSA{windowClass->style,       windowClass->proc,       windowClass->classExtra,
                    windowClass->windowExtra, windowClass->instance,   windowClass->icon,
                    windowClass->cursor,      windowClass->background, nullptr,
                    windowClass->name.c_str()};
    return TRUE;
}

// ---- creation and destruction

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    bool child = (style & WS_CHILD) != 0;
    if (parent == HWND_MESSAGE)
        parent = nullptr; // message-only windows are plain hidden windows here
    if (child && parent == nullptr) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    // The desktop and the thread's queue are fetched before the table lock is taken, so any
    // first-time setup of theirs happens outside it.
    auto& desktop = Desktop::Current();
    auto queue = ThreadQueue::Current();
    DefaultPlacement(style, x, y, width, height, !child);
    bool visible = (style & WS_VISIBLE) != 0;
    auto window = std::make_shared<Window>();
    {
        // One lock covers finding the class and the parent, raising the class count and inserting
        // the window. Nobody can unregister the class or remove the parent in between, and both
        // error returns leave the count untouched.
        std::lock_guard guard(Table().Mutex());
        auto windowClass = Table().FindClassLocked(className);
        if (!windowClass) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        std::shared_ptr<Window> parentWindow;
        if (parent != nullptr) {
            parentWindow = Table().FindLocked(parent);
            if (!parentWindow) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
        }
        window->handle = desktop.NewWindowHandle();
        window->windowClass = windowClass;
        window->proc = windowClass->proc;
        window->style = style & ~WS_VISIBLE; // shown at the end, as Windows does
        window->exStyle = exStyle;
        window->rect = {x, y, x + width, y + height};
        // Saved before WS_MINIMIZE replaces rect below, so a window created minimised can later be
        // restored to the rectangle that was asked for.
        window->restoreRect = window->rect;
        window->instance = instance;
        // Zeroed and sized once here; AccessWindowLong checks its indexes against this size.
        window->extra.assign(static_cast<std::size_t>(windowClass->windowExtra), 0);
        window->threadId = CurrentThreadId();
        window->queue = queue;
        window->zStamp = desktop.NextZStamp();
        if (child) {
            window->parent = parent;
            // For a child the menu argument is not a menu but the control id, which GetDlgItem and
            // GetDlgCtrlID read back.
            window->id = reinterpret_cast<LONG_PTR>(menu);
            parentWindow->children.push_back(window->handle); // new children go to the bottom
        } else if (parent != nullptr) {
            // An owner is a top-level window: when a control is given as the parent, the dialog
            // around it becomes the owner.
            window->owner = TopLevelOfLocked(parent);
        }
        if (style & WS_MINIMIZE)
            window->rect = MinimizedRect();
        windowClass->windows++;
        Table().InsertLocked(window);
    }
    HWND hwnd = window->handle;
    Notify(hwnd, Presenter::Created);
    // The window procedure sees the style as requested, WS_VISIBLE included, although the stored
    // style does not have that bit yet. The structure lives on this stack, so a procedure must not
    // keep the pointer after the message.
    CREATESTRUCTA cs{param,
                     instance,
                     menu,
                     parent,
                     height,
                     width,
                     y,
                     x,
                     static_cast<LONG>(style),
                     windowName,
                     IS_INTRESOURCE(className) ? nullptr : className,
                     exStyle};
    // The window is already in the table, so the procedure can use its handle during this message.
    // A result of 0 refuses the creation, and DestroyWindow then undoes the class count, the
    // parent's list and the table entry.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // Only -1 refuses here; a result of 0 is success, the opposite of WM_NCCREATE.
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // The procedure may have destroyed its own window while handling WM_CREATE without returning
    // -1.
    if (!IsWindow(hwnd))
        return nullptr;
    SendSizeAndMove(hwnd);
    // The low word carries the event and the high word the control id: id 1001 with WM_CREATE
    // gives 0x03E90001.
    if (child && (exStyle & WS_EX_NOPARENTNOTIFY) == 0)
        SendMessageA(parent, WM_PARENTNOTIFY, MAKELONG(WM_CREATE, LOWORD(reinterpret_cast<UINT_PTR>(menu))),
                     reinterpret_cast<LPARAM>(hwnd));
    // Children and minimised windows are shown without activation, while other windows use SW_SHOW
    // and become active. The checks around it are needed because the messages before and in
    // ShowWindow can destroy the window.
    if (visible && IsWindow(hwnd))
        ShowWindow(hwnd, (style & WS_MINIMIZE) ? SW_SHOWMINNOACTIVE : child ? SW_SHOWNA : SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd) {
    auto window = Local(hwnd);
    if (!window) {
        SetLastError(Desktop::Current().IsForeign(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Destruction is not forwarded to the owner thread as showing or moving is; another thread is
    // refused.
    if (!OnOwnerThread(*window)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    {
        std::lock_guard guard(Table().Mutex());
        // A second call, for instance from the window's own WM_DESTROY handler, succeeds without
        // starting the teardown again. The test and the mark share one lock.
        if (window->destroying)
            return TRUE;
        window->destroying = true;
    }
    bool child = window->isChild();
    if (child && (window->exStyle & WS_EX_NOPARENTNOTIFY) == 0)
        SendMessageA(window->parent, WM_PARENTNOTIFY, MAKELONG(WM_DESTROY, LOWORD(window->id)),
                     reinterpret_cast<LPARAM>(hwnd));
    if (!child) {
        // Owned windows go first.
        std::vector<HWND> owned;
        {
            // Handles are collected first and destroyed after the lock is released, since each
            // destruction sends messages and changes the list being walked. Owned windows of other
            // threads are left out, as DestroyWindow would refuse them.
            std::lock_guard guard(Table().Mutex());
            for (const auto& other : Table().TopLevelLocked())
                if (other->owner == hwnd && other->threadId == CurrentThreadId())
                    owned.push_back(other->handle);
        }
        for (HWND o : owned)
            DestroyWindow(o);
    }
    {
        std::lock_guard guard(Table().Mutex());
        // The window stops counting as visible before the activation is handed on and before any
        // WM_DESTROY is sent.
        window->style &= ~WS_VISIBLE;
    }
    // The order matters: activation and focus move away while the window still works, then
    // WM_DESTROY goes from parent to children, then WM_NCDESTROY from children to parent, removing
    // the records.
    PassActivationFrom(hwnd);
    SendDestroyDownwards(hwnd);
    SendNcDestroyUpwards(hwnd);
    return TRUE;
}

// Removes all windows of a thread without sending WM_DESTROY or WM_NCDESTROY. The class counts and
// parents' lists are still put right, so the classes can be unregistered and no parent lists a
// dead child.
void DropWindowsOfThread(DWORD threadId) {
    std::vector<HWND> gone;
    {
        std::lock_guard guard(Table().Mutex());
        for (HWND hwnd : Table().WindowsOfThreadLocked(threadId)) {
            auto window = Table().FindLocked(hwnd);
            if (!window)
                continue;
            window->windowClass->windows--;
            if (window->isChild())
                if (auto parent = Table().FindLocked(window->parent))
                    std::erase(parent->children, hwnd);
            Table().RemoveLocked(hwnd);
            gone.push_back(hwnd);
        }
    }
    // The foreground is given up after the lock is released, from the list gathered above.
    for (HWND hwnd : gone) {
        if (auto* desktop = Desktop::IfJoined())
            desktop->ClearForeground(hwnd);
    }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Calls the procedure directly on the calling thread, without the switch to the owner thread
    // that a sent message makes.
    if (proc == nullptr)
        return 0;
    return proc(hwnd, msg, wParam, lParam);
}

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Drawing, dialogs and the display add their default handling first (see WindowHooks.h).
    if (LRESULT result = 0; RunDefaultHandlers(hwnd, msg, wParam, lParam, &result))
        return result;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // The title is stored here, not by CreateWindowExA, so a procedure that does not pass
        // WM_NCCREATE on leaves the window without its title. An integer in place of the name is
        // not text and is skipped.
        if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
            std::lock_guard guard(Table().Mutex());
            if (auto window = Table().FindLocked(hwnd))
                window->text = cs->lpszName;
        }
        // CreateWindowExA takes 0 as a refusal, so the default must answer TRUE.
        return TRUE;
    }
    // A procedure that wants to keep its window open, after asking the user for example, handles
    // WM_CLOSE and does not pass it on.
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SETTEXT: {
        {
            std::lock_guard guard(Table().Mutex());
            auto window = Table().FindLocked(hwnd);
            if (!window)
                return FALSE;
            auto* text = reinterpret_cast<LPCSTR>(lParam);
            window->text = text != nullptr ? text : "";
        }
        // Sent after the inner block has released the lock, so that whoever is told can read the
        // new title.
        Notify(hwnd, Presenter::Retitled);
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPSTR>(lParam);
        // The zero check also guards the subtraction below: wParam is unsigned, and wParam - 1
        // would wrap to the largest value.
        if (wParam == 0 || buffer == nullptr)
            return 0;
        std::lock_guard guard(Table().Mutex());
        auto window = Table().FindLocked(hwnd);
        if (!window) {
            buffer[0] = '\0';
            return 0;
        }
        // wParam counts the terminating zero. With wParam 5 and the title "Window" the buffer
        // receives "Wind" and a zero, and the answer is 4.
        std::size_t count = std::min<std::size_t>(window->text.size(), wParam - 1);
        std::memcpy(buffer, window->text.data(), count);
        buffer[count] = '\0';
        return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH: {
        std::lock_guard guard(Table().Mutex());
        auto window = Table().FindLocked(hwnd);
        return window ? static_cast<LRESULT>(window->text.size()) : 0;
    }
    case WM_WINDOWPOSCHANGED: {
        auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
        // SetWindowPos does not send WM_SIZE and WM_MOVE itself; they come from here. A procedure
        // that keeps WM_WINDOWPOSCHANGED to itself therefore does not get them. Both are sent
        // unless the size and the position were both excluded.
        if (pos != nullptr && (pos->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE))
            SendSizeAndMove(hwnd);
        return 0;
    }
    case WM_SYSCOMMAND:
        // The low four bits are not part of the command: 0xF063 becomes 0xF060, which is SC_CLOSE.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Goes through WM_CLOSE instead of destroying directly, so the procedure can still
            // refuse.
            return SendMessageA(hwnd, WM_CLOSE, 0, 0);
        case SC_MINIMIZE:
            ShowWindow(hwnd, SW_MINIMIZE);
            return 0;
        case SC_MAXIMIZE:
            ShowWindow(hwnd, SW_MAXIMIZE);
            return 0;
        case SC_RESTORE:
            ShowWindow(hwnd, SW_RESTORE);
            return 0;
        }
        return 0;
    case WM_ACTIVATE:
        // The window that becomes active takes the focus, unless it is minimised.
        if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd))
            SetFocus(hwnd);
        return 0;
    // TRUE lets the change go on. Answering 0, as for unknown messages, would mean a refusal.
    case WM_NCACTIVATE:
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
        return TRUE;
    case WM_NCHITTEST:
        return 1; // HTCLIENT: there is no mouse yet
    }
    return 0;
}

// ---- queries

BOOL IsWindow(HWND hwnd) {
    WindowSummary summary;
    // Summarize sets an error for an unknown handle, but a plain yes or no question must not
    // disturb the caller's last error, so it is put back. A window that is being destroyed still
    // counts as a window until its record is removed.
    DWORD saved = GetLastError();
    bool live = Summarize(hwnd, &summary);
    SetLastError(saved);
    return live ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    WindowSummary summary;
    // When there is no such window the answer is 0 and *processId keeps its old content.
    if (!Summarize(hwnd, &summary))
        return 0;
    if (processId != nullptr)
        *processId = summary.processId;
    return summary.threadId;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int maxCount) {
    WindowSummary summary;
    if (buffer == nullptr || maxCount <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!Summarize(hwnd, &summary))
        return 0;
    // One byte is kept for the terminating zero: with maxCount 8 the class name "ComboBox" is cut
    // to "ComboBo" and 7 is returned.
    auto count = std::min<std::size_t>(summary.className.size(), static_cast<std::size_t>(maxCount - 1));
    std::memcpy(buffer, summary.className.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The title is changed by message, so a window procedure can intercept it; the default
    // handling stores it and notifies the presenter.
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0)
        return 0;
    // Cleared first, so the caller finds an empty string when the window does not exist.
    buffer[0] = '\0';
    // A window of this process is asked by message and may answer with text of its own. For
    // another process the title in the desktop's summary is used, and no WM_GETTEXT is sent from
    // here.
    if (Local(hwnd))
        return static_cast<int>(
            SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(buffer)));
    WindowSummary summary;
    if (!Summarize(hwnd, &summary))
        return 0;
    auto count = std::min<std::size_t>(summary.title.size(), static_cast<std::size_t>(maxCount - 1));
    std::memcpy(buffer, summary.title.data(), count);
    buffer[count] = '\0';
    return static_cast<int>(count);
}

int GetWindowTextLengthA(HWND hwnd) {
    // The same split as in GetWindowTextA, so length and text come from the same source.
    if (Local(hwnd))
        return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
    WindowSummary summary;
    if (!Summarize(hwnd, &summary))
        return 0;
    return static_cast<int>(summary.title.size());
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    WindowSummary summary;
    // The rectangle is in screen coordinates for child windows too, because Summarize converts it.
    if (rect == nullptr || !Summarize(hwnd, &summary))
        return FALSE;
    *rect = summary.rect;
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    WindowSummary summary;
    if (rect == nullptr || !Summarize(hwnd, &summary))
        return FALSE;
    *rect = ClientRectOf(summary.rect, summary.style, summary.exStyle);
    return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The reverse of ClientRectOf: from the wanted client area to the whole window. With insets 4,
    // 24, 4, 4 the rectangle {0, 0, 800, 600} becomes {-4, -24, 804, 604}, so left and top usually
    // end up negative.
    RECT insets = FrameInsets(style, exStyle, menu != FALSE);
    rect->left -= insets.left;
    rect->top -= insets.top;
    rect->right += insets.right;
    rect->bottom += insets.bottom;
    return TRUE;
}

namespace {

// The screen position of a window's client area.
bool ClientOrigin(HWND hwnd, POINT* origin) {
    // Does for a window of any process what ClientOriginLocked does for one in the table. The
    // summary's rectangle is already in screen coordinates, so no climb through the parents is
    // needed.
    WindowSummary summary;
    if (!Summarize(hwnd, &summary))
        return false;
    RECT insets = FrameInsets(summary.style, summary.exStyle);
    *origin = {summary.rect.left + insets.left, summary.rect.top + insets.top};
    return true;
}

// Whether a window of any process has all these style bits.
BOOL HasStyle(HWND hwnd, DWORD bits) {
    WindowSummary summary;
    // A missing window answers FALSE as well, so a caller that asks for the absence of a style
    // must check separately that the window exists.
    return Summarize(hwnd, &summary) && (summary.style & bits) == bits ? TRUE : FALSE;
}

} // namespace

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    POINT origin;
    // On failure the point is left unchanged. With a client origin of 104, 124 the client point
    // 10, 10 becomes 114, 134, and ScreenToClient subtracts the same origin again.
    if (point == nullptr || !ClientOrigin(hwnd, &origin))
        return FALSE;
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    POINT origin;
    if (point == nullptr || !ClientOrigin(hwnd, &origin))
        return FALSE;
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

int GetSystemMetrics(int index) {
    SIZE screen = CurrentPresenter().ScreenSize();
    switch (index) {
    case SM_CXSCREEN:
        return screen.cx;
    case SM_CYSCREEN:
        return screen.cy;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 16;
    case SM_CYCAPTION:
        return CaptionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return BorderWidth;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return DialogFrameWidth;
    case SM_CXFRAME:
    case SM_CYFRAME:
        return SizingFrameWidth;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return ClientEdgeWidth;
    case SM_CXICON:
    case SM_CYICON:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CYMENU:
        return MenuHeight;
    case SM_CXMINIMIZED:
        return MinimizedWidth;
    case SM_CYMINIMIZED:
        return MinimizedHeight;
    }
    // An index without a case answers 0 and sets no error.
    return 0;
}

// ---- placement, visibility, state

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    // Null would mean HWND_TOP as the insert-after window, but SWP_NOZORDER makes SetWindowPos
    // ignore it.
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    bool handled = false;
    // The values are packed in the order in which PerformOperation unpacks them on the owner
    // thread. The insert-after handle travels as LONG_PTR, so the negative special values keep
    // their sign.
    OperationArguments args{reinterpret_cast<LONG_PTR>(insertAfter), x, y, cx, cy, flags};
    LRESULT remote = OnOwner(hwnd, WindowOperation::SetPosition, args, &handled);
    if (handled)
        return static_cast<BOOL>(remote);

    WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
    if ((flags & SWP_NOSENDCHANGING) == 0)
        SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    // The procedure may have edited pos, so from here on flags and pos hold the request and the
    // original parameters must no longer be used.
    flags = pos.flags;
    // Z order of a top-level window: a stamp of the session's counter places it among all processes.
    std::int64_t stamp = 0;
    bool restack = (flags & SWP_NOZORDER) == 0;
    // True when insert-after names a real window and not one of the four special places.
    bool other = restack && pos.hwndInsertAfter != HWND_TOP && pos.hwndInsertAfter != HWND_BOTTOM &&
                 pos.hwndInsertAfter != HWND_TOPMOST && pos.hwndInsertAfter != HWND_NOTOPMOST;
    WindowSummary behind;
    // Summarize takes the table lock itself, so the other window is looked up before the lock
    // below. If it is gone, the order stays as it is while the move and the size still take
    // effect.
    if (other && !Summarize(pos.hwndInsertAfter, &behind))
        other = false, restack = false;
    if (restack)
        stamp = Desktop::Current().NextZStamp();
    unsigned changes = 0;
    {
        std::lock_guard guard(Table().Mutex());
        auto window = Table().FindLocked(hwnd);
        if (!window) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        RECT& r = window->rect;
        if ((flags & SWP_NOMOVE) == 0) {
            // The new rectangle is built from the old width and height before it is assigned: {10,
            // 10, 110, 60} moved to 50, 50 becomes {50, 50, 150, 100}.
            r = {pos.x, pos.y, pos.x + Width(r), pos.y + Height(r)};
            changes |= Presenter::Moved;
        }
        if ((flags & SWP_NOSIZE) == 0) {
            // Measured from the left and top that the move above has already set, so the two steps
            // cannot be swapped. Negative sizes become 0.
            r.right = r.left + std::max(0, pos.cx);
            r.bottom = r.top + std::max(0, pos.cy);
            changes |= Presenter::Moved;
        }
        if (restack) {
            changes |= Presenter::Restacked;
            // Children are ordered by their place in the parent's list, front on top, and not by
            // stamps. Here HWND_TOPMOST and HWND_NOTOPMOST simply mean the front, and a named
            // window that is not a sibling does too.
            if (window->isChild()) {
                auto parent = Table().FindLocked(window->parent);
                if (parent) {
                    auto& siblings = parent->children;
                    std::erase(siblings, hwnd);
                    if (pos.hwndInsertAfter == HWND_BOTTOM)
                        siblings.push_back(hwnd);
                    else if (other &&
                             std::find(siblings.begin(), siblings.end(), behind.hwnd) != siblings.end())
                        siblings.insert(std::find(siblings.begin(), siblings.end(), behind.hwnd) + 1, hwnd);
                    else
                        siblings.insert(siblings.begin(), hwnd);
                }
            } else if (pos.hwndInsertAfter == HWND_TOPMOST) {
                window->exStyle |= WS_EX_TOPMOST;
                window->zStamp = stamp;
            } else if (pos.hwndInsertAfter == HWND_NOTOPMOST) {
                window->exStyle &= ~WS_EX_TOPMOST;
                window->zStamp = stamp;
            } else if (pos.hwndInsertAfter == HWND_BOTTOM) {
                // Negated, a later stamp is the lower one: a window sent down with stamp 8 gets -8
                // and lies below one sent down earlier with -7. The topmost bit stays, so a
                // topmost window goes to the bottom of its own band.
                window->zStamp = -stamp;
            } else if (other) {
                // Just behind the other window, in its band (topmost or not).
                window->exStyle = (window->exStyle & ~WS_EX_TOPMOST) | (behind.exStyle & WS_EX_TOPMOST);
                window->zStamp = behind.zStamp - 1;
            } else {
                window->zStamp = stamp;
            }
        }
        if (flags & SWP_SHOWWINDOW) {
            window->style |= WS_VISIBLE;
            changes |= Presenter::Shown;
        }
        // Handled after SWP_SHOWWINDOW, so hiding wins when both flags are given.
        if (flags & SWP_HIDEWINDOW) {
            window->style &= ~WS_VISIBLE;
            changes |= Presenter::Shown;
        }
        // WM_WINDOWPOSCHANGED must report the real outcome, so position and size are filled in
        // from the window even where SWP_NOMOVE or SWP_NOSIZE made the caller's values
        // meaningless.
        RECT final = window->rect;
        pos.x = final.left;
        pos.y = final.top;
        pos.cx = Width(final);
        pos.cy = Height(final);
    }
    if (flags & SWP_HIDEWINDOW)
        PassActivationFrom(hwnd);
    // A child is not activated by being placed, and neither is a window that is still hidden.
    if ((flags & SWP_NOACTIVATE) == 0 && !(GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) &&
        IsWindowVisible(hwnd))
        SetActiveWindow(hwnd);
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    // The presenter is told last, after the procedure has had the chance to adapt to the new size
    // and position.
    if (changes)
        Notify(hwnd, changes);
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int command) {
    bool handled = false;
    // The result says whether the window was visible before, not whether the call succeeded, so
    // FALSE is normal for a first show.
    LRESULT remote = OnOwner(hwnd, WindowOperation::Show, {command}, &handled);
    if (handled)
        return static_cast<BOOL>(remote);

    bool wasVisible = false;
    bool child = false;
    DWORD style = 0;
    {
        std::lock_guard guard(Table().Mutex());
        auto window = Table().FindLocked(hwnd);
        if (!window)
            return FALSE;
        wasVisible = (window->style & WS_VISIBLE) != 0;
        child = window->isChild();
        style = window->style;
    }
    if (command == SW_HIDE) {
        if (!wasVisible)
            return FALSE;
        // The procedure hears of the hiding while the window still counts as visible. The style
        // bit changes after that, and then activation and focus are passed on.
        SendMessageA(hwnd, WM_SHOWWINDOW, FALSE, 0);
        {
            std::lock_guard guard(Table().Mutex());
            if (auto window = Table().FindLocked(hwnd))
                window->style &= ~WS_VISIBLE;
        }
        PassActivationFrom(hwnd);
        Notify(hwnd, Presenter::Shown);
        return TRUE;
    }
    // Each command is split into two independent questions: which form the window takes and
    // whether it is activated. Keep leaves a minimised or maximised window as it is, so SW_SHOW
    // does not restore it.
    enum class Form { Keep, Minimized, Maximized, Restored } form = Form::Keep;
    bool activate = true;
    switch (command) {
    case SW_SHOWMINIMIZED:
        form = Form::Minimized;
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        form = Form::Minimized;
        activate = false;
        break;
    case SW_SHOWMAXIMIZED:
        form = Form::Maximized;
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        form = Form::Restored;
        break;
    case SW_SHOWNOACTIVATE:
        form = Form::Restored;
        activate = false;
        break;
    case SW_SHOWNA:
        activate = false;
        break;
    case SW_SHOW:
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool minimized = (style & WS_MINIMIZE) != 0;
    bool maximized = (style & WS_MAXIMIZE) != 0;
    // Only a real change of form touches the rectangle. Without this test SW_RESTORE on a normal
    // window would move it back to an old restoreRect.
    bool reshaped = (form == Form::Minimized && !minimized) || (form == Form::Maximized && !maximized) ||
                    (form == Form::Restored && (minimized || maximized));
    if (!wasVisible)
        SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
    {
        std::lock_guard guard(Table().Mutex());
        // Looked up again because the handler of WM_SHOWWINDOW may have destroyed the window.
        auto window = Table().FindLocked(hwnd);
        if (!window)
            return FALSE;
        if (reshaped) {
            // Only a normal rectangle is worth coming back to. When a maximised window is
            // minimised, the rectangle saved earlier is kept; saving now would record the full
            // screen as its normal size.
            if (!minimized && !maximized)
                window->restoreRect = window->rect;
            switch (form) {
            case Form::Minimized:
                window->rect = MinimizedRect();
                SetStyleBitsLocked(*window, WS_MAXIMIZE, false);
                SetStyleBitsLocked(*window, WS_MINIMIZE, true);
                break;
            case Form::Maximized: {
                SIZE screen = CurrentPresenter().ScreenSize();
                window->rect = {0, 0, screen.cx, screen.cy};
                SetStyleBitsLocked(*window, WS_MINIMIZE, false);
                SetStyleBitsLocked(*window, WS_MAXIMIZE, true);
                break;
            }
            default:
                window->rect = window->restoreRect;
                // Both bits are cleared, so a window that was maximised before it was minimised
                // comes back at its normal size, not maximised.
                SetStyleBitsLocked(*window, WS_MINIMIZE | WS_MAXIMIZE, false);
                break;
            }
        }
        window->style |= WS_VISIBLE;
    }
    if (reshaped)
        SendSizeAndMove(hwnd);
    if (activate && !child)
        SetActiveWindow(hwnd);
    // A window minimised without activation may have been the active one, so the activation goes
    // to its owner or to nobody.
    if (form == Form::Minimized && !activate)
        PassActivationFrom(hwnd);
    Notify(hwnd, Presenter::Shown | (reshaped ? Presenter::Moved : 0u));
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    {
        std::lock_guard guard(Table().Mutex());
        auto window = Table().FindLocked(hwnd);
        if (window) {
            // A local window counts as visible only when it and every ancestor have WS_VISIBLE, so
            // a shown control in a hidden dialog answers FALSE. For another process's window only
            // its own bit in the summary is looked at.
            for (; window; window = window->isChild() ? Table().FindLocked(window->parent) : nullptr)
                if ((window->style & WS_VISIBLE) == 0)
                    return FALSE;
            return TRUE;
        }
    }
    WindowSummary summary;
    return Summarize(hwnd, &summary) && (summary.style & WS_VISIBLE) != 0 ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
    bool handled = false;
    LRESULT remote = OnOwner(hwnd, WindowOperation::Enable, {enable}, &handled);
    if (handled)
        return static_cast<BOOL>(remote);
    bool wasDisabled = false;
    {
        std::lock_guard guard(Table().Mutex());
        auto window = Table().FindLocked(hwnd);
        if (!window)
            return FALSE;
        wasDisabled = (window->style & WS_DISABLED) != 0;
        // enable counts as "not disabled", hence the negation. When the state already fits,
        // WM_ENABLE is not sent. The result is again the former state: non-zero if the window was
        // disabled.
        if (wasDisabled == !enable)
            return wasDisabled;
        SetStyleBitsLocked(*window, WS_DISABLED, !enable);
    }
    if (!enable) {
        auto queue = ThreadQueue::CurrentIfAny();
        // A disabled window must not go on receiving the keyboard, so the focus is dropped when it
        // lies in the window or in any of its descendants.
        if (queue && queue->focus != nullptr && (queue->focus == hwnd || IsChild(hwnd, queue->focus)))
            SetFocus(nullptr);
    }
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    // The IsWindow test is needed because HasStyle answers FALSE for a dead handle, which would
    // otherwise read as enabled.
    return IsWindow(hwnd) && !HasStyle(hwnd, WS_DISABLED) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
    return HasStyle(hwnd, WS_MINIMIZE);
}

BOOL IsZoomed(HWND hwnd) {
    return HasStyle(hwnd, WS_MAXIMIZE);
}

BOOL IsChild(HWND parent, HWND hwnd) {
    std::lock_guard guard(Table().Mutex());
    auto window = Table().FindLocked(hwnd);
    // Finds descendants at any depth. A window is not its own child, ownership does not count, and
    // the climb covers only windows of this process.
    while (window && window->isChild()) {
        if (window->parent == parent)
            return TRUE;
        window = Table().FindLocked(window->parent);
    }
    return FALSE;
}

// ---- activation, foreground, focus

HWND SetActiveWindow(HWND hwnd) {
    auto queue = ThreadQueue::Current();
    if (hwnd != nullptr) {
        auto window = Local(hwnd);
        if (!window || !OnOwnerThread(*window)) {
            SetLastError(window ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        std::lock_guard guard(Table().Mutex());
        // Only top-level windows become active, so a control's handle is replaced by that of the
        // window around it.
        hwnd = TopLevelOfLocked(hwnd);
    }
    HWND previous = queue->active;
    // Without a change no message is sent and no new stamp is taken. SetForegroundWindow
    // recognises this case by getting back the handle it passed in.
    if (previous == hwnd)
        return previous;
    if (previous != nullptr && Local(previous)) {
        SendMessageA(previous, WM_NCACTIVATE, FALSE, 0);
        SendMessageA(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    }
    // Set after the old window has been told and before the new one is. The default WM_ACTIVATE
    // handling calls SetFocus, which calls SetActiveWindow again if the window is not yet recorded
    // as active; recording it first ends that circle.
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
    auto foregroundWindow = foreground ? Local(foreground) : nullptr;
    // The foreground is taken when nobody has it, when this thread's own window has it, or when
    // its holder no longer exists. Otherwise another thread or process keeps it and only this
    // thread's active window changes.
    if (foreground == nullptr || (foregroundWindow && OnOwnerThread(*foregroundWindow)) ||
        !IsWindow(foreground))
        desktop.SetForeground(hwnd);
    SendMessageA(hwnd, WM_NCACTIVATE, TRUE, 0);
    // The high word tells that the window is minimised, in which case the default handler does not
    // give it the focus.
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
    // Set explicitly because SetActiveWindow leaves the foreground alone while another thread or
    // process holds it.
    Desktop::Current().SetForeground(top);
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
    // A process that has not joined the session gets null instead of being joined by a query. A
    // recorded handle whose window has died is answered as null too.
    auto* desktop = Desktop::IfJoined();
    if (desktop == nullptr)
        return nullptr;
    HWND foreground = desktop->Foreground();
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
        // The focus must lie inside the active window, so the surrounding top-level window is
        // activated first.
        if (queue->active != top)
            SetActiveWindow(top);
    }
    // Read only now, because the activation above may already have moved the focus: the default
    // WM_ACTIVATE handling gives it to the top-level window.
    HWND previous = queue->focus;
    if (previous == hwnd)
        return previous;
    // Recorded before WM_KILLFOCUS goes out, so a handler that calls GetFocus sees the new window.
    queue->focus = hwnd;
    if (previous != nullptr && Local(previous))
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The handler of WM_KILLFOCUS may have moved the focus elsewhere; the window then gets no
    // WM_SETFOCUS for a focus it no longer has.
    if (hwnd != nullptr && queue->focus == hwnd)
        SendMessageA(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus() {
    auto queue = ThreadQueue::CurrentIfAny();
    return queue ? queue->focus : nullptr;
}

// ---- window data

namespace {

enum class Slot { Failed, Done };

// Reads or writes a window's slot; size is 4 for the LONG functions, 8 for the LONG_PTR ones.
LONG_PTR AccessWindowLong(HWND hwnd, int index, bool write, LONG_PTR value, std::size_t size) {
    auto window = Local(hwnd);
    if (!window) {
        WindowSummary summary;
        // For a window of another process only the two styles can be read, since the summary
        // carries them. Other indexes and all writes are refused with ERROR_ACCESS_DENIED.
        if (!write && Summarize(hwnd, &summary)) {
            if (index == GWL_STYLE)
                return static_cast<LONG>(summary.style);
            if (index == GWL_EXSTYLE)
                return static_cast<LONG>(summary.exStyle);
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        SetLastError(Desktop::Current().IsForeign(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    bool narrow = size == sizeof(LONG);
    // These three slots hold pointers. Where a pointer is wider than a LONG, the LONG functions
    // refuse them instead of cutting the value in half.
    if (narrow && (index == GWL_WNDPROC || index == GWL_HINSTANCE || index == GWL_HWNDPARENT) &&
        sizeof(void*) > sizeof(LONG)) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    if (index == GWL_STYLE || index == GWL_EXSTYLE) {
        DWORD old = 0;
        {
            std::lock_guard guard(Table().Mutex());
            old = index == GWL_STYLE ? window->style : window->exStyle;
        }
        if (!write)
            return static_cast<LONG>(old);
        struct {
            DWORD styleOld, styleNew;
        } change{old, static_cast<DWORD>(value)};
        WPARAM which = static_cast<WPARAM>(static_cast<LONG_PTR>(index));
        // The procedure receives the structure by address and may change styleNew before it is
        // stored. The lock is released around both messages, so it is free to call other window
        // functions.
        SendMessageA(hwnd, WM_STYLECHANGING, which, reinterpret_cast<LPARAM>(&change));
        {
            std::lock_guard guard(Table().Mutex());
            (index == GWL_STYLE ? window->style : window->exStyle) = change.styleNew;
        }
        SendMessageA(hwnd, WM_STYLECHANGED, which, reinterpret_cast<LPARAM>(&change));
        // The cast makes the top bit a sign: a style with WS_POPUP, 0x80000000, is returned as a
        // negative number even at LONG_PTR width. Callers should test bits and not compare with
        // zero.
        return static_cast<LONG>(old);
    }
    std::lock_guard guard(Table().Mutex());
    LONG_PTR* field = nullptr;
    LONG_PTR scratch = 0;
    switch (index) {
    case GWL_WNDPROC:
        scratch = reinterpret_cast<LONG_PTR>(window->proc);
        if (write) {
            // A null procedure is refused, since the next message to the window would have nothing
            // to call.
            if (value == 0) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return 0;
            }
            window->proc = reinterpret_cast<WNDPROC>(value);
        }
        return scratch;
    case GWL_HINSTANCE:
        scratch = reinterpret_cast<LONG_PTR>(window->instance);
        if (write)
            window->instance = reinterpret_cast<HINSTANCE>(value);
        return scratch;
    case GWL_HWNDPARENT:
        scratch = reinterpret_cast<LONG_PTR>(window->isChild() ? window->parent : window->owner);
        if (write && !window->isChild())
            window->owner = reinterpret_cast<HWND>(value);
        return scratch;
    case GWL_ID:
        field = &window->id;
        break;
    case GWL_USERDATA:
        field = &window->userData;
        break;
    default:
        // The whole slot must fit in the extra bytes. With 8 of them, index 4 works for a LONG
        // because 4 + 4 is 8, but fails for a LONG_PTR because 4 + 8 is 12. Unknown negative
        // indexes end here as well.
        if (index < 0 || static_cast<std::size_t>(index) + size > window->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        {
            auto* bytes = window->extra.data() + index;
            LONG_PTR old = 0;
            if (narrow) {
                LONG v;
                // memcpy is used because the index may be any byte offset, where a direct LONG
                // access could be misaligned.
                std::memcpy(&v, bytes, sizeof v);
                old = v;
                if (write) {
                    v = static_cast<LONG>(value);
                    std::memcpy(bytes, &v, sizeof v);
                }
            } else {
                std::memcpy(&old, bytes, sizeof old);
                if (write)
                    std::memcpy(bytes, &value, sizeof value);
            }
            return old;
        }
    }
    LONG_PTR old = *field;
    if (write)
        *field = narrow ? static_cast<LONG>(value) : value;
    return narrow ? static_cast<LONG>(old) : old;
}

} // namespace

LONG GetWindowLongA(HWND hwnd, int index) {
    return static_cast<LONG>(AccessWindowLong(hwnd, index, false, 0, sizeof(LONG)));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value) {
    // Cleared because 0 is also a valid former value: a caller that gets 0 looks at the last error
    // to tell it from a failure.
    SetLastError(0);
    return static_cast<LONG>(AccessWindowLong(hwnd, index, true, value, sizeof(LONG)));
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    return AccessWindowLong(hwnd, index, false, 0, sizeof(LONG_PTR));
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    SetLastError(0);
    return AccessWindowLong(hwnd, index, true, value, sizeof(LONG_PTR));
}

// ---- relations and searches

HWND GetParent(HWND hwnd) {
    WindowSummary summary;
    if (!Summarize(hwnd, &summary))
        return nullptr;
    if (summary.style & WS_CHILD)
        return summary.parent;
    // An owner is reported only for popups. An overlapped window answers null even when it has
    // one; GetWindow with GW_OWNER finds it.
    if (summary.style & WS_POPUP)
        return summary.owner;
    return nullptr;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    WindowSummary summary;
    if (!Summarize(hwnd, &summary))
        return nullptr;
    if (relation == GW_OWNER)
        return (summary.style & WS_CHILD) ? nullptr : summary.owner;
    std::vector<HWND> siblings;
    if (relation == GW_CHILD) {
        std::lock_guard guard(Table().Mutex());
        // Children are known only for windows in this process's table, so a window of another
        // process answers null. The front of the list is the topmost child.
        auto window = Table().FindLocked(hwnd);
        return window && !window->children.empty() ? window->children.front() : nullptr;
    }
    if (summary.style & WS_CHILD) {
        std::lock_guard guard(Table().Mutex());
        if (auto parent = Table().FindLocked(summary.parent))
            siblings = parent->children;
    } else {
        // For a top-level window the siblings are the top-level windows of the whole session, so
        // walking with GW_HWNDNEXT crosses from one process to another.
        for (const auto& s : SessionTopLevel())
            siblings.push_back(s.hwnd);
    }
    if (siblings.empty())
        return nullptr;
    auto at = std::find(siblings.begin(), siblings.end(), hwnd);
    switch (relation) {
    case GW_HWNDFIRST:
        return siblings.front();
    case GW_HWNDLAST:
        return siblings.back();
    case GW_HWNDNEXT:
        // The window may have vanished between the summary and the list. at is then the end, which
        // has to be tested before at + 1 is formed.
        return at == siblings.end() || at + 1 == siblings.end() ? nullptr : *(at + 1);
    case GW_HWNDPREV:
        return at == siblings.end() || at == siblings.begin() ? nullptr : *(at - 1);
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam) {
    if (callback == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Walks a snapshot without holding a lock, so the callback may create or destroy windows. New
    // ones are not visited in this run. A callback that returns FALSE ends the walk, and the
    // function returns FALSE too.
    for (const auto& window : SessionTopLevel())
        if (!callback(window.hwnd, lParam))
            return FALSE;
    return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC callback, LPARAM lParam) {
    if (callback == nullptr)
        return FALSE;
    std::vector<WindowSummary> windows;
    for (auto& s : LocalTopLevelWindows())
        if (s.threadId == threadId)
            windows.push_back(std::move(s));
    SortByZOrder(windows);
    for (const auto& s : windows)
        if (IsWindow(s.hwnd) && !callback(s.hwnd, lParam))
            return FALSE;
    return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam) {
    if (callback == nullptr)
        return FALSE;
    std::vector<HWND> order;
    // Collects depth first, each child before its own children: a child A holding A1, followed by
    // B, gives A, A1, B. It is a std::function because a lambda held in auto could not call itself
    // by name.
    std::function<void(HWND)> collect = [&](HWND hwnd) {
        auto window = Table().FindLocked(hwnd);
        if (!window)
            return;
        for (HWND child : window->children) {
            order.push_back(child);
            collect(child);
        }
    };
    {
        std::lock_guard guard(Table().Mutex());
        collect(parent);
    }
    // The callbacks run after the lock is released, so they can call any window function; windows
    // destroyed in the meantime are skipped.
    for (HWND hwnd : order)
        if (IsWindow(hwnd) && !callback(hwnd, lParam))
            return FALSE;
    return TRUE;
}

HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
    std::string wantedClass;
    if (!ResolveClassName(className, &wantedClass))
        return nullptr;
    // Null keeps its meaning of any class, which the still empty wantedClass could not express.
    LPCSTR classFilter = className == nullptr ? nullptr : wantedClass.c_str();
    std::vector<WindowSummary> candidates;
    if (parent == nullptr) {
        candidates = SessionTopLevel();
    } else {
        std::vector<HWND> children;
        {
            std::lock_guard guard(Table().Mutex());
            auto window = Table().FindLocked(parent);
            if (!window) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return nullptr;
            }
            children = window->children;
        }
        for (HWND child : children) {
            WindowSummary s;
            if (DescribeLocalWindow(child, &s))
                candidates.push_back(s);
        }
    }
    // With childAfter set, everything up to and including that window is skipped: among A, B, C
    // and childAfter B only C is compared. If childAfter is not among the candidates, nothing is
    // found.
    bool searching = childAfter == nullptr;
    for (const auto& s : candidates) {
        if (!searching) {
            searching = s.hwnd == childAfter;
            continue;
        }
        if (MatchesName(s.className, classFilter) && MatchesName(s.title, windowName))
            return s.hwnd;
    }
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
    return FindWindowExA(nullptr, nullptr, className, windowName);
}

int GetDlgCtrlID(HWND hwnd) {
    std::lock_guard guard(Table().Mutex());
    auto window = Table().FindLocked(hwnd);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A top-level window has no control id and answers 0 without an error.
    return window->isChild() ? static_cast<int>(window->id) : 0;
}

HWND GetDlgItem(HWND dialog, int id) {
    // A dialog of another process is asked for its control; the handle is valid in the whole session.
    if (!Local(dialog) && Desktop::Current().IsForeign(dialog)) {
        LRESULT child = 0;
        // The other process runs PerformOperation with FindChild, which ends in this same function
        // over there, where the dialog is local.
        if (!Desktop::Current().Operate(dialog, WindowOperation::FindChild, {id}, &child))
            return nullptr;
        if (child == 0)
            SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
        return HwndFromValue(static_cast<DWORD>(child));
    }
    std::lock_guard guard(Table().Mutex());
    auto window = Table().FindLocked(dialog);
    if (!window) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // Searches direct children only, in Z order, so the topmost one wins when two share an id. The
    // stored id is pointer-sized and is cut to int for the comparison.
    for (HWND child : window->children) {
        auto c = Table().FindLocked(child);
        if (c && static_cast<int>(c->id) == id)
            return child;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

} // namespace host
