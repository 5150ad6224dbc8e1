// The message queue of one thread: posted messages, sent messages waiting to be served, the quit request,
// timers, and the thread's active and focus windows.
//
// A queue wakes its thread through an eventfd, so a thread can wait for its queue and a socket at once
// (a send to another process waits for the answer and serves incoming sent messages meanwhile).
#pragma once

#include "host/window/MessageClock.h"
#include "host/window/SentMessage.h"
#include "host/window/UserTypes.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

namespace host {

// Which messages a Get/Peek takes. windows empty: any window and none; onlyThread: only messages without
// window ((HWND)-1); otherwise the windows listed (the filter window and its children).
struct MessageFilter {
    std::unordered_set<DWORD> windows;
    bool onlyThread = false;
    UINT first = 0;
    UINT last = 0;

    bool takesWindow(HWND hwnd) const;
    bool takesNumber(UINT message) const {
        return (first == 0 && last == 0) || (message >= first && message <= last);
    }
};

class ThreadQueue : public std::enable_shared_from_this<ThreadQueue> {
public:
    static constexpr std::size_t PostLimit = 10000; // posted messages a queue holds, as on Windows

    // The calling thread's queue, made on first use; it goes when the thread ends.
    static std::shared_ptr<ThreadQueue> Current();
    // The calling thread's queue when it has one.
    static std::shared_ptr<ThreadQueue> CurrentIfAny();
    // The queue of a thread of this process, or null.
    static std::shared_ptr<ThreadQueue> OfThread(DWORD threadId);

    ThreadQueue(DWORD threadId);
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    DWORD threadId() const { return threadId_; }

    // From any thread. Post: false when the queue is full (ERROR_NOT_ENOUGH_QUOTA) or its thread ended.
    bool Post(const MSG& msg, DWORD* error);
    void PostQuit(int exitCode);
    // Hands a sent message to this thread; a queue whose thread ended completes it at once with failure.
    void Deliver(const std::shared_ptr<SentMessage>& message);
    void Wake();

    // On the owner thread. Serves every sent message waiting; true when there was one.
    bool ServeSentMessages();
    // The next posted message, the quit message or a due timer that the filter takes.
    bool Take(MSG* msg, const MessageFilter& filter, bool remove);
    // The same in two steps, so that keyboard input can come between them, as on Windows: posted
    // messages and the quit message first, due timers after the input.
    bool TakePosted(MSG* msg, const MessageFilter& filter, bool remove);
    bool TakeTimer(MSG* msg, const MessageFilter& filter, bool remove);

    // Keyboard input waiting for the thread (KeyInput.h): a key going down or up, in the order typed.
    struct KeyEvent {
        UINT virtualKey = 0;
        bool down = false;
    };
    // From any thread; false when the queue was closed.
    bool PushKey(const KeyEvent& key);
    // On the owner thread: the oldest key waiting, and taking it.
    bool FrontKey(KeyEvent* key) const;
    void PopKey();
    // A number that changes whenever something arrives or changes (posts, sent messages and their answers,
    // quit, timers). A waiting loop reads it before it looks at anything.
    std::uint64_t Generation() const;
    // Waits until the generation is no longer `seen`, a timer falls due, the time-out (ms, -1 none) passes
    // or extraFd is readable (answered as true). Frames from other processes that arrive meanwhile are
    // read and handed to their queues by the waiting thread itself (SharedInput.h).
    bool Wait(std::uint64_t seen, int timeoutMs, int extraFd = -1);
    // True when something arrived since the last Take (WaitMessage).
    bool HasNewInput();
    DWORD Status(bool clearNew);
    void DropMessagesOf(HWND hwnd);
    // The last time the thread looked at its queue; a thread that has not for 5 s counts as hung.
    bool IsHung() const;
    void Touch();

    // Timers of this thread's windows and of the thread itself.
    UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
    bool KillTimer(HWND hwnd, UINT_PTR id);
    void KillTimersOf(HWND hwnd);
    bool HasTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc) const;

    // Windows state of the thread (owner thread only).
    HWND active = nullptr;
    HWND focus = nullptr;
    int inSendDepth = 0; // sent messages from other threads being handled now
    DWORD lastMessageTime = 0;

    // Ends the queue: sent messages waiting are failed, further posts refused.
    void Close();

private:
    struct Timer {
        HWND hwnd;
        UINT_PTR id;
        UINT elapse;
        TIMERPROC proc;
        MessageTime due;
    };

    int TimeToNextTimerLocked() const;

    const DWORD threadId_;
    const int wakeFd_;
    mutable std::mutex mutex_;
    std::deque<MSG> posted_;
    std::deque<std::shared_ptr<SentMessage>> sent_;
    std::deque<KeyEvent> keys_;
    std::vector<Timer> timers_;
    UINT_PTR nextThreadTimer_ = 1;
    std::optional<int> quitCode_;
    bool newInput_ = false;
    DWORD newKinds_ = 0;
    bool closed_ = false;
    std::uint64_t generation_ = 0;
    bool sleeping_ = false;        // the owner is in poll: a change must write the eventfd
    bool skipSharedInput_ = false; // owner thread only
    MessageTime lastLook_;
};

// The calling thread's id, as GetWindowThreadProcessId answers it: GetCurrentThreadId.
DWORD CurrentThreadId();

} // namespace host
