// UDP datagrams to and from one printer over POSIX sockets.
#include "outside/twapi/UdpPeer.h"

#include <cerrno>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace twapi {

UdpPeer::~UdpPeer() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool UdpPeer::Open(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return false;
    for (addrinfo* a = found; a != nullptr && fd_ < 0; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        // Connecting a UDP socket sends nothing, so success does not show that a printer is there.
        // It fixes the peer: send needs no address, and the kernel drops datagrams from other
        // senders.
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
            fd_ = fd;
        else
            ::close(fd);
    }
    ::freeaddrinfo(found);
    return fd_ >= 0;
}

bool UdpPeer::Send(const std::string& datagram) {
    return fd_ >= 0 && ::send(fd_, datagram.data(), datagram.size(), MSG_NOSIGNAL) ==
                           static_cast<ssize_t>(datagram.size());
}

int UdpPeer::Receive(std::string* datagram, int timeoutMs) {
    if (fd_ < 0)
        return -1;
    pollfd p{fd_, POLLIN, 0};
    int ready;
    // poll takes a negative timeout as "wait for ever", so it is turned into 0, a single look. A
    // signal starts the wait again.
    do
        ready = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready == 0)
        return 0;
    if (ready < 0)
        return -1;
    char buffer[65536];
    const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    // These two errors count as nothing received yet; others, such as ECONNREFUSED, mean failure.
    if (n < 0)
        return errno == EAGAIN || errno == EINTR ? 0 : -1;
    // An empty datagram is valid in UDP: n is 0, the text becomes empty and the result is still 1.
    datagram->assign(buffer, static_cast<std::size_t>(n));
    return 1;
}

} // namespace twapi
