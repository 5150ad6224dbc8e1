// The link of a channel to an SNMP printer: what is written on the channel goes as it is, one UDP
// datagram, to the printer's SNMP port; every datagram the printer sends back is the channel's data.
#pragma once

#include "outside/twapi/ChannelLink.h"
#include "outside/twapi/UdpPeer.h"

#include <atomic>
#include <thread>

namespace twapi {

class SnmpLink : public ChannelLink {
public:
    SnmpLink(DeviceAddress device, Deliver deliver);
    // Stops the reader (it looks at the stop flag between short waits) and joins it.
    ~SnmpLink() override;
    int Attach(int timeoutMs) override;
    int Send(const std::string& bytes, int timeoutMs) override;

private:
    void ReadLoop();

    const DeviceAddress device_;
    const Deliver deliver_;
    UdpPeer peer_;
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

} // namespace twapi
