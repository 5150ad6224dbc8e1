// The link of a channel to an IPP printer: control commands written on the channel are done with the IPP
// operation that does the same for the user (README: the command table); one that was done is answered
// on the channel as the monitor recognises a success, one the printer cannot do gets no answer.
#pragma once

#include "outside/twapi/ChannelLink.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace twapi {

class IppLink : public ChannelLink {
public:
    IppLink(DeviceAddress device, Deliver deliver);
    // Ends the worker after the command it is doing.
    ~IppLink() override;
    int Attach(int timeoutMs) override;
    // Queues the command for the worker, so that the writer does not wait for the printer.
    int Send(const std::string& bytes, int timeoutMs) override;

private:
    void Work();

    const DeviceAddress device_;
    const Deliver deliver_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::pair<std::string, int>> queue_;
    bool stop_ = false;
    std::thread worker_;
};

} // namespace twapi
