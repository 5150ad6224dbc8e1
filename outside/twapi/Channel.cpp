// An open channel: the received queue, the data notices and the link's writes.
#include "outside/twapi/Channel.h"

#include "outside/twapi/TwApi.h"

#include "host/window/MessageApi.h"

#include <cstring>

namespace twapi {

namespace {

// Data kept unread on a channel: a device that floods it loses its oldest pieces, not our memory.
constexpr std::size_t kMaxQueued = 256;
constexpr int kMaxSend = 64 * 1024;

} // namespace

Channel::Channel(int handle, DeviceAddress device, std::uint32_t id)
    : handle_(handle), device_(std::move(device)), id_(id) {}

Channel::~Channel() {
    link_.reset();
}

int Channel::Attach(int timeoutMs) {
    link_ = MakeChannelLink(device_, id_, [this](std::string data) { Deliver(std::move(data)); });
    if (link_ == nullptr)
        return TW_ERR_NO_CHANNEL;
    const int attached = link_->Attach(timeoutMs);
    if (attached != 0)
        link_.reset();
    return attached;
}

void Channel::Deliver(std::string data) {
    if (data.empty())
        return;
    host::HWND window;
    {
        std::lock_guard lock(mutex_);
        if (received_.size() >= kMaxQueued)
            received_.pop_front();
        received_.push_back(std::move(data));
        window = window_;
    }
    if (window != nullptr)
        host::PostMessageA(window, TW_DATA_NOTICE, static_cast<host::WPARAM>(handle_), 0);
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
    if (bytes == nullptr || length <= 0 || length >= kMaxSend || link_ == nullptr)
        return TW_ERR_FAILED;
    return link_->Send(std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length)),
                       timeoutMs);
}

} // namespace twapi
