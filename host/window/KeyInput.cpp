// Keyboard input queued to a window's thread and turned into key messages for its focus when taken.
#include "host/window/KeyInput.h"

#include "host/base/SystemInfo.h"
#include "host/window/KeyState.h"
#include "host/window/Messages.h"
#include "host/window/ThreadQueue.h"
#include "host/window/WindowTable.h"

namespace host {
namespace {

// Whether input may reach a window: it and every window it lies in are enabled (lock held).
bool TakesInputLocked(HWND hwnd) {
    auto& table = WindowTable::Instance();
    for (auto window = table.FindLocked(hwnd); window; window = table.FindLocked(window->parent)) {
        if (window->destroying || (window->style & WS_DISABLED))
            return false;
        if (!window->isChild())
            return true;
    }
    return false;
}

// The window a key of this thread goes to now: the focus, else the active window (as a system key).
HWND KeyTarget(const ThreadQueue& queue, bool* toActive) {
    std::lock_guard guard(WindowTable::Instance().Mutex());
    *toActive = false;
    if (queue.focus != nullptr && WindowTable::Instance().FindLocked(queue.focus))
        return TakesInputLocked(queue.focus) ? queue.focus : nullptr;
    *toActive = true;
    if (queue.active != nullptr && WindowTable::Instance().FindLocked(queue.active))
        return TakesInputLocked(queue.active) ? queue.active : nullptr;
    return nullptr;
}

} // namespace

LPARAM KeyMessageParam(bool down, bool wasDown, bool alt) {
    auto bits = static_cast<std::uint32_t>(1) | (alt ? 1u << 29 : 0) | (wasDown ? 1u << 30 : 0) |
                (down ? 0 : 1u << 31);
    return static_cast<LPARAM>(bits);
}

bool QueueKeyInput(HWND hwnd, UINT virtualKey, bool down) {
    auto window = WindowTable::Instance().Find(hwnd);
    if (!window || !window->queue)
        return false;
    return window->queue->PushKey({virtualKey, down});
}

bool TakeKeyInput(ThreadQueue& queue, MSG* msg, const MessageFilter& filter, bool remove) {
    ThreadQueue::KeyEvent key;
    while (queue.FrontKey(&key)) {
        bool toActive = false;
        HWND target = KeyTarget(queue, &toActive);
        if (target == nullptr) {
            queue.PopKey(); // nobody may take it: lost, as a key typed into a disabled window is
            continue;
        }
        bool alt = GetKeyState(VK_MENU) < 0 || (key.virtualKey == VK_MENU && key.down);
        bool control = GetKeyState(VK_CONTROL) < 0;
        bool system = toActive || key.virtualKey == VK_F10 || (alt && !control);
        UINT message = key.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
        if (!filter.takesWindow(target) || !filter.takesNumber(message))
            return false;
        bool wasDown = GetKeyState(static_cast<int>(key.virtualKey)) < 0;
        *msg = MSG{target,         message, key.virtualKey, KeyMessageParam(key.down, wasDown, alt),
                   GetTickCount(), {0, 0}};
        if (remove) {
            queue.PopKey();
            SetKeyDown(key.virtualKey, key.down);
        }
        return true;
    }
    return false;
}

} // namespace host
