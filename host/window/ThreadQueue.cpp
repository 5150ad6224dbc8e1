// The message queue of one thread: posted and sent messages, quit, timers, waiting.
#include "host/window/ThreadQueue.h"

#include "host/base/LastError.h"
#include "host/base/SystemInfo.h"
#include "host/kernel/Thread.h"
#include "host/window/MessageDispatch.h"
#include "host/window/Messages.h"
#include "host/window/SharedInput.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>

namespace host {

namespace {

// Holds weak pointers, so being listed keeps no queue alive; the thread's QueueHolder owns it.
// This mutex guards only the map, not the queues.
struct QueueDirectory {
    std::mutex mutex;
    std::unordered_map<DWORD, std::weak_ptr<ThreadQueue>> queues;
};

QueueDirectory& Directory() {
    static QueueDirectory* directory = new QueueDirectory; // never destroyed: threads end after main
    return *directory;
}

// Owns the thread's queue; when the thread ends its windows go and waiting senders are released.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        if (!queue)
            return;
        // The windows go first, then Close answers what is still waiting. Until the entry is
        // erased another thread can still find the queue, but closed_ makes Post and Deliver
        // refuse.
        DropWindowsOfThread(queue->threadId());
        queue->Close();
        std::lock_guard guard(Directory().mutex);
        Directory().queues.erase(queue->threadId());
    }
};

thread_local QueueHolder holder;

constexpr auto HungAfter = std::chrono::seconds(5);

} // namespace

DWORD CurrentThreadId() {
    return GetCurrentThreadId();
}

bool MessageFilter::takesWindow(HWND hwnd) const {
    if (onlyThread)
        return hwnd == nullptr;
    return windows.empty() || windows.count(HwndValue(hwnd)) != 0;
}

std::shared_ptr<ThreadQueue> ThreadQueue::Current() {
    if (!holder.queue) {
        holder.queue = std::make_shared<ThreadQueue>(CurrentThreadId());
        std::lock_guard guard(Directory().mutex);
        Directory().queues[holder.queue->threadId()] = holder.queue;
    }
    return holder.queue;
}

std::shared_ptr<ThreadQueue> ThreadQueue::CurrentIfAny() {
    return holder.queue;
}

// The shared pointer returned keeps the queue object valid even if its thread ends while the
// caller uses it.
std::shared_ptr<ThreadQueue> ThreadQueue::OfThread(DWORD threadId) {
    std::lock_guard guard(Directory().mutex);
    auto it = Directory().queues.find(threadId);
    return it == Directory().queues.end() ? nullptr : it->second.lock();
}

ThreadQueue::ThreadQueue(DWORD threadId)
    : threadId_(threadId), wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      lastLook_(std::chrono::steady_clock::now()) {}

ThreadQueue::~ThreadQueue() {
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

// Takes mutex_ itself, so callers must have released it.
void ThreadQueue::Wake() {
    bool sleeping;
    {
        std::lock_guard guard(mutex_);
        // Wait compares the generation and sets sleeping_ under this same lock. So either Wait
        // sees the new number and does not sleep, or sleeping is true here and the write ends its
        // poll, even if the poll has not begun yet.
        ++generation_;
        sleeping = sleeping_;
    }
    // A thread that is not waiting sees the new generation before it waits: no system call needed.
    if (sleeping) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = write(wakeFd_, &one, sizeof one);
    }
}

std::uint64_t ThreadQueue::Generation() const {
    std::lock_guard guard(mutex_);
    return generation_;
}

bool ThreadQueue::Post(const MSG& msg, DWORD* error) {
    {
        std::lock_guard guard(mutex_);
        if (closed_) {
            *error = ERROR_INVALID_THREAD_ID;
            return false;
        }
        if (posted_.size() >= PostLimit) {
            *error = ERROR_NOT_ENOUGH_QUOTA;
            return false;
        }
        posted_.push_back(msg);
        newInput_ = true;
        newKinds_ |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    }
    Wake();
    return true;
}

void ThreadQueue::PostQuit(int exitCode) {
    {
        std::lock_guard guard(mutex_);
        // One code is kept outside posted_, so PostLimit does not apply and a second call before
        // it is taken replaces the first.
        quitCode_ = exitCode;
        newInput_ = true;
        newKinds_ |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    }
    Wake();
}

void ThreadQueue::Deliver(const std::shared_ptr<SentMessage>& message) {
    bool accepted = false;
    {
        std::lock_guard guard(mutex_);
        if (!closed_) {
            sent_.push_back(message);
            newInput_ = true;
            newKinds_ |= QS_SENDMESSAGE;
            accepted = true;
        }
    }
    if (!accepted) {
        // Nobody will serve a closed queue, so the message is completed here; otherwise its sender
        // would go on waiting.
        message->Complete(0, ERROR_INVALID_WINDOW_HANDLE);
        return;
    }
    Wake();
}

bool ThreadQueue::ServeSentMessages() {
    bool served = false;
    for (;;) {
        std::shared_ptr<SentMessage> next;
        {
            std::lock_guard guard(mutex_);
            lastLook_ = std::chrono::steady_clock::now();
            if (sent_.empty())
                return served;
            // The message leaves the queue before it runs, so a nested call cannot run it twice.
            // It runs without the lock, because the procedure may post or send and so need mutex_
            // again.
            next = std::move(sent_.front());
            sent_.pop_front();
        }
        RunSentMessage(*next);
        served = true;
    }
}

// The caller holds mutex_. Answers -1 without timers, 0 when one is due, otherwise milliseconds
// rounded up, so that a poll does not end just before the timer is due.
int ThreadQueue::TimeToNextTimerLocked() const {
    if (timers_.empty())
        return -1;
    auto now = std::chrono::steady_clock::now();
    auto soonest = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
                       return a.due < b.due;
                   })->due;
    if (soonest <= now)
        return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(soonest - now).count());
}

bool ThreadQueue::Take(MSG* msg, const MessageFilter& filter, bool remove) {
    return TakePosted(msg, filter, remove) || TakeTimer(msg, filter, remove);
}

bool ThreadQueue::PushKey(const KeyEvent& key) {
    {
        std::lock_guard guard(mutex_);
        if (closed_)
            return false;
        keys_.push_back(key);
        newInput_ = true;
        newKinds_ |= QS_KEY;
    }
    Wake();
    return true;
}

bool ThreadQueue::FrontKey(KeyEvent* key) const {
    std::lock_guard guard(mutex_);
    if (keys_.empty())
        return false;
    *key = keys_.front();
    return true;
}

void ThreadQueue::PopKey() {
    std::lock_guard guard(mutex_);
    if (!keys_.empty())
        keys_.pop_front();
}

bool ThreadQueue::TakePosted(MSG* msg, const MessageFilter& filter, bool remove) {
    std::lock_guard guard(mutex_);
    auto now = std::chrono::steady_clock::now();
    lastLook_ = now;
    newInput_ = false;
    newKinds_ = 0;
    for (auto it = posted_.begin(); it != posted_.end(); ++it) {
        if (!filter.takesWindow(it->hwnd) || !filter.takesNumber(it->message))
            continue;
        *msg = *it;
        if (remove)
            posted_.erase(it);
        return true;
    }
    // WM_QUIT comes after the posted messages, whatever the filter asks for.
    if (quitCode_) {
        *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(*quitCode_), 0, GetTickCount(), {0, 0}};
        if (remove)
            quitCode_.reset();
        return true;
    }
    return false;
}

bool ThreadQueue::TakeTimer(MSG* msg, const MessageFilter& filter, bool remove) {
    std::lock_guard guard(mutex_);
    auto now = std::chrono::steady_clock::now();
    // The place of WM_PAINT: windows with an invalid region come here once drawing exists.
    if (!filter.takesNumber(WM_TIMER))
        return false;
    for (auto& timer : timers_) {
        if (timer.due > now || !filter.takesWindow(timer.hwnd))
            continue;
        *msg =
            MSG{timer.hwnd, WM_TIMER, timer.id, reinterpret_cast<LPARAM>(timer.proc), GetTickCount(), {0, 0}};
        // Periods that passed unseen give one message; the next is one period after this one.
        if (remove)
            timer.due = now + std::chrono::milliseconds(timer.elapse);
        return true;
    }
    return false;
}

bool ThreadQueue::Wait(std::uint64_t seen, int timeoutMs, int extraFd) {
    int timerMs;
    bool changed;
    {
        std::lock_guard guard(mutex_);
        changed = generation_ != seen;
        timerMs = TimeToNextTimerLocked();
        sleeping_ = !changed;
    }
    // Something changed since the caller looked: no sleep, but extraFd is still asked, so that a stream
    // of posts cannot keep an answer on it from being read.
    if (changed && extraFd < 0)
        return false;
    int limit = changed ? 0 : timeoutMs;
    if (!changed && timerMs >= 0 && (limit < 0 || timerMs < limit))
        limit = timerMs;
    // The desktop's connections too, unless another thread was reading them the last time: then this
    // thread sleeps until that reader hands it something, instead of polling a readable descriptor.
    auto input = skipSharedInput_ ? nullptr : CurrentSharedInput();
    skipSharedInput_ = false;
    pollfd fds[3] = {{wakeFd_, POLLIN, 0}, {extraFd, POLLIN, 0}, {input ? input->fd() : -1, POLLIN, 0}};
    if (input)
        input->BeginWait();
    int ready = poll(fds, 3, limit);
    if (!changed) {
        std::lock_guard guard(mutex_);
        sleeping_ = false;
    }
    if (ready > 0 && (fds[0].revents & POLLIN) != 0) {
        std::uint64_t count;
        [[maybe_unused]] auto got = read(wakeFd_, &count, sizeof count);
    }
    // What is read here for this thread arrives in its queue and changes the generation.
    if (input) {
        if (ready > 0 && fds[2].revents != 0 && !input->TryPump())
            skipSharedInput_ = true;
        input->EndWait(); // after the pump: the listener, woken too, sees that this thread reads
    }
    return ready > 0 && extraFd >= 0 && fds[1].revents != 0;
}

bool ThreadQueue::HasNewInput() {
    std::lock_guard guard(mutex_);
    // A sent message counts until it is served, a posted one only until Take has looked.
    if (newInput_ || !sent_.empty())
        return true;
    return TimeToNextTimerLocked() == 0;
}

DWORD ThreadQueue::Status(bool clearNew) {
    std::lock_guard guard(mutex_);
    DWORD all = 0;
    if (!posted_.empty() || quitCode_)
        all |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    if (!sent_.empty())
        all |= QS_SENDMESSAGE;
    if (!keys_.empty())
        all |= QS_KEY;
    if (TimeToNextTimerLocked() == 0)
        all |= QS_TIMER;
    DWORD fresh = newKinds_ & all;
    if (TimeToNextTimerLocked() == 0)
        fresh |= QS_TIMER;
    if (clearNew)
        newKinds_ = 0;
    return (fresh << 16) | all;
}

void ThreadQueue::DropMessagesOf(HWND hwnd) {
    std::lock_guard guard(mutex_);
    // Only posted messages go; sent ones stay, since their senders are waiting for an answer.
    std::erase_if(posted_, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
}

bool ThreadQueue::IsHung() const {
    std::lock_guard guard(mutex_);
    // A thread idle in Wait also has an old lastLook_, so it counts as hung only if a sent message
    // is waiting.
    return sent_.size() > 0 && std::chrono::steady_clock::now() - lastLook_ > HungAfter;
}

void ThreadQueue::Touch() {
    std::lock_guard guard(mutex_);
    lastLook_ = std::chrono::steady_clock::now();
}

UINT_PTR ThreadQueue::SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    elapse = std::clamp(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(elapse);
    {
        std::lock_guard guard(mutex_);
        if (hwnd == nullptr) {
            auto same = std::find_if(timers_.begin(), timers_.end(),
                                     [id](const Timer& t) { return t.hwnd == nullptr && t.id == id; });
            // A thread timer's id counts only if it names an existing one. Asking for 7 when there
            // is no thread timer 7 makes a timer with the next free number, and the caller needs
            // the returned id for KillTimer.
            if (id == 0 || same == timers_.end()) {
                id = nextThreadTimer_++;
                timers_.push_back({nullptr, id, elapse, proc, due});
            } else {
                *same = {nullptr, id, elapse, proc, due};
            }
        } else {
            std::erase_if(timers_, [hwnd, id](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
            timers_.push_back({hwnd, id, elapse, proc, due});
        }
    }
    Wake(); // a waiting GetMessage recomputes its time-out
    return hwnd == nullptr ? id : (id != 0 ? id : 1);
}

// No wake is needed: a sleeper that still reckons with this timer just wakes early and looks
// again. Take makes WM_TIMER on demand, so none is left queued.
bool ThreadQueue::KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard guard(mutex_);
    return std::erase_if(timers_, [hwnd, id](const Timer& t) { return t.hwnd == hwnd && t.id == id; }) > 0;
}

void ThreadQueue::KillTimersOf(HWND hwnd) {
    std::lock_guard guard(mutex_);
    std::erase_if(timers_, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

bool ThreadQueue::HasTimer(HWND hwnd, UINT_PTR id, TIMERPROC proc) const {
    std::lock_guard guard(mutex_);
    // The procedure is compared too, so a WM_TIMER whose timer was since replaced with another
    // procedure no longer matches.
    return std::any_of(timers_.begin(), timers_.end(),
                       [&](const Timer& t) { return t.hwnd == hwnd && t.id == id && t.proc == proc; });
}

void ThreadQueue::Close() {
    std::deque<std::shared_ptr<SentMessage>> waiting;
    {
        std::lock_guard guard(mutex_);
        closed_ = true;
        waiting.swap(sent_);
        posted_.clear();
        keys_.clear();
        timers_.clear();
    }
    for (auto& message : waiting)
        message->Complete(0, ERROR_INVALID_WINDOW_HANDLE);
}

void SentMessage::Complete(LRESULT value, DWORD errorCode) {
    result = value;
    error = errorCode;
    if (onDone)
        onDone(*this);
    auto waiting = sender.lock();
    // Result and error are written before this release store, so a sender that reads done with
    // acquire sees both. The wake follows it, so the woken sender finds done set.
    done.store(true, std::memory_order_release);
    if (waiting)
        waiting->Wake();
}

} // namespace host
