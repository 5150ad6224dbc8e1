// Sending, posting and taking messages, message loops and timers.
#include "host/window/MessageApi.h"

#include "host/base/LastError.h"
#include "host/base/SystemInfo.h"
#include "host/kernel/Wait.h"
#include "host/window/Desktop.h"
#include "host/window/DesktopProtocol.h"
#include "host/window/KeyInput.h"
#include "host/window/KeyState.h"
#include "host/window/MessageDispatch.h"
#include "host/window/Messages.h"
#include "host/window/SentMessage.h"
#include "host/window/ThreadQueue.h"
#include "host/window/WindowApi.h"
#include "host/window/WindowHooks.h"
#include "host/window/WindowTable.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace host {

namespace {

// Carries messages between callers, thread queues and window procedures. A send to the caller's
// own window calls its procedure at once; one to another thread is delivered to that thread's
// queue and waited for, and one to another process goes through the Desktop. GetMessageA and
// PeekMessageA first serve sent messages, then look for posted ones, keys, timers and paints, in
// that order. The waiting loops read the queue's generation before they look for work and hand it
// to Wait, so that work arriving in between is not slept through.
WindowTable& Table() {
    return WindowTable::Instance();
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return MSG{hwnd, message, wParam, lParam, GetTickCount(), {0, 0}};
}

// The filter of GetMessage/PeekMessage; false for a window that is not this thread's.
bool MakeFilter(HWND hwnd, UINT first, UINT last, MessageFilter* filter) {
    filter->first = first;
    filter->last = last;
    if (hwnd == nullptr)
        return true;
    // The handle -1 asks for messages that belong to the thread and to no window.
    if (hwnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
        filter->onlyThread = true;
        return true;
    }
    // Held for the whole walk below, so the tree cannot change halfway; that is why the lookups
    // are the Locked ones.
    std::lock_guard guard(Table().Mutex());
    auto window = Table().FindLocked(hwnd);
    if (!window || window->threadId != CurrentThreadId())
        return false;
    // Collects the window and its descendants, since a filter on a parent also takes the messages
    // of its children. It is a std::function because it calls itself.
    std::function<void(const Window&)> add = [&](const Window& w) {
        filter->windows.insert(HwndValue(w.handle));
        for (HWND child : w.children)
            if (auto c = Table().FindLocked(child))
                add(*c);
    };
    add(*window);
    return true;
}

// The send: false with the last error set when the message was not handled.
bool Send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeout, LRESULT* result) {
    *result = 0;
    auto window = Table().Find(hwnd);
    if (!window) {
        // A handle missing from this process's table may still belong to another process.
        if (hwnd != nullptr && Desktop::Current().IsForeign(hwnd))
            return Desktop::Current().Send(hwnd, msg, wParam, lParam, flags, timeout, result);
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // Calling directly keeps a thread from waiting for itself. This path does not raise
    // inSendDepth, so InSendMessage does not count it.
    if (window->threadId == CurrentThreadId()) {
        *result = CallProcOf(hwnd, msg, wParam, lParam);
        return true;
    }
    // Looked at once, before delivery; a thread that hangs later is bounded by the timeout alone.
    if ((flags & SMTO_ABORTIFHUNG) != 0 && window->queue->IsHung()) {
        SetLastError(ERROR_TIMEOUT);
        return false;
    }
    // Shared, because after a timeout this function returns while the receiver may still hold the
    // message.
    auto message = std::make_shared<SentMessage>();
    message->hwnd = hwnd;
    message->message = msg;
    message->wParam = wParam;
    message->lParam = lParam;
    message->sender = ThreadQueue::Current();
    window->queue->Deliver(message);
    if (!WaitUntilDone(*message, flags, timeout)) {
        SetLastError(ERROR_TIMEOUT);
        return false;
    }
    // The receiver's error becomes the sender's last error, for example when the window was
    // destroyed before its thread got to the message.
    if (message->error != 0) {
        SetLastError(message->error);
        return false;
    }
    *result = message->result;
    return true;
}

} // namespace

// Returns true once the message is done and false when the timeout passes. Each round checks for
// completion, serves what others sent to this thread, and then sleeps until the queue changes or
// the time is up.
bool WaitUntilDone(SentMessage& message, UINT flags, DWORD timeout) {
    auto self = ThreadQueue::Current();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    for (;;) {
        auto seen = self->Generation();
        if (message.done.load(std::memory_order_acquire))
            return true;
        // Without SMTO_BLOCK the waiting thread goes on answering. Otherwise two threads sending
        // to each other would both wait for good.
        if ((flags & SMTO_BLOCK) == 0) {
            self->ServeSentMessages();
            // Serving can take long; a message finished meanwhile counts as done even if the
            // deadline has passed.
            if (message.done.load(std::memory_order_acquire))
                return true;
        }
        int wait = -1;
        if (timeout != INFINITE) {
            // Rounded up, so that 0.4 ms left becomes a wait of 1 ms; rounding down would give 0
            // and report the timeout early.
            auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            wait = static_cast<int>(left.count());
        }
        self->Wait(seen, wait);
    }
}

// Copies the procedure under the table lock and calls it after the lock is released, because a
// procedure may use the table itself or run for a long time.
LRESULT CallProcOf(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC proc = nullptr;
    {
        std::lock_guard guard(Table().Mutex());
        auto window = Table().FindLocked(hwnd);
        if (window)
            proc = window->proc;
    }
    if (proc == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return proc(hwnd, message, wParam, lParam);
}

// Runs on the receiving thread. Each branch ends in Complete, also when the window is gone, so
// that the sender is released. inSendDepth is a counter because a procedure that sends in turn can
// serve further messages while it waits.
void RunSentMessage(SentMessage& message) {
    auto self = ThreadQueue::Current();
    self->inSendDepth++;
    LRESULT result = 0;
    DWORD error = 0;
    // An operation to run on this thread takes the place of a window procedure.
    if (message.action) {
        result = message.action();
    } else if (Table().Find(message.hwnd)) {
        result = CallProcOf(message.hwnd, message.message, message.wParam, message.lParam);
    } else {
        error = ERROR_INVALID_WINDOW_HANDLE;
    }
    self->inSendDepth--;
    message.Complete(result, error);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Tested before the handle, so such a message is refused with this error even when the window
    // does not exist.
    if (desktop::IsSyncOnly(msg)) {
        SetLastError(ERROR_MESSAGE_SYNC_ONLY);
        return FALSE;
    }
    DWORD error = 0;
    // Without a window the message goes to the calling thread's own queue.
    if (hwnd == nullptr) {
        if (ThreadQueue::Current()->Post(MakeMessage(nullptr, msg, wParam, lParam), &error))
            return TRUE;
        SetLastError(error);
        return FALSE;
    }
    auto window = Table().Find(hwnd);
    if (!window) {
        if (Desktop::Current().IsForeign(hwnd))
            return Desktop::Current().Post(hwnd, msg, wParam, lParam) ? TRUE : FALSE;
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (window->queue->Post(MakeMessage(hwnd, msg, wParam, lParam), &error))
        return TRUE;
    // The caller named a window, not a thread, so a queue that no longer takes messages is
    // reported as a bad window.
    SetLastError(error == ERROR_INVALID_THREAD_ID ? ERROR_INVALID_WINDOW_HANDLE : error);
    return FALSE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto queue = ThreadQueue::OfThread(threadId);
    if (!queue) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    DWORD error = 0;
    if (queue->Post(MakeMessage(nullptr, msg, wParam, lParam), &error))
        return TRUE;
    SetLastError(error);
    return FALSE;
}

void PostQuitMessage(int exitCode) {
    ThreadQueue::Current()->PostQuit(exitCode);
}

// A result of 0 can be the procedure's answer or a failed send; the return value does not tell
// them apart.
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    Send(hwnd, msg, wParam, lParam, SMTO_NORMAL, INFINITE, &result);
    return result;
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout,
                            PDWORD_PTR result) {
    LRESULT value = 0;
    bool handled = Send(hwnd, msg, wParam, lParam, flags, timeout, &value);
    // Written on failure too, so the caller then reads 0 and not an old value.
    if (result != nullptr)
        *result = static_cast<DWORD_PTR>(value);
    return handled ? 1 : 0;
}

BOOL InSendMessage() {
    auto queue = ThreadQueue::CurrentIfAny();
    return queue && queue->inSendDepth > 0 ? TRUE : FALSE;
}

// WM_PAINT for a window of this thread that needs painting; it stays until the window is validated.
static bool TakePaint(MSG* msg, const MessageFilter& filter) {
    HWND hwnd = PendingPaint(CurrentThreadId(), filter);
    if (hwnd == nullptr)
        return false;
    *msg = MSG{hwnd, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
    return true;
}

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    MessageFilter filter;
    // Failure is -1, not FALSE, so a loop that tests for nonzero alone keeps running on it.
    if (msg == nullptr || !MakeFilter(hwnd, filterMin, filterMax, &filter)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return -1;
    }
    auto self = ThreadQueue::Current();
    for (;;) {
        auto seen = self->Generation();
        self->ServeSentMessages();
        // Posted messages come before keys, so a character posted by TranslateMessage is taken
        // before the next key.
        if (self->TakePosted(msg, filter, true)) {
            self->lastMessageTime = msg->time;
            return msg->message == WM_QUIT ? FALSE : TRUE;
        }
        if (TakeKeyInput(*self, msg, filter, true) || self->TakeTimer(msg, filter, true)) {
            self->lastMessageTime = msg->time;
            return TRUE;
        }
        // Reached when nothing else is waiting, which lets several invalidations end in one paint.
        if (TakePaint(msg, filter))
            return TRUE;
        self->Wait(seen, -1);
    }
}

BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    MessageFilter filter;
    if (msg == nullptr || !MakeFilter(hwnd, filterMin, filterMax, &filter)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    auto self = ThreadQueue::Current();
    // Happens even when nothing is found afterwards, so a peek can run window procedures.
    self->ServeSentMessages();
    bool remove = (removeFlags & PM_REMOVE) != 0;
    // The chain stops at the first source that has a message; the later ones are then not asked
    // and lose nothing.
    if (!self->TakePosted(msg, filter, remove) && !TakeKeyInput(*self, msg, filter, remove) &&
        !self->TakeTimer(msg, filter, remove) && !TakePaint(msg, filter))
        return FALSE;
    self->lastMessageTime = msg->time;
    return TRUE;
}

BOOL WaitMessage() {
    auto self = ThreadQueue::Current();
    for (;;) {
        auto seen = self->Generation();
        // Having served a sent message also ends the wait, even if nothing is left to take.
        if (self->ServeSentMessages() || self->HasNewInput())
            return TRUE;
        self->Wait(seen, -1);
    }
}

// Waits for the handles, for input matching wakeMask, or for both with waitAll.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                DWORD wakeMask) {
    // One index is kept for input, reported as WAIT_OBJECT_0 + count, so count must stay below the
    // maximum.
    if (count >= MAXIMUM_WAIT_OBJECTS || (count > 0 && handles == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    auto self = ThreadQueue::Current();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Kernel objects give the queue no notice, so they are looked at again after growing pauses.
    int pause = 1;
    for (;;) {
        auto seen = self->Generation();
        bool input = ((self->Status(false) >> 16) & wakeMask) != 0;
        // With waitAll the handles are tried once input is there. A successful wait can consume a
        // signal, such as an auto-reset event, which must not happen while input is still missing.
        if (count > 0 && (!waitAll || input)) {
            DWORD result = WaitForMultipleObjects(count, handles, waitAll, 0);
            if (result != WAIT_TIMEOUT)
                return result;
        }
        // The handles were tried first, so a signalled one wins over input. With waitAll, input
        // alone is enough when there are no handles.
        if (input && (!waitAll || count == 0))
            return WAIT_OBJECT_0 + count;
        int wait = count > 0 ? pause : -1;
        if (milliseconds != INFINITE) {
            auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return WAIT_TIMEOUT;
            // A wait of -1 means no limit and would win a plain min, so it is replaced by the time
            // left. A pause of 16 with 5 ms left becomes 5.
            wait = wait < 0 ? static_cast<int>(left.count()) : std::min(wait, static_cast<int>(left.count()));
        }
        self->Wait(seen, wait);
        // The pauses run 1, 2, 4, 8, 16 and stay at 16, so a handle is noticed within about that
        // many milliseconds.
        pause = std::min(pause * 2, 16);
    }
}

DWORD GetQueueStatus(UINT flags) {
    // Keeps the asked kinds in both halves of the status: flags of 4 give the mask 0x00040004.
    return ThreadQueue::Current()->Status(true) & ((flags << 16) | flags);
}

BOOL TranslateMessage(const MSG* msg) {
    if (msg == nullptr)
        return FALSE;
    bool down = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool key = down || msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
    if (!key)
        return FALSE;
    // A key going up types nothing but still counts as translated.
    if (!down)
        return TRUE;
    // F1 asks for help: the default handling of WM_KEYF1 sends WM_HELP.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
        PostMessageA(msg->hwnd, WM_KEYF1, 0, 0);
        return TRUE;
    }
    // Without a keyboard layout the keys that type the same character everywhere are translated.
    UINT vk = static_cast<UINT>(msg->wParam);
    int ch = -1;
    // Ctrl+C gives 67 - 65 + 1 = 3. With Alt down as well, the letter is typed as an ordinary one.
    if (vk >= 'A' && vk <= 'Z' && GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0)
        ch = static_cast<int>(vk - 'A' + 1); // Ctrl+letter types the control character
    else if (vk >= 'A' && vk <= 'Z')
        ch = static_cast<int>(vk - 'A' + (GetKeyState(VK_SHIFT) < 0 ? 'A' : 'a'));
    else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_TAB ||
             vk == VK_ESCAPE)
        ch = static_cast<int>(vk);
    // -1 marks a key that types nothing here, such as an arrow; the call still returns TRUE for
    // it.
    if (ch >= 0)
        PostMessageA(msg->hwnd, msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, static_cast<WPARAM>(ch),
                     msg->lParam);
    return TRUE;
}

namespace {

// The caption's "?" (SC_CONTEXTHELP) puts the thread into help mode: its next click asks the window
// clicked for help (WM_HELP) instead of reaching it; a key ends the mode.
struct ContextHelpMode {
    bool on = false;
    HWND swallowUp = nullptr; // the window whose button-up belongs to the click that asked
};
// Kept per thread, so help mode in one thread leaves the clicks of others alone.
thread_local ContextHelpMode contextHelp;

bool TakenByContextHelp(const MSG& msg) {
    // Tested before the mode, which the button-down has already switched off by the time this
    // button-up comes.
    if (contextHelp.swallowUp != nullptr && msg.message == WM_LBUTTONUP && msg.hwnd == contextHelp.swallowUp) {
        contextHelp.swallowUp = nullptr;
        return true;
    }
    if (!contextHelp.on)
        return false;
    if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
        contextHelp.on = false;
        // Escape is swallowed; other keys end the mode and still reach their window.
        return msg.wParam == VK_ESCAPE;
    }
    if (msg.message != WM_LBUTTONDOWN && msg.message != WM_RBUTTONDOWN)
        return false;
    contextHelp.on = false;
    if (msg.message == WM_RBUTTONDOWN)
        return true; // the other button leaves the mode without asking
    // Set before the send, because a WM_HELP handler may run its own message loop and meet the
    // button-up there.
    contextHelp.swallowUp = msg.hwnd;
    // The halves are signed: 0xFFFE is -2, a point left of or above the client area.
    POINT at{static_cast<SHORT>(LOWORD(msg.lParam)), static_cast<SHORT>(HIWORD(msg.lParam))};
    ClientToScreen(msg.hwnd, &at);
    HELPINFO info{sizeof(HELPINFO), HELPINFO_WINDOW, GetDlgCtrlID(msg.hwnd), msg.hwnd, 0, at};
    SendMessageA(msg.hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    return true;
}

} // namespace

void EnterContextHelpMode() {
    contextHelp.on = true;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (msg == nullptr)
        return 0;
    if (TakenByContextHelp(*msg))
        return 0;
    // A timer without a procedure falls through and reaches its window as an ordinary message.
    if (msg->message == WM_TIMER && msg->lParam != 0) {
        // Only a procedure this thread's timer was set with is called: a posted WM_TIMER names no code.
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        if (!ThreadQueue::Current()->HasTimer(msg->hwnd, msg->wParam, proc))
            return 0;
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (msg->hwnd == nullptr)
        return 0;
    auto window = Table().Find(msg->hwnd);
    // The window may have been destroyed since the message was taken, and a procedure is run on
    // its own thread.
    if (!window || window->threadId != CurrentThreadId()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallProcOf(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LONG GetMessageTime() {
    auto queue = ThreadQueue::CurrentIfAny();
    return queue ? static_cast<LONG>(queue->lastMessageTime) : 0;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (hwnd == nullptr)
        return ThreadQueue::Current()->SetTimer(nullptr, id, elapse, proc);
    auto window = Table().Find(hwnd);
    if (!window || window->threadId != CurrentThreadId()) {
        // A window that exists but belongs to another thread is refused as access denied, not as a
        // bad handle.
        SetLastError(window ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return window->queue->SetTimer(hwnd, id, elapse, proc);
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    std::shared_ptr<ThreadQueue> queue;
    if (hwnd == nullptr) {
        queue = ThreadQueue::Current();
    } else if (auto window = Table().Find(hwnd)) {
        queue = window->queue;
    }
    // A missing window and an unknown timer end in the same error.
    if (!queue || !queue->KillTimer(hwnd, id)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

} // namespace host
