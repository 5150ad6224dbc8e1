// Local byte streams between an installation's processes: listening, connecting, reads bounded in time.
#include "host/ipc/LocalSocket.h"

#include "host/base/Root.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace host {

namespace {

using Clock = std::chrono::steady_clock;

// The path must fit with its final zero. A longer one is refused, since a shortened path would
// name a different socket.
bool MakeAddress(const std::string& path, sockaddr_un* address) {
    if (path.size() >= sizeof address->sun_path)
        return false;
    *address = {};
    address->sun_family = AF_UNIX;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The milliseconds left of a limit that started at `start`; -1 stays "no limit".
int Remaining(Clock::time_point start, int timeoutMs) {
    if (timeoutMs < 0)
        return -1;
    auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // Of 1000 ms with 300 spent, 700 are left. An overrun gives 0 and never a negative number,
    // which poll would take as "no limit".
    return spent >= timeoutMs ? 0 : timeoutMs - static_cast<int>(spent);
}

// 1 ready, 0 time passed, -1 error.
int WaitFor(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        int n = poll(&p, 1, timeoutMs);
        if (n < 0 && errno == EINTR)
            continue;
        // Ready also covers a hang-up or an error on the socket; the caller's next send or recv
        // finds out which.
        return n < 0 ? -1 : (n == 0 ? 0 : 1);
    }
}

} // namespace

std::string LocalSocketPath(const std::string& name) {
    return RootSubdirectory("run") + "/" + name + ".sock";
}

LocalStream::~LocalStream() {
    Close();
}

// Closes its own descriptor before taking the other's, and leaves -1 behind so that one object
// alone closes it. Without the self check, Close would throw away the very descriptor being moved.
LocalStream& LocalStream::operator=(LocalStream&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

LocalStream LocalStream::Connect(const std::string& name) {
    sockaddr_un address;
    if (!MakeAddress(LocalSocketPath(name), &address))
        return LocalStream();
    // Close-on-exec keeps started programs from holding a copy, which would hide this side's close
    // from the peer.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return LocalStream();
    // A Unix socket connects at once or fails at once (no listener, or its backlog is full).
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return LocalStream();
    }
    return LocalStream(fd);
}

// After false, part of the data may already have been sent, so the peer can be left with an
// incomplete message.
bool LocalStream::WriteAll(const void* data, std::size_t size, int timeoutMs) {
    if (fd_ < 0)
        return false;
    const auto start = Clock::now();
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < size) {
        // MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE, which would end
        // the process. MSG_DONTWAIT leaves all waiting to poll, where the limit applies.
        ssize_t n = send(fd_, bytes + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            int left = Remaining(start, timeoutMs);
            if (left == 0 || WaitFor(fd_, POLLOUT, left) <= 0)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

int LocalStream::ReadSome(void* data, std::size_t size, int timeoutMs) {
    if (fd_ < 0)
        return -1;
    const auto start = Clock::now();
    for (;;) {
        ssize_t n = recv(fd_, data, size, MSG_DONTWAIT);
        // Zero bytes is how recv reports that the peer closed its end.
        if (n >= 0)
            return static_cast<int>(n);
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return -1;
        int left = Remaining(start, timeoutMs);
        if (left == 0)
            return -2;
        int ready = WaitFor(fd_, POLLIN, left);
        if (ready < 0)
            return -1;
        if (ready == 0)
            return -2;
    }
}

int LocalStream::ReadExact(void* data, std::size_t size, int timeoutMs) {
    const auto start = Clock::now();
    char* bytes = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size) {
        // Each round gets just the rest of the whole limit, so a peer that trickles bytes cannot
        // stretch it. Bytes read before a failure are in the buffer, but their number is not
        // returned.
        int left = Remaining(start, timeoutMs);
        if (left == 0)
            return -2;
        int n = ReadSome(bytes + done, size - done, left);
        if (n <= 0)
            return n;
        done += static_cast<std::size_t>(n);
    }
    return 1;
}

void LocalStream::Shutdown() {
    // The descriptor stays open, so its number cannot be reused while another thread is still
    // reading from it.
    if (fd_ >= 0)
        shutdown(fd_, SHUT_RDWR);
}

void LocalStream::Close() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

LocalListener::~LocalListener() {
    // A listener that never succeeded has no file of its own and must not remove one that belongs
    // to another.
    if (fd_ < 0)
        return;
    close(fd_);
    unlink(path_.c_str());
}

// The trial connection is real: a live listener of that name will accept a stream that closes at
// once.
bool LocalListener::Listen(const std::string& name) {
    sockaddr_un address;
    const std::string path = LocalSocketPath(name);
    if (fd_ >= 0 || !MakeAddress(path, &address))
        return false;
    // A file that accepts connections belongs to a live listener; one that refuses them was left behind.
    if (LocalStream::Connect(name).valid())
        return false;
    // bind fails on an existing file even when nobody listens on it. If there is no file, unlink
    // fails and that does not matter.
    unlink(path.c_str());
    // Non-blocking, so that Accept returns at once when no connection is waiting.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 64) != 0) {
        close(fd);
        return false;
    }
    // Set only after bind and listen succeeded, because the destructor removes the file of any
    // listener with a descriptor.
    fd_ = fd;
    path_ = path;
    return true;
}

LocalStream LocalListener::Accept() {
    if (fd_ < 0)
        return LocalStream();
    // The new socket does not inherit the listener's non-blocking mode; the streams ask for that
    // on each call instead.
    int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    return fd < 0 ? LocalStream() : LocalStream(fd);
}

std::vector<std::size_t> WaitReadable(const std::vector<int>& fds, int timeoutMs) {
    std::vector<pollfd> polls;
    for (int fd : fds)
        polls.push_back(pollfd{fd, POLLIN, 0});
    std::vector<std::size_t> ready;
    int n;
    do
        n = poll(polls.data(), polls.size(), timeoutMs);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return ready;
    // Hang-ups and errors are reported by poll without being asked for, so any set bit counts as
    // ready. The indexes come out in the order of `fds`.
    for (std::size_t i = 0; i < polls.size(); ++i)
        if (polls[i].revents != 0)
            ready.push_back(i);
    return ready;
}

} // namespace host
