// Input of this process that any thread waiting on its queue may read: the desktop's connections.
//
// A frame from another process is then read by whichever thread is awake first, most often the window's
// own thread (which the frame woke), and a message sent to it is served without first waking a reader
// thread that would then wake the window's thread.
#pragma once

#include <atomic>
#include <memory>

namespace host {

class SharedInput {
public:
    virtual ~SharedInput() = default;
    // A descriptor that is readable while there is input to read.
    virtual int fd() const = 0;
    // Reads and hands on what is there without blocking; false when another thread is reading it now.
    virtual bool TryPump() = 0;

    // The threads polling fd() now: while there are some, the listener leaves the reading to them.
    void BeginWait() { waiters_.fetch_add(1, std::memory_order_relaxed); }
    void EndWait() { waiters_.fetch_sub(1, std::memory_order_relaxed); }
    int Waiters() const { return waiters_.load(std::memory_order_relaxed); }

private:
    std::atomic<int> waiters_{0};
};

// The process's shared input (null: none); a waiting thread keeps what it took alive while it uses it.
std::shared_ptr<SharedInput> CurrentSharedInput();
void PublishSharedInput(const std::shared_ptr<SharedInput>& input);
// Takes it back, unless another has been published since.
void WithdrawSharedInput(const SharedInput* input);

} // namespace host
