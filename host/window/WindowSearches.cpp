// Window relations and searches: GetParent, GetWindow, EnumWindows, FindWindow, GetDlgItem.
#include "host/window/WindowApi.h"

#include "host/base/LastError.h"
#include "host/window/Desktop.h"
#include "host/window/WindowApiShared.h"
#include "host/window/WindowInternals.h"
#include "host/window/WindowTable.h"

#include <algorithm>
#include <functional>

namespace host {

using namespace windowapi;

namespace {

// The session's top-level windows in Z order: this process's and every other live process's.
std::vector<WindowSummary> SessionTopLevel() {
    std::vector<WindowSummary> all = LocalTopLevelWindows();
    auto foreign = Desktop::Current().ForeignTopLevel();
    all.insert(all.end(), foreign.begin(), foreign.end());
    SortByZOrder(all);
    return all;
}

bool MatchesName(const std::string& actual, LPCSTR wanted) {
    return wanted == nullptr || FoldCase(actual) == FoldCase(wanted);
}

// A class argument of FindWindow: a name, or an atom of a class of this process.
bool ResolveClassName(LPCSTR className, std::string* name) {
    if (className == nullptr)
        return true;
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

HWND GetParent(HWND hwnd) {
    WindowSummary summary;
    if (!Summarize(hwnd, &summary))
        return nullptr;
    if (summary.style & WS_CHILD)
        return summary.parent;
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
        auto window = Table().FindLocked(hwnd);
        return window && !window->children.empty() ? window->children.front() : nullptr;
    }
    if (summary.style & WS_CHILD) {
        std::lock_guard guard(Table().Mutex());
        if (auto parent = Table().FindLocked(summary.parent))
            siblings = parent->children;
    } else {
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
    for (HWND hwnd : order)
        if (IsWindow(hwnd) && !callback(hwnd, lParam))
            return FALSE;
    return TRUE;
}

HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
    std::string wantedClass;
    if (!ResolveClassName(className, &wantedClass))
        return nullptr;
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
    return window->isChild() ? static_cast<int>(window->id) : 0;
}

HWND GetDlgItem(HWND dialog, int id) {
    // A dialog of another process is asked for its control; the handle is valid in the whole session.
    if (!Local(dialog) && Desktop::Current().IsForeign(dialog)) {
        LRESULT child = 0;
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
    for (HWND child : window->children) {
        auto c = Table().FindLocked(child);
        if (c && static_cast<int>(c->id) == id)
            return child;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

bool TakesUserInput(HWND hwnd) {
    for (HWND w = hwnd; w != nullptr; w = GetParent(w)) {
        if (!IsWindowEnabled(w))
            return false;
        if (!(GetWindowLongA(w, GWL_STYLE) & WS_CHILD))
            return true;
    }
    return false;
}

HWND EnabledPopupOf(HWND topLevel) {
    struct Search {
        HWND owner;
        HWND found;
    } search{topLevel, nullptr};
    DWORD thread = GetWindowThreadProcessId(topLevel, nullptr);
    // The thread's windows come top first: the first visible, enabled one owned by the window (or by one
    // of its owned windows, as a message box over a dialog over the window) is the one in front.
    EnumThreadWindows(
        thread,
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            if (w == s->owner || !IsWindowVisible(w) || !IsWindowEnabled(w))
                return TRUE;
            for (HWND o = GetWindow(w, GW_OWNER); o != nullptr; o = GetWindow(o, GW_OWNER))
                if (o == s->owner) {
                    s->found = w;
                    return FALSE;
                }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace host
