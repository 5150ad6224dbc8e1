// What the window API's files share (private to host/window): the table, positions, summaries, change
// notices and running a change on a window's owner thread.
#pragma once

#include "host/window/Desktop.h"
#include "host/window/ThreadQueue.h"
#include "host/window/Window.h"
#include "host/window/WindowSummary.h"
#include "host/window/WindowTable.h"

#include <memory>

namespace host::windowapi {

inline WindowTable& Table() {
    return WindowTable::Instance();
}

inline std::shared_ptr<Window> Local(HWND hwnd) {
    return Table().Find(hwnd);
}

inline bool OnOwnerThread(const Window& window) {
    return window.threadId == CurrentThreadId();
}

inline LONG Width(const RECT& r) {
    return r.right - r.left;
}
inline LONG Height(const RECT& r) {
    return r.bottom - r.top;
}

// Tells the presenter and the change listeners of a change of a window (Presenter's change bits).
void Notify(HWND hwnd, unsigned changes);

// The screen rectangle of a window and the screen position of its client area (lock held).
RECT ScreenRectLocked(const Window& window);
POINT ClientOriginLocked(const Window& window);
// The client rectangle of a window of this rectangle and styles.
RECT ClientRectOf(const RECT& rect, DWORD style, DWORD exStyle);
// The top-level window above a window (lock held); null for no window.
HWND TopLevelOfLocked(HWND hwnd);
WindowSummary SummarizeLocked(const Window& window);
// A window of this process or another: what the window manager knows of it. False: no window.
bool Summarize(HWND hwnd, WindowSummary* summary);
// Whether a window of any process has all these style bits.
BOOL HasStyle(HWND hwnd, DWORD bits);

// Runs a change of a window of this process on its owner thread, as a sent message when that is another
// thread; a window of another process gets it through the desktop. *handled false: the caller is the
// owner thread and does the change itself.
LRESULT OnOwner(HWND hwnd, WindowOperation operation, const OperationArguments& arguments, bool* handled);

// The place of a minimised window.
RECT MinimizedRect();
// Sends WM_SIZE and WM_MOVE with the window's present client size and place.
void SendSizeAndMove(HWND hwnd);
// Hands the activation on when a window that had it hides or goes: to its owner, or to nobody.
void PassActivationFrom(HWND hwnd);

} // namespace host::windowapi
