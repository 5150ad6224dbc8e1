// One UDP socket connected to a printer's address: datagrams to it, and only its datagrams back.
#pragma once

#include <string>

namespace twapi {

class UdpPeer {
public:
    UdpPeer() = default;
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    // Resolves `host` (a name or an IPv4/IPv6 address) and connects to its first address that takes a
    // socket; false when the name does not resolve or no socket can be made.
    bool Open(const std::string& host, int port);
    bool valid() const { return fd_ >= 0; }
    bool Send(const std::string& datagram);
    // One datagram within timeoutMs: 1 received, 0 the time passed, -1 the socket failed (for example
    // an ICMP port-unreachable of a printer that is gone). A datagram longer than 64 KiB is cut.
    int Receive(std::string* datagram, int timeoutMs);

private:
    int fd_ = -1;
};

} // namespace twapi
