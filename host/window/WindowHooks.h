// How the layers above the window manager (drawing, dialogs, the display) extend it without the window
// manager depending on them: default message handling, the source of WM_PAINT, and change notices.
#pragma once

#include "host/window/UserTypes.h"

namespace host {

struct MessageFilter;

// Default handling of a message DefWindowProcA does not know itself (painting, colours, fonts ...):
// answers true with the result when it handled the message. Handlers are asked in the order added.
using DefaultHandler = bool (*)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
void AddDefaultHandler(DefaultHandler handler);
bool RunDefaultHandlers(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The window of a thread that needs painting and that the filter takes, or NULL. GetMessage and
// PeekMessage answer WM_PAINT for it when no posted message is waiting.
using PaintSource = HWND (*)(DWORD threadId, const MessageFilter& filter);
void SetPaintSource(PaintSource source);
HWND PendingPaint(DWORD threadId, const MessageFilter& filter);

// Told of every change the presenter is told of (Presenter::Change bits), after it.
using ChangeListener = void (*)(HWND hwnd, unsigned changes);
void AddChangeListener(ChangeListener listener);
void NotifyChangeListeners(HWND hwnd, unsigned changes);

// Shows a message box for real (a display exists): answers the button chosen, or -1 when it cannot
// be shown and MessageBoxA keeps its headless answer.
using MessageBoxShower = int (*)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void SetMessageBoxShower(MessageBoxShower shower);
MessageBoxShower CurrentMessageBoxShower();

// Wakes the thread that owns a window of this process so that it looks at its queue again (a window
// that became invalid gives it WM_PAINT to take).
void WakeWindowThread(HWND hwnd);

} // namespace host
