/*
 * Holds one connection to a device: a handshake, a reader thread that queues incoming data, and
 * sends written on the caller's own thread. Attach has to succeed before data can arrive, because
 * it starts the reader. Blocks go from ReadLoop into received_ and leave through Receive, oldest
 * first; mutex_ guards that queue and the notify window.
 */
#include "outside/twapi/Channel.h"

#include "outside/twapi/TwApi.h"

#include "host/window/MessageApi.h"

#include <cstring>

namespace twapi {

Channel::Channel(int handle, std::string device, std::uint32_t id)
    : handle_(handle), device_(std::move(device)), id_(id) {}

Channel::~Channel() {
    // The reader waits in ReadFrame without a time limit, so the shutdown must come before the
    // join.
    stream_.Shutdown();
    if (reader_.joinable())
        reader_.join();
}

int Channel::Attach(int timeoutMs) {
    stream_ = host::LocalStream::Connect(orbsim::StreamName(device_));
    if (!stream_.valid() ||
        !orbsim::WriteFrame(stream_, orbsim::FrameKind::Attach, orbsim::U32(id_), timeoutMs))
        return TW_ERR_UNREACHABLE;
    orbsim::FrameKind kind;
    std::string body;
    if (orbsim::ReadFrame(stream_, &kind, &body, timeoutMs) != 1 || kind != orbsim::FrameKind::Answer ||
        body.size() < 4)
        return TW_ERR_UNREACHABLE;
    // The answer's first four bytes are a result code; nonzero means the channel was refused.
    if (orbsim::ReadU32(body, 0) != 0)
        return TW_ERR_NO_CHANNEL;
    // Started only after the answer is read, so handshake and reader never compete for frames.
    reader_ = std::thread([this] { ReadLoop(); });
    return 0;
}

void Channel::ReadLoop() {
    for (;;) {
        orbsim::FrameKind kind;
        std::string body;
        // Blocks until data comes, or the channel is closed (Shutdown), or the device goes away.
        if (orbsim::ReadFrame(stream_, &kind, &body, -1) != 1)
            return;
        if (kind != orbsim::FrameKind::Data || body.empty())
            continue;
        host::HWND window;
        {
            // Queued before the notice is posted, so a window that reacts at once finds the data.
            std::lock_guard lock(mutex_);
            received_.push_back(std::move(body));
            window = window_;
        }
        if (window != nullptr)
            host::PostMessageA(window, TW_DATA_NOTICE, static_cast<host::WPARAM>(handle_), 0);
    }
}

void Channel::SetNotifyWindow(host::HWND window) {
    std::lock_guard lock(mutex_);
    window_ = window;
}

host::HWND Channel::NotifyWindow() {
    std::lock_guard lock(mutex_);
    return window_;
}

int Channel::Receive(host::BYTE* buffer, int* size) {
    std::lock_guard lock(mutex_);
    if (received_.empty()) {
        *size = 0;
        return 0;
    }
    const std::string& next = received_.front();
    const int needed = static_cast<int>(next.size());
    // A block is handed out whole or stays queued: with 10 bytes waiting and room for 4, *size
    // becomes 10.
    if (buffer == nullptr || *size < needed) {
        *size = needed;
        return TW_ERR_BUFFER;
    }
    std::memcpy(buffer, next.data(), next.size());
    *size = needed;
    received_.pop_front();
    return needed;
}

void Channel::DiscardReceived() {
    std::lock_guard lock(mutex_);
    received_.clear();
}

int Channel::Send(const host::BYTE* bytes, int length, int timeoutMs) {
    if (bytes == nullptr || length <= 0 || static_cast<std::uint32_t>(length) >= orbsim::kMaxFrame)
        return TW_ERR_FAILED;
    if (!orbsim::WriteFrame(
            stream_, orbsim::FrameKind::Send,
            std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)), timeoutMs))
        return TW_ERR_UNREACHABLE;
    return length;
}

} // namespace twapi
