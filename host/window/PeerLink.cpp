// One thread's connection to another process's desktop socket: requests and their answers.
#include "host/window/PeerLink.h"

#include "host/window/ThreadQueue.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace host {

using namespace desktop;

namespace {

// A peer that has started a frame finishes it quickly; one that stalls in the middle is dropped.
constexpr int FrameStallMs = 5000;
constexpr std::size_t ReadChunk = 4096;

} // namespace

PeerLink::PeerLink(const std::string& socketPath) : path_(socketPath) {
    Connect();
}

void PeerLink::Connect() {
    sockaddr_un address{};
    if (path_.size() >= sizeof address.sun_path)
        return;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return;
    }
    fd_ = fd;
}

PeerLink::~PeerLink() {
    Close();
}

void PeerLink::Close() {
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    input_.clear();
}

bool PeerLink::WriteAll(const std::string& frame) {
    std::size_t done = 0;
    bool connectedAgain = false;
    while (done < frame.size()) {
        ssize_t n = send(fd_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        // The other end was closed before this request: its process ended, and the slot's socket may
        // belong to a new process by now. Nothing of the request went out and nothing on this link waits
        // for an answer, so it goes to whoever listens there now (or fails when nobody does).
        if (n < 0 && (errno == EPIPE || errno == ECONNRESET) && done == 0 && pending_.empty() &&
            !connectedAgain) {
            Close();
            Connect();
            connectedAgain = true;
            if (fd_ >= 0)
                continue;
            return false;
        }
        if (n <= 0) {
            Close();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool PeerLink::FrameBuffered() const {
    Header header;
    return input_.size() >= HeaderSize &&
           (!ParseHeader(input_.data(), header) || input_.size() - HeaderSize >= header.size);
}

bool PeerLink::ReadFrame(Header* header, std::string* payload) {
    // One read takes what has come, often a whole frame (or more: the rest waits in input_ for the next).
    for (;;) {
        std::size_t want = HeaderSize;
        if (input_.size() >= HeaderSize) {
            if (!ParseHeader(input_.data(), *header))
                return false;
            want += header->size;
            if (input_.size() >= want) {
                payload->assign(input_, HeaderSize, header->size);
                input_.erase(0, want);
                return true;
            }
        }
        std::size_t have = input_.size();
        std::size_t room = std::max<std::size_t>(want - have, ReadChunk);
        input_.resize(have + room);
        ssize_t n = recv(fd_, input_.data() + have, room, MSG_DONTWAIT);
        input_.resize(have + static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
        if (n > 0)
            continue;
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN)
            return false;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, FrameStallMs) <= 0)
            return false;
    }
}

bool PeerLink::Tell(FrameKind kind, const std::string& payload) {
    if (fd_ < 0)
        return false;
    return WriteAll(Frame(kind, nextSequence_++, payload));
}

bool PeerLink::Ask(FrameKind kind, const std::string& payload, FrameKind answerKind, bool serve,
                   int timeoutMs, std::string* answer, bool* timedOut) {
    *timedOut = false;
    if (fd_ < 0)
        return false;
    std::uint32_t sequence = nextSequence_++;
    if (!WriteAll(Frame(kind, sequence, payload)))
        return false;
    pending_[sequence] = true;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    auto self = ThreadQueue::Current();
    for (;;) {
        auto seen = self->Generation();
        if (auto it = early_.find(sequence); it != early_.end()) {
            bool fits = it->second.first == answerKind;
            *answer = std::move(it->second.second);
            early_.erase(it);
            pending_.erase(sequence);
            return fits;
        }
        if (fd_ < 0)
            return false;
        if (serve)
            self->ServeSentMessages();
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                pending_.erase(sequence); // its answer, should it come, is dropped
                *timedOut = true;
                return false;
            }
            wait = static_cast<int>(left.count());
        }
        bool readable = FrameBuffered(); // came with the frame read before: the socket may be quiet
        if (!readable && serve) {
            readable = self->Wait(seen, wait, fd_);
        } else if (!readable) {
            pollfd p{fd_, POLLIN, 0};
            readable = poll(&p, 1, wait) > 0;
        }
        if (!readable)
            continue;
        Header header;
        std::string body;
        if (!ReadFrame(&header, &body)) {
            Close();
            pending_.clear();
            return false;
        }
        if (header.sequence == sequence) {
            pending_.erase(sequence);
            *answer = std::move(body);
            return header.kind == answerKind;
        }
        if (pending_.count(header.sequence) != 0)
            early_[header.sequence] = {header.kind, std::move(body)};
    }
}

} // namespace host
