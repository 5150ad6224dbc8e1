// Window classes and windows: create, destroy, query and arrange them.
//
// Windows belong to the thread that creates them; their handles are 32-bit numbers unique across every
// process of the desktop session (one ORB_ROOT and user), so another process can find, query and message
// them (see Desktop.h). Functions that change a window run on its owner thread: called from elsewhere they
// are carried there as sent messages, as Windows does. Failures set the thread's last error.
#pragma once

#include "host/window/UserTypes.h"

namespace host {

// RegisterClassA/ExA: a process-wide class; 0 with ERROR_CLASS_ALREADY_EXISTS for a name (any case) in use.
// Answers the class atom (0xC000 and up), usable as MAKEINTATOM in CreateWindowExA.
ATOM RegisterClassA(const WNDCLASSA* wc);
ATOM RegisterClassExA(const WNDCLASSEXA* wc);
// UnregisterClassA: FALSE with ERROR_CLASS_DOES_NOT_EXIST, or ERROR_CLASS_HAS_WINDOWS while windows use it.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
// GetClassInfoA: the registration of a class by name or atom.
BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* wc);

// CreateWindowExA: sends WM_NCCREATE and WM_CREATE (CREATESTRUCTA), then WM_SIZE and WM_MOVE, and shows the
// window when WS_VISIBLE is given. WS_CHILD needs a parent (the menu argument is then the control id); for
// other windows the parent given becomes the owner. NULL when the class is unknown, WM_NCCREATE answers
// FALSE or WM_CREATE answers -1. CW_USEDEFAULT places overlapped windows by cascade. HWND_MESSAGE as parent
// gives a plain hidden top-level window here (Windows keeps message-only windows out of searches).
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
inline HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance,
                           param);
}
// DestroyWindow: hides the window, destroys the windows it owns, sends WM_DESTROY to it and then to its
// children, WM_NCDESTROY to the children and then to it, kills its timers and drops its queued messages.
// Only the owner thread may destroy a window (else ERROR_ACCESS_DENIED).
BOOL DestroyWindow(HWND hwnd);
// DefWindowProcA: the default handling (WM_NCCREATE keeps the title, WM_CLOSE destroys the window, the
// text messages, WM_WINDOWPOSCHANGED sends WM_MOVE and WM_SIZE, WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE ...).
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// CallWindowProcA: calls a window procedure, as a subclass calls the one it replaced.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// IsWindow: TRUE for a live window of any process of the session; a window of a process that died is none.
BOOL IsWindow(HWND hwnd);
// GetWindowThreadProcessId: the owner thread id (0 for no window), and the process id when asked.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
// GetClassNameA: the class name, truncated to the buffer; the number of characters copied.
int GetClassNameA(HWND hwnd, LPSTR buffer, int maxCount);

// SetWindowTextA: sends WM_SETTEXT (the text is carried to a window of another process).
BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
// GetWindowTextA: sends WM_GETTEXT within the process; for a window of another process answers the title
// the window manager keeps, without calling that window, as Windows does.
int GetWindowTextA(HWND hwnd, LPSTR buffer, int maxCount);
int GetWindowTextLengthA(HWND hwnd);

// Rectangles: window rectangles are in screen coordinates, client rectangles start at (0, 0). The frame
// and caption widths follow the styles (AdjustWindowRectEx).
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle);
BOOL ClientToScreen(HWND hwnd, LPPOINT point);
BOOL ScreenToClient(HWND hwnd, LPPOINT point);
// MoveWindow: SetWindowPos without Z order change; positions of children are in the parent's client area.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
// SetWindowPos: sends WM_WINDOWPOSCHANGING (which may change the request) and WM_WINDOWPOSCHANGED; HWND_TOP,
// HWND_BOTTOM, HWND_TOPMOST and HWND_NOTOPMOST or a window to go behind; SWP_SHOWWINDOW and SWP_HIDEWINDOW.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// GetSystemMetrics: screen size from the presenter, frame and caption sizes of the window manager.
int GetSystemMetrics(int index);

// ShowWindow: SW_* commands; sends WM_SHOWWINDOW when the visibility changes; answers the previous
// visibility. SW_MINIMIZE and friends set WS_MINIMIZE and park the window off screen, SW_RESTORE undoes it.
BOOL ShowWindow(HWND hwnd, int command);
// IsWindowVisible: the window and all its ancestors have WS_VISIBLE.
BOOL IsWindowVisible(HWND hwnd);
// EnableWindow: sends WM_ENABLE when the state changes; answers TRUE when the window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL IsZoomed(HWND hwnd);
BOOL IsChild(HWND parent, HWND hwnd);

// SetActiveWindow: the active top-level window of the calling thread; WM_ACTIVATE (WA_INACTIVE then
// WA_ACTIVE) and WM_NCACTIVATE to the two windows. Answers the previous one.
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
// SetForegroundWindow: the session's foreground window (one for all processes), brought to the top and
// activated on its thread; works for windows of other processes too.
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
// SetFocus: the calling thread's keyboard focus; WM_KILLFOCUS to the old and WM_SETFOCUS to the new window,
// whose top-level window is activated. Answers the previous focus (NULL with an error for a bad window or
// one of another thread).
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// Window data: GWL(P)_* indexes, or a byte offset into the class's window extra bytes (the dialog slots
// DWL(P)_* live there). A 32-bit Get/SetWindowLongA cannot carry the pointers of GWL_WNDPROC, GWL_HINSTANCE
// and GWL_HWNDPARENT in a 64-bit process and fails with ERROR_INVALID_INDEX there, as on 64-bit Windows;
// use the ...Ptr forms. Setting GWL_STYLE/GWL_EXSTYLE sends WM_STYLECHANGING and WM_STYLECHANGED.
LONG GetWindowLongA(HWND hwnd, int index);
LONG SetWindowLongA(HWND hwnd, int index, LONG value);
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);

// GetParent: the parent of a child window, the owner of a top-level window, else NULL.
HWND GetParent(HWND hwnd);
// GetWindow: GW_OWNER, GW_CHILD (the top child), GW_HWNDNEXT/GW_HWNDPREV (siblings in Z order; top-level
// windows of all processes of the session), GW_HWNDFIRST, GW_HWNDLAST.
HWND GetWindow(HWND hwnd, UINT relation);
// EnumWindows: every top-level window of the session, top of the Z order first, until the callback answers
// FALSE (then FALSE).
BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam);
// EnumThreadWindows: the top-level windows of a thread of this process.
BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC callback, LPARAM lParam);
// EnumChildWindows: the descendants of a window of this process, depth first in Z order.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam);
// FindWindowA: the top-most top-level window whose class and title match (NULL or empty: any); both
// compare without regard to case. FindWindowExA searches the children of a parent of this process, or
// the top-level windows for a NULL parent, starting behind childAfter.
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName);
// GetDlgCtrlID / GetDlgItem: a child's control id (GWL_ID) and the child of a window with an id.
int GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);

// Host's own: whether the window's system-menu Close is enabled (EnableMenuItem on a system menu tells
// it). While it is not, the close box is drawn greyed and neither the close box, Alt+F4 nor the display's
// window manager closes the window, as on Windows. A window of this process only; TRUE for others.
BOOL IsCloseEnabled(HWND hwnd);
void SetCloseEnabled(HWND hwnd, BOOL enabled);
// Host's own: whether a window may take the user's mouse and keys (it and the windows it lies in are
// enabled), and the window a click on a disabled top-level window brings forward instead: the visible,
// enabled window in front that it owns, directly or through its owned windows (a modal dialog or message
// box), or NULL.
bool TakesUserInput(HWND hwnd);
HWND EnabledPopupOf(HWND topLevel);

} // namespace host
