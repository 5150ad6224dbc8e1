// How an open channel reaches its device: the simulated printer's stream, or datagrams to an SNMP
// printer. A link hands what the device sends to the channel's Deliver.
#pragma once

#include "outside/twapi/DeviceAddress.h"

#include <functional>
#include <memory>
#include <string>

namespace twapi {

class ChannelLink {
public:
    using Deliver = std::function<void(std::string)>;
    virtual ~ChannelLink() = default;
    // Attaches to the device's channel: 0, or a library error code.
    virtual int Attach(int timeoutMs) = 0;
    // Writes the bytes for the device: their count, or a library error code.
    virtual int Send(const std::string& bytes, int timeoutMs) = 0;
};

// The link of channel `id` to `device`; the link's reader calls `deliver` with each piece of data
// until the link is destroyed.
std::unique_ptr<ChannelLink> MakeChannelLink(const DeviceAddress& device, std::uint32_t id,
                                             ChannelLink::Deliver deliver);

} // namespace twapi
