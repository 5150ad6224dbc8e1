// One open channel of the library: its link to the device and what arrived on it.
#pragma once

#include "outside/twapi/ChannelLink.h"
#include "outside/twapi/DeviceAddress.h"

#include "host/window/UserTypes.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

namespace twapi {

class Channel {
public:
    Channel(int handle, DeviceAddress device, std::uint32_t id);
    // Ends the link (its reader stops) before what it delivers to goes.
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Attaches to the device's channel: 0, or a library error code.
    int Attach(int timeoutMs);

    const DeviceAddress& device() const { return device_; }
    std::uint32_t id() const { return id_; }

    void SetNotifyWindow(host::HWND window);
    host::HWND NotifyWindow();
    // Size and bytes of the oldest unread data (the TWReceive protocol).
    int Receive(host::BYTE* buffer, int* size);
    void DiscardReceived();
    int Send(const host::BYTE* bytes, int length, int timeoutMs);
    // Queues data from the device and posts the data notice to the window set (from the link's reader).
    void Deliver(std::string data);

    // The exchange time limit, read from the settings when the channel opened.
    int timeoutMs = 2000;
    // A status block fetched by a size query, kept for the data call that follows it.
    std::string heldStatus;
    bool holdsStatus = false;

private:
    const int handle_;
    const DeviceAddress device_;
    const std::uint32_t id_;
    std::mutex mutex_;
    std::deque<std::string> received_;
    host::HWND window_ = nullptr;
    std::unique_ptr<ChannelLink> link_;
};

} // namespace twapi
