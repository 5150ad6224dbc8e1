// The link of a channel to the simulated printer (outside/printer-sim) over its local stream.
#pragma once

#include "outside/twapi/ChannelLink.h"

#include "outside/printer-sim/SimProtocol.h"

#include <thread>

namespace twapi {

class SimLink : public ChannelLink {
public:
    SimLink(std::string device, std::uint32_t id, Deliver deliver);
    // Shuts the stream down and joins the reader.
    ~SimLink() override;
    int Attach(int timeoutMs) override;
    int Send(const std::string& bytes, int timeoutMs) override;

private:
    void ReadLoop();

    const std::string device_;
    const std::uint32_t id_;
    const Deliver deliver_;
    host::LocalStream stream_;
    std::thread reader_;
};

} // namespace twapi
