// One open channel of the library: its connection to the device and what arrived on it.
#pragma once

#include "outside/printer-sim/SimProtocol.h"

#include "host/window/UserTypes.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace twapi {

class Channel {
public:
    Channel(int handle, std::string device, std::uint32_t id);
    // Ends the reader: the connection is shut down and the thread joined.
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    // Attaches to the device's channel: 0, or a library error code.
    int Attach(int timeoutMs);

    const std::string& device() const { return device_; }
    std::uint32_t id() const { return id_; }

    void SetNotifyWindow(host::HWND window);
    host::HWND NotifyWindow();
    // Size and bytes of the oldest unread data (the TWReceive protocol).
    int Receive(host::BYTE* buffer, int* size);
    void DiscardReceived();
    int Send(const host::BYTE* bytes, int length, int timeoutMs);

    // The exchange time limit, read from the settings when the channel opened.
    int timeoutMs = 2000;
    // A status block fetched by a size query, kept for the data call that follows it.
    std::string heldStatus;
    bool holdsStatus = false;

private:
    void ReadLoop();

    const int handle_;
    const std::string device_;
    const std::uint32_t id_;
    host::LocalStream stream_;
    std::mutex mutex_;
    std::deque<std::string> received_;
    host::HWND window_ = nullptr;
    std::thread reader_;
};

} // namespace twapi
