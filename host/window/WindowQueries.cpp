// Window queries: text, class name, rectangles, coordinates and system metrics.
#include "host/base/LastError.h"
#include "host/window/FrameMetrics.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/Presenter.h"
#include "host/window/WindowApi.h"
#include "host/window/WindowApiShared.h"
#include "host/window/WindowTable.h"

#include <algorithm>
#include <cstring>

namespace host {

using namespace windowapi;

BOOL IsWindow(HWND hwnd) {
    WindowSummary summary;
    DWORD saved = GetLastError();
    bool live = Summarize(hwnd, &summary);
    SetLastError(saved);
    return live ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
    WindowSummary summary;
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
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int maxCount) {
    if (buffer == nullptr || maxCount <= 0)
        return 0;
    buffer[0] = '\0';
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
    if (Local(hwnd))
        return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
    WindowSummary summary;
    if (!Summarize(hwnd, &summary))
        return 0;
    return static_cast<int>(summary.title.size());
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    WindowSummary summary;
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
    WindowSummary summary;
    if (!Summarize(hwnd, &summary))
        return false;
    RECT insets = FrameInsets(summary.style, summary.exStyle);
    *origin = {summary.rect.left + insets.left, summary.rect.top + insets.top};
    return true;
}

} // namespace

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    POINT origin;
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
    return 0;
}

} // namespace host
