// Window lifetime: CreateWindowEx, DestroyWindow, the default window procedure.
#include "host/window/WindowApi.h"

#include "host/base/LastError.h"
#include "host/kernel/Process.h"
#include "host/window/Desktop.h"
#include "host/window/KeyState.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageDispatch.h"
#include "host/window/Messages.h"
#include "host/window/Presenter.h"
#include "host/window/ThreadQueue.h"
#include "host/window/WindowApiShared.h"
#include "host/window/WindowHooks.h"
#include "host/window/WindowTable.h"

#include <algorithm>
#include <cstring>

namespace host {

using namespace windowapi;

namespace {

// Takes the table's lock itself, for callers that do not hold it.
HWND TopLevelOf(HWND hwnd) {
    std::lock_guard guard(Table().Mutex());
    return TopLevelOfLocked(hwnd);
}

// Only x and width are tested for CW_USEDEFAULT; y and height are replaced along with them. Popups
// and children get 0 in place of a default, so just overlapped top-level windows are cascaded and
// sized from the screen.
void DefaultPlacement(DWORD style, int& x, int& y, int& width, int& height, bool topLevel) {
    bool overlapped = topLevel && (style & (WS_POPUP | WS_CHILD)) == 0;
    SIZE screen = CurrentPresenter().ScreenSize();
    if (x == CW_USEDEFAULT) {
        if (overlapped) {
            // Cascade new windows down and right, as the default position does on Windows.
            static std::atomic<int> cascade{0};
            // The step runs from 0 to 7: the first window lands at 26,26, the eighth at 208,208
            // and the ninth at 26,26 again. The counter is atomic because windows of different
            // threads share it.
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
            // Three quarters of the screen: 1920 by 1080 gives 1440 by 810.
            width = screen.cx * 3 / 4;
            height = screen.cy * 3 / 4;
        } else {
            width = 0;
            height = 0;
        }
    }
}

// First pass of a teardown: WM_DESTROY reaches a window before its children, and nothing leaves
// the table yet, so handlers can still use the handles. The child list is copied after the
// window's own handler has run, so children it destroyed are not visited, and later changes to the
// list do not disturb the loop.
void SendDestroyDownwards(HWND hwnd) {
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    std::vector<HWND> children;
    {
        std::lock_guard guard(Table().Mutex());
        if (auto window = Table().FindLocked(hwnd))
            children = window->children;
    }
    for (HWND child : children) {
        // Marks the child first, so a handler that calls DestroyWindow on it gets TRUE at once
        // instead of starting a second teardown.
        if (auto window = Local(child))
            window->destroying = true;
        SendDestroyDownwards(child);
    }
}

// Unlinks a window from the tables (lock held): its timers, queued messages and class count go with it.
void RemoveWindowLocked(Window& window) {
    // Without this the parent would keep the handle of a window that no longer exists.
    if (window.isChild()) {
        if (auto parent = Table().FindLocked(window.parent))
            std::erase(parent->children, window.handle);
    }
    // Balances the increment in CreateWindowExA; UnregisterClassA refuses the class until the
    // count is back to 0.
    window.windowClass->windows--;
    window.queue->KillTimersOf(window.handle);
    window.queue->DropMessagesOf(window.handle);
    // The queue's active and focus handles are cleared only when the calling thread owns the
    // window.
    if (window.queue->active == window.handle && window.threadId == CurrentThreadId())
        window.queue->active = nullptr;
    if (window.queue->focus == window.handle && window.threadId == CurrentThreadId())
        window.queue->focus = nullptr;
    Table().RemoveLocked(window.handle);
}

// Second pass of a teardown, from the leaves up: a window gets WM_NCDESTROY while it is still in
// the table and is removed right after, so its parent still exists when a child's last message
// arrives. The children are copied because each removal edits the parent's list.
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
    if (auto* desktop = Desktop::IfJoined())
        desktop->ClearForeground(hwnd);
    // By now the handle is gone from the table, so a listener can use it only as a key to what it
    // has kept itself.
    Notify(hwnd, Presenter::Destroyed);
}

} // namespace

// Places the window, enters it in the table, then sends WM_NCCREATE, WM_CREATE, size and move, and
// the parent's notice, and shows it last. From the insertion on, handlers can find the window by
// its handle, so a refusal must be undone through DestroyWindow. Returns null whenever the window
// does not survive its own creation.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    bool child = (style & WS_CHILD) != 0;
    if (parent == HWND_MESSAGE)
        parent = nullptr; // message-only windows are plain hidden windows here
    // HWND_MESSAGE has already become null here, so a child window asked for under it is refused
    // as well.
    if (child && parent == nullptr) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    auto& desktop = Desktop::Current();
    auto queue = ThreadQueue::Current();
    DefaultPlacement(style, x, y, width, height, !child);
    bool visible = (style & WS_VISIBLE) != 0;
    auto window = std::make_shared<Window>();
    {
        // One hold of the lock covers the lookups, the count and the insertion, so neither the
        // class nor the parent can vanish between its check and its use.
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
        // Taken before WS_MINIMIZE replaces the rectangle below, so the requested place is kept.
        window->restoreRect = window->rect;
        window->instance = instance;
        window->extra.assign(static_cast<std::size_t>(windowClass->windowExtra), 0);
        window->threadId = CurrentThreadId();
        window->queue = queue;
        window->zStamp = desktop.NextZStamp();
        // For a child the menu argument carries its control id, not a menu.
        if (child) {
            window->parent = parent;
            window->id = reinterpret_cast<LONG_PTR>(menu);
            parentWindow->children.push_back(window->handle); // new children go to the bottom
        } else if (parent != nullptr) {
            // An owner is a top-level window: if a button is given as the parent, the window above
            // that button becomes the owner.
            window->owner = TopLevelOfLocked(parent);
        }
        if (style & WS_MINIMIZE)
            window->rect = MinimizedRect();
        windowClass->windows++;
        Table().InsertLocked(window);
    }
    HWND hwnd = window->handle;
    Notify(hwnd, Presenter::Created);
    // Handlers see the position and size with defaults already resolved, and the style as
    // requested, WS_VISIBLE included, although the window itself does not have that bit yet. The
    // structure is local, so it is valid only while the two messages are handled.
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
    // A procedure that answers 0 refuses the window; DefWindowProcA answers TRUE. The refused
    // window still goes through the full teardown with its messages.
    if (!SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // Only -1 means failure here; any other answer lets the creation go on.
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    // A WM_CREATE handler may have destroyed the window itself, hence this check and the later
    // ones.
    if (!IsWindow(hwnd))
        return nullptr;
    SendSizeAndMove(hwnd);
    if (child && (exStyle & WS_EX_NOPARENTNOTIFY) == 0)
        SendMessageA(parent, WM_PARENTNOTIFY, MAKELONG(WM_CREATE, LOWORD(reinterpret_cast<UINT_PTR>(menu))),
                     reinterpret_cast<LPARAM>(hwnd));
    // The bit held back from the style takes effect here. A child is shown with SW_SHOWNA and a
    // minimised window with SW_SHOWMINNOACTIVE, so neither asks for activation.
    if (visible && IsWindow(hwnd))
        ShowWindow(hwnd, (style & WS_MINIMIZE) ? SW_SHOWMINNOACTIVE : child ? SW_SHOWNA : SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Only the owner thread may destroy a window. The order is: notice to the parent, owned windows,
// hiding, handing on the activation, then the WM_DESTROY pass down and the WM_NCDESTROY pass up,
// which removes the entries.
BOOL DestroyWindow(HWND hwnd) {
    auto window = Local(hwnd);
    if (!window) {
        SetLastError(Desktop::Current().IsForeign(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!OnOwnerThread(*window)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    {
        std::lock_guard guard(Table().Mutex());
        // Tested and set under one lock. A handler that calls DestroyWindow again on the same
        // window gets TRUE and the teardown under way carries on.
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
            // The handles are collected first, because destroying a window edits the table and
            // sends messages, neither of which may happen during this walk. Windows owned by this
            // one but belonging to another thread are left out, as DestroyWindow would refuse
            // them.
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
        // The window already counts as hidden when the activation is handed on and WM_DESTROY
        // arrives.
        window->style &= ~WS_VISIBLE;
    }
    PassActivationFrom(hwnd);
    SendDestroyDownwards(hwnd);
    SendNcDestroyUpwards(hwnd);
    return TRUE;
}

// Takes a thread's windows out of the table without sending them any message. Class counts and
// parents' child lists are kept right by hand, since RemoveWindowLocked is not used here.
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
    // Done after the lock is released, with the handles gathered above.
    for (HWND hwnd : gone) {
        if (auto* desktop = Desktop::IfJoined())
            desktop->ClearForeground(hwnd);
    }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (proc == nullptr)
        return 0;
    return proc(hwnd, msg, wParam, lParam);
}

// A hook that answers true takes the message over, even one listed below. Several cases send a
// further message instead of acting directly, as SC_CLOSE leads to WM_CLOSE and that to
// DestroyWindow, so the window's own procedure can step in at each stage. Messages not listed
// answer 0.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Drawing, dialogs and the display add their default handling first (see WindowHooks.h).
    if (LRESULT result = 0; RunDefaultHandlers(hwnd, msg, wParam, lParam, &result))
        return result;
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // The name may be null or an integer resource id, neither of which can be copied as text.
        // The answer is TRUE either way, as 0 would make CreateWindowExA give up.
        if (cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
            std::lock_guard guard(Table().Mutex());
            if (auto window = Table().FindLocked(hwnd))
                window->text = cs->lpszName;
        }
        return TRUE;
    }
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
            // Null text clears the title; a std::string must not be assigned a null pointer.
            window->text = text != nullptr ? text : "";
        }
        Notify(hwnd, Presenter::Retitled);
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPSTR>(lParam);
        if (wParam == 0 || buffer == nullptr)
            return 0;
        std::lock_guard guard(Table().Mutex());
        auto window = Table().FindLocked(hwnd);
        if (!window) {
            buffer[0] = '\0';
            return 0;
        }
        // wParam counts the terminator: for "Notepad" and a wParam of 5, four characters and the
        // zero are written and 4 is returned. A wParam of 0 has returned above, as subtracting 1
        // would wrap to a huge count.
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
        // Skipped only when both flags are set, meaning neither size nor place changed. A
        // procedure that keeps this message to itself does not get the WM_SIZE and WM_MOVE sent
        // from here.
        if (pos != nullptr && (pos->flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE))
            SendSizeAndMove(hwnd);
        return 0;
    }
    case WM_SETICON:
    case WM_GETICON: {
        HICON previous = nullptr;
        {
            std::lock_guard guard(Table().Mutex());
            auto window = Table().FindLocked(hwnd);
            if (!window)
                return 0;
            // Any wParam other than ICON_BIG means the small icon. Both messages answer the icon
            // held before the call, so only WM_SETICON changes the slot.
            HICON& slot = wParam == ICON_BIG ? window->bigIcon : window->smallIcon;
            previous = slot;
            if (msg == WM_SETICON)
                slot = reinterpret_cast<HICON>(lParam);
        }
        if (msg == WM_SETICON)
            Notify(hwnd, Presenter::Retitled); // the caption and the display's icon follow
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the top-level window as its system menu's Close does, unless that is disabled.
        if (wParam == VK_F4 && (static_cast<std::uint32_t>(lParam) & (1u << 29))) {
            HWND top = TopLevelOf(hwnd);
            // Posted, not sent, so the closing starts from the message loop after the key has been
            // handled. A disabled window, such as one behind a modal dialog, ignores the key.
            if (top != nullptr && IsCloseEnabled(top) && IsWindowEnabled(top))
                PostMessageA(top, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSCHAR:
        // Alt+Space opens the top-level window's system menu (SC_KEYMENU with the key, as on Windows).
        if (wParam == VK_SPACE && (static_cast<std::uint32_t>(lParam) & (1u << 29)))
            if (HWND top = TopLevelOf(hwnd))
                SendMessageA(top, WM_SYSCOMMAND, SC_KEYMENU, VK_SPACE);
        return 0;
    case WM_KEYF1: {
        // F1 asks the window with the focus for help; HELPINFO's point is the window's middle, as no
        // pointer was involved.
        RECT box{};
        GetWindowRect(hwnd, &box);
        HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(hwnd), hwnd, 0,
                      POINT{(box.left + box.right) / 2, (box.top + box.bottom) / 2}};
        SendMessageA(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        return 0;
    }
    case WM_HELP:
    case WM_CONTEXTMENU: {
        // Unhandled, help goes to the parent of a child window, or to the owner of a top-level one; the
        // context menu to the parent. Only within the process: the lParam of WM_HELP is this process's.
        const bool child = (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) != 0;
        // Null ends the climb: a top-level window's context menu goes no further, nor does help
        // for a window without an owner.
        HWND up = child ? GetParent(hwnd) : msg == WM_HELP ? GetWindow(hwnd, GW_OWNER) : nullptr;
        DWORD process = 0;
        if (up != nullptr && GetWindowThreadProcessId(up, &process) != 0 && process == GetCurrentProcessId())
            return SendMessageA(up, msg, wParam, lParam);
        return 0;
    }
    case WM_RBUTTONUP: {
        // The right button let go over a window asks it for its context menu, at the pointer.
        POINT at{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
        // The message carries client coordinates, while WM_CONTEXTMENU expects screen ones.
        // Reading the halves as SHORT keeps positions left of or above the client area negative:
        // 0xFFF6 is -10, not 65526.
        ClientToScreen(hwnd, &at);
        SendMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                     MAKELONG(static_cast<WORD>(at.x), static_cast<WORD>(at.y)));
        return 0;
    }
    case WM_SYSCOMMAND:
        // The low four bits of the command are reserved for the system, so they are masked off:
        // 0xF063 still counts as SC_CLOSE, 0xF060.
        switch (wParam & 0xFFF0) {
        case SC_CONTEXTHELP:
            EnterContextHelpMode();
            return 0;
        case SC_CLOSE:
            // Goes through WM_CLOSE so that the window can ask the user or decline before it is
            // destroyed.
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
    // The low word holds the activation state and the high word a separate minimised flag, so only
    // the low word is compared.
    case WM_ACTIVATE:
        // The window that becomes active takes the focus, unless it is minimised.
        if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(hwnd))
            SetFocus(hwnd);
        return 0;
    // For these messages 0 would mean a refusal: to change the caption's state, to end the session
    // or to be restored from an icon.
    case WM_NCACTIVATE:
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN:
        return TRUE;
    case WM_NCHITTEST:
        return 1; // HTCLIENT: there is no mouse yet
    }
    return 0;
}

} // namespace host
