// Keyboard input as Windows gives it: keys typed on the display (or by a tool) wait in the input of the
// thread that owns the window they were typed on, and become WM_KEYDOWN/WM_KEYUP for the thread's
// focus (WM_SYSKEYDOWN/WM_SYSKEYUP while Alt is down, for F10, and for the active window when nothing
// has the focus) only when the thread's GetMessage or PeekMessage takes them: the program's own loop
// sees them (its accelerators, IsDialogMessageA), the key state (GetKeyState) follows the keys taken,
// and each key goes to the focus that the keys before it left. A key whose window is disabled, or lies
// in a disabled window, is dropped.
#pragma once

#include "host/window/UserTypes.h"

namespace host {

struct MessageFilter;
class ThreadQueue;

// Queues a key going down or up for the thread that owns the window (of this process); false when there
// is no such window. Modifier keys (VK_SHIFT, VK_CONTROL, VK_MENU) are queued as keys of their own.
bool QueueKeyInput(HWND window, UINT virtualKey, bool down);

// The next key of the thread's input as a key message, when the filter takes it; with remove, it is
// taken and the key state follows it. Keys that no window may take are dropped on the way.
bool TakeKeyInput(ThreadQueue& queue, MSG* msg, const MessageFilter& filter, bool remove);

// The lParam of a key message: repeat count 1, bit 29 while Alt is down, bit 30 when the key was down
// before, bit 31 for a key going up.
LPARAM KeyMessageParam(bool down, bool wasDown, bool alt);

} // namespace host
