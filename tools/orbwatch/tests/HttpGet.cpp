// Fetches pages over loopback for the watcher's tests.
#include "tools/orbwatch/tests/HttpGet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace orbtest {

namespace {

// Limit on each wait for more bytes, not on the whole answer: every read starts a new poll with
// the full time.
constexpr int kAnswerTimeoutMs = 10000;

int LoopbackSocket(int port, bool connectTo) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto* raw = reinterpret_cast<const sockaddr*>(&address);
    if (fd >= 0 && (connectTo ? connect(fd, raw, sizeof address) : bind(fd, raw, sizeof address)) == 0)
        return fd;
    // A socket that could not connect or bind is closed here, so a caller that gets -1 has nothing
    // to release. On success the caller must close it.
    if (fd >= 0)
        close(fd);
    return -1;
}

} // namespace

HttpAnswer HttpGet(int port, const std::string& path, const std::string& accept) {
    HttpAnswer answer;
    const int fd = LoopbackSocket(port, true);
    if (fd < 0)
        return answer;
    std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n";
    if (!accept.empty())
        request += "Accept: " + accept + "\r\n";
    request += "\r\n";
    std::string reply;
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would
    // end the test program. A short send skips reading, so the reply stays empty and the status 0.
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        // The request asks for no kept connection, so the server's close (read gives 0) marks the
        // end of the body. A timeout or error also ends the loop, and what has come so far is
        // still parsed.
        for (;;) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, kAnswerTimeoutMs) <= 0)
                break;
            char buffer[16384];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            reply.append(buffer, static_cast<std::size_t>(n));
        }
    }
    close(fd);
    const std::size_t end = reply.find("\r\n\r\n");
    if (reply.rfind("HTTP/", 0) != 0 || end == std::string::npos)
        return answer;
    // In "HTTP/1.0 200 OK" the first space is at 8, so atoi starts at 9 and stops after 200.
    answer.status = std::atoi(reply.c_str() + reply.find(' ') + 1);
    answer.headers = reply.substr(0, end);
    answer.body = reply.substr(end + 4);
    return answer;
}

int FreeLoopbackPort() {
    const int fd = LoopbackSocket(0, false);
    if (fd < 0)
        return 0;
    // The socket was bound to port 0, which lets the system choose; getsockname tells which port
    // it took. Closing it frees the number for the server to be started.
    sockaddr_in bound{};
    socklen_t size = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size);
    close(fd);
    return ntohs(bound.sin_port);
}

} // namespace orbtest
