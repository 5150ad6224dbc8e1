// The link of a channel to an SNMP printer. On the network command channel what is written goes as it
// is, one UDP datagram, to the printer's SNMP port, and every datagram the printer sends back is the
// channel's data. On the status channel a local command block goes as the printer's command request
// (under the configured command community), and the printer's successful answer to it comes back as the
// local answer block; other bytes are not sent.
#pragma once

#include "outside/twapi/ChannelLink.h"
#include "outside/twapi/UdpPeer.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>

namespace twapi {

class SnmpLink : public ChannelLink {
public:
    SnmpLink(DeviceAddress device, std::uint32_t id, Deliver deliver);
    // Stops the reader (it looks at the stop flag between short waits) and joins it.
    ~SnmpLink() override;
    int Attach(int timeoutMs) override;
    int Send(const std::string& bytes, int timeoutMs) override;

private:
    void ReadLoop();

    const DeviceAddress device_;
    const std::uint32_t id_;
    const Deliver deliver_;
    // Local commands sent as requests and not answered yet: request id -> the local block.
    std::mutex mutex_;
    std::map<std::int32_t, std::string> pending_;
    std::int32_t nextId_ = 1;
    UdpPeer peer_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

} // namespace twapi
