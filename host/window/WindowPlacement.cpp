// Window placement, visibility and state: SetWindowPos, ShowWindow, EnableWindow.
#include "host/window/WindowApi.h"

#include "host/base/LastError.h"
#include "host/window/Desktop.h"
#include "host/window/FrameMetrics.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/Presenter.h"
#include "host/window/WindowApiShared.h"
#include "host/window/WindowTable.h"

#include <algorithm>

namespace host {

using namespace windowapi;

namespace {

void SetStyleBitsLocked(Window& window, DWORD bits, bool on) {
    if (on)
        window.style |= bits;
    else
        window.style &= ~bits;
}

} // namespace

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0u : SWP_NOREDRAW));
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    bool handled = false;
    OperationArguments args{reinterpret_cast<LONG_PTR>(insertAfter), x, y, cx, cy, flags};
    LRESULT remote = OnOwner(hwnd, WindowOperation::SetPosition, args, &handled);
    if (handled)
        return static_cast<BOOL>(remote);

    WINDOWPOS pos{hwnd, insertAfter, x, y, cx, cy, flags};
    if ((flags & SWP_NOSENDCHANGING) == 0)
        SendMessageA(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    flags = pos.flags;
    // Z order of a top-level window: a stamp of the session's counter places it among all processes.
    std::int64_t stamp = 0;
    bool restack = (flags & SWP_NOZORDER) == 0;
    bool other = restack && pos.hwndInsertAfter != HWND_TOP && pos.hwndInsertAfter != HWND_BOTTOM &&
                 pos.hwndInsertAfter != HWND_TOPMOST && pos.hwndInsertAfter != HWND_NOTOPMOST;
    WindowSummary behind;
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
            r = {pos.x, pos.y, pos.x + Width(r), pos.y + Height(r)};
            changes |= Presenter::Moved;
        }
        if ((flags & SWP_NOSIZE) == 0) {
            r.right = r.left + std::max(0, pos.cx);
            r.bottom = r.top + std::max(0, pos.cy);
            changes |= Presenter::Moved;
        }
        if (restack) {
            changes |= Presenter::Restacked;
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
        if (flags & SWP_HIDEWINDOW) {
            window->style &= ~WS_VISIBLE;
            changes |= Presenter::Shown;
        }
        RECT final = window->rect;
        pos.x = final.left;
        pos.y = final.top;
        pos.cx = Width(final);
        pos.cy = Height(final);
    }
    if (flags & SWP_HIDEWINDOW)
        PassActivationFrom(hwnd);
    if ((flags & SWP_NOACTIVATE) == 0 && !(GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) &&
        IsWindowVisible(hwnd))
        SetActiveWindow(hwnd);
    SendMessageA(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    if (changes)
        Notify(hwnd, changes);
    return TRUE;
}

BOOL ShowWindow(HWND hwnd, int command) {
    bool handled = false;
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
    bool reshaped = (form == Form::Minimized && !minimized) || (form == Form::Maximized && !maximized) ||
                    (form == Form::Restored && (minimized || maximized));
    if (!wasVisible)
        SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
    {
        std::lock_guard guard(Table().Mutex());
        auto window = Table().FindLocked(hwnd);
        if (!window)
            return FALSE;
        if (reshaped) {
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
        if (wasDisabled == !enable)
            return wasDisabled;
        SetStyleBitsLocked(*window, WS_DISABLED, !enable);
    }
    if (!enable) {
        auto queue = ThreadQueue::CurrentIfAny();
        if (queue && queue->focus != nullptr && (queue->focus == hwnd || IsChild(hwnd, queue->focus)))
            SetFocus(nullptr);
    }
    SendMessageA(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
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
    while (window && window->isChild()) {
        if (window->parent == parent)
            return TRUE;
        window = Table().FindLocked(window->parent);
    }
    return FALSE;
}

} // namespace host
