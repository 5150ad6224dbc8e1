// A message sent to a window of another thread (or process), waiting in the receiver's queue.
#pragma once

#include "host/window/UserTypes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace host {

class ThreadQueue;

struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // Runs on the receiving thread in place of the window procedure (ShowWindow and the like of a window
    // of another thread).
    std::function<LRESULT()> action;

    // Copies of the pointer data of a message from another process; lParam points into them.
    COPYDATASTRUCT copyData{};
    std::vector<char> block;
    std::vector<char> text;

    // Filled by the receiver.
    std::atomic<bool> done{false};
    LRESULT result = 0;
    DWORD error = 0;
    std::weak_ptr<ThreadQueue> sender;        // woken when done; empty for a sender in another process
    std::function<void(SentMessage&)> onDone; // answers a sender in another process

    // Stores the result, wakes the sender and answers it. Called once, on the receiving thread (or by a
    // queue that goes away with the message still in it).
    void Complete(LRESULT value, DWORD errorCode);
};

// Waits on the calling thread until a sent message is done, serving messages sent to this thread
// meanwhile (unless SMTO_BLOCK). False when the time-out (ms, INFINITE for none) passes first.
bool WaitUntilDone(SentMessage& message, UINT flags, DWORD timeout);

} // namespace host
