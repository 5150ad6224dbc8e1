// The desktop listener: reads other processes' frames, hands each to its handler, drops misbehaving peers.
#include "host/window/DesktopServer.h"

#include "host/base/Root.h"
#include "host/base/SystemInfo.h"
#include "host/window/Desktop.h"
#include "host/window/DesktopProtocol.h"
#include "host/window/Messages.h"
#include "host/window/SharedInput.h"
#include "host/window/ThreadQueue.h"
#include "host/window/WindowInternals.h"
#include "host/window/WindowTable.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <vector>

namespace host {

using namespace desktop;

// One accepted peer. The listener or a waiting thread reads it (Inbox); answers are written by whichever
// thread finished the request.
class DesktopServer::Connection : public std::enable_shared_from_this<Connection> {
public:
    explicit Connection(int fd) : fd_(fd) {}
    // Runs when the last owner lets go. The reply callbacks hold a shared pointer, so a connection
    // dropped by the listener keeps its descriptor open until they are gone, and a late answer
    // cannot land on a new peer that was given the same number.
    ~Connection() { close(fd_); }

    int fd() const { return fd_; }
    // Bytes received but not yet consumed. It starts at a frame boundary between calls of Serve,
    // and may hold part of a frame or the frame a full queue left behind.
    std::string input;
    // Set while Run walks the connections and acted on after the walk, because erasing at once
    // would shift the indexes that pair connections with poll entries.
    bool dropped = false;
    // A posted message found its queue full: the peer is not read until the queue has room, so the
    // sender waits on its socket instead of losing messages.
    bool stalled = false;

    // Writes a whole frame; a peer that does not read within 5 s is cut off.
    void Write(const std::string& frame) {
        // Several threads may answer on the same connection; the lock is held for the whole frame
        // so that the pieces of two frames do not mix.
        std::lock_guard guard(writeMutex_);
        std::size_t done = 0;
        while (done < frame.size()) {
            // MSG_NOSIGNAL turns a write to a closed peer into an error return; without it SIGPIPE
            // would by default end the process.
            ssize_t n = send(fd_, frame.data() + done, frame.size() - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno == EAGAIN) {
                // The socket is non-blocking, so a full send buffer shows up as EAGAIN. The 5 s
                // count anew for each wait: a peer that keeps taking a little at a time is not cut
                // off.
                pollfd p{fd_, POLLOUT, 0};
                if (poll(&p, 1, 5000) > 0)
                    continue;
            }
            // Shut down but not closed, since the listener may be polling this descriptor at the
            // same moment. Its next read then sees the end of the stream and drops the connection.
            shutdown(fd_, SHUT_RDWR);
            return;
        }
    }

    void Answer(std::uint32_t sequence, const Reply& reply) {
        std::string payload;
        Encode(reply, payload);
        Write(Frame(FrameKind::Reply, sequence, payload));
    }

private:
    int fd_;
    std::mutex writeMutex_;
};

namespace {

using Connection = DesktopServer::Connection;

std::shared_ptr<Window> LocalWindow(std::uint32_t hwnd) {
    return WindowTable::Instance().Find(HwndFromValue(hwnd));
}

// What a handler did with a frame.
enum class Handled {
    Done,
    Misbehaved, // the payload does not decode: the peer is disconnected
    Refused,    // a frame only a listener sends: the peer is disconnected
    QueueFull,  // the frame stays; the connection waits until the queue has room
};

using Handler = Handled (*)(const std::shared_ptr<Connection>&, std::uint32_t sequence,
                            const std::string& payload);

Handled HandlePostMessage(const std::shared_ptr<Connection>&, std::uint32_t, const std::string& payload) {
    PostRequest request;
    if (!Decode(payload, request))
        return Handled::Misbehaved;
    if (CarriesPointer(request.message) || request.message == WM_TIMER)
        return Handled::Done; // dropped: its parameters would be taken for pointers here
    auto window = LocalWindow(request.hwnd);
    if (!window)
        return Handled::Done; // the window went meanwhile; posted messages to it are lost, as on Windows
    DWORD error = 0;
    if (!window->queue->Post(MSG{window->handle,
                                 request.message,
                                 static_cast<WPARAM>(request.wParam),
                                 static_cast<LPARAM>(request.lParam),
                                 GetTickCount(),
                                 {0, 0}},
                             &error) &&
        error == ERROR_NOT_ENOUGH_QUOTA)
        return Handled::QueueFull;
    return Handled::Done;
}

// Checks that the way the data was packed agrees with the message number. A message that carries a
// pointer must come with its matching marshal kind, as the raw parameter would be an address of
// the sender's process.
bool MarshalFits(const SendRequest& request) {
    switch (request.marshal) {
    case Marshal::CopyData:
        return request.message == WM_COPYDATA;
    case Marshal::SetText:
        return request.message == WM_SETTEXT;
    case Marshal::GetText:
        return request.message == WM_GETTEXT && request.data.empty();
    case Marshal::None:
        return !CarriesPointer(request.message) && request.data.empty();
    }
    return false;
}

Handled HandleSendMessage(const std::shared_ptr<Connection>& connection, std::uint32_t sequence,
                          const std::string& payload) {
    SendRequest request;
    if (!Decode(payload, request))
        return Handled::Misbehaved;
    if (!MarshalFits(request)) {
        connection->Answer(sequence, {0, static_cast<std::uint32_t>(ERROR_MESSAGE_SYNC_ONLY), {}});
        return Handled::Done;
    }
    auto window = LocalWindow(request.hwnd);
    if (!window) {
        connection->Answer(sequence, {0, static_cast<std::uint32_t>(ERROR_INVALID_WINDOW_HANDLE), {}});
        return Handled::Done;
    }
    if ((request.flags & SMTO_ABORTIFHUNG) != 0 && window->queue->IsHung()) {
        connection->Answer(sequence, {0, static_cast<std::uint32_t>(ERROR_TIMEOUT), {}});
        return Handled::Done;
    }
    auto message = std::make_shared<SentMessage>();
    message->hwnd = window->handle;
    message->message = request.message;
    message->wParam = static_cast<WPARAM>(request.wParam);
    message->lParam = static_cast<LPARAM>(request.lParam);
    switch (request.marshal) {
    case Marshal::CopyData:
        message->block.assign(request.data.begin(), request.data.end());
        message->copyData = {static_cast<ULONG_PTR>(request.dataId),
                             static_cast<DWORD>(message->block.size()),
                             message->block.empty() ? nullptr : message->block.data()};
        message->lParam = reinterpret_cast<LPARAM>(&message->copyData);
        break;
    case Marshal::SetText:
        message->text.assign(request.data.begin(), request.data.end());
        message->text.push_back('\0');
        message->lParam = reinterpret_cast<LPARAM>(message->text.data());
        break;
    case Marshal::GetText: {
        // The receiver writes into room of the size the sender has, within the frame limit.
        auto room = static_cast<std::size_t>(std::min<std::uint64_t>(request.wParam, MaxPayload));
        message->wParam = room;
        message->text.assign(std::max<std::size_t>(room, 1), '\0');
        message->lParam = reinterpret_cast<LPARAM>(message->text.data());
        break;
    }
    case Marshal::None:
        break;
    }
    Marshal marshal = request.marshal;
    message->onDone = [connection, sequence, marshal](SentMessage& done) {
        Reply reply{done.result, done.error, {}};
        if (marshal == Marshal::GetText && done.error == 0 && !done.text.empty()) {
            std::size_t length = strnlen(done.text.data(), done.text.size());
            reply.data.assign(done.text.data(), length);
        }
        connection->Answer(sequence, reply);
    };
    window->queue->Deliver(message);
    return Handled::Done;
}

Handled HandleOperate(const std::shared_ptr<Connection>& connection, std::uint32_t sequence,
                      const std::string& payload) {
    OperateRequest request;
    if (!Decode(payload, request))
        return Handled::Misbehaved;
    auto window = LocalWindow(request.hwnd);
    if (!window) {
        connection->Answer(sequence, {0, static_cast<std::uint32_t>(ERROR_INVALID_WINDOW_HANDLE), {}});
        return Handled::Done;
    }
    HWND hwnd = window->handle;
    auto operation = static_cast<WindowOperation>(request.operation);
    OperationArguments arguments{request.a, request.b, request.c, request.d, request.e, request.f};
    auto message = std::make_shared<SentMessage>();
    message->hwnd = hwnd;
    // With an action set, RunSentMessage runs it in place of the window procedure, so the
    // operation happens on the thread that owns the window. Everything is captured by value
    // because this call returns first.
    message->action = [hwnd, operation, arguments] { return PerformOperation(hwnd, operation, arguments); };
    message->onDone = [connection, sequence](SentMessage& done) {
        connection->Answer(sequence, {done.result, done.error, {}});
    };
    window->queue->Deliver(message);
    return Handled::Done;
}

void AnswerList(const std::shared_ptr<Connection>& connection, std::uint32_t sequence,
                const WindowList& list) {
    std::string payload;
    Encode(list, payload);
    connection->Write(Frame(FrameKind::WindowList, sequence, payload));
}

Handled HandleDescribeWindow(const std::shared_ptr<Connection>& connection, std::uint32_t sequence,
                             const std::string& payload) {
    DescribeRequest request;
    if (!Decode(payload, request))
        return Handled::Misbehaved;
    WindowList list;
    WindowSummary summary;
    if (DescribeLocalWindow(HwndFromValue(request.hwnd), &summary))
        list.windows.push_back(summary);
    AnswerList(connection, sequence, list);
    return Handled::Done;
}

Handled HandleListWindows(const std::shared_ptr<Connection>& connection, std::uint32_t sequence,
                          const std::string& payload) {
    ListRequest request;
    if (!Decode(payload, request))
        return Handled::Misbehaved;
    AnswerList(connection, sequence, {LocalTopLevelWindows()});
    return Handled::Done;
}

// Answers are never sent to a listener.
Handled HandleReply(const std::shared_ptr<Connection>&, std::uint32_t, const std::string&) {
    return Handled::Refused;
}
Handled HandleWindowList(const std::shared_ptr<Connection>&, std::uint32_t, const std::string&) {
    return Handled::Refused;
}

// One handler per kind of the message table, named after it: a kind added to the table without its
// handler does not build.
struct HandlerEntry {
    FrameKind kind;
    const char* name;
    Handler handler;
};

constexpr HandlerEntry Handlers[] = {
#define ORB_DESKTOP_HANDLER(name, number, answer, what) {FrameKind::name, #name, Handle##name},
    ORB_DESKTOP_FRAMES(ORB_DESKTOP_HANDLER)
#undef ORB_DESKTOP_HANDLER
};

const HandlerEntry* HandlerOf(FrameKind kind) {
    for (const auto& entry : Handlers)
        if (entry.kind == kind)
            return &entry;
    return nullptr;
}

// Notes why a peer is disconnected, one line in run/desktop/dropped-peers.log of the root (with the
// process ids of both sides), so that a developer can see which program misbehaved and how.
void LogDrop(int fd, const std::string& reason) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        peer.pid = 0;
    char stamp[32] = "";
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (gmtime_r(&now, &utc) != nullptr)
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::string line = std::string(stamp) + " process " + std::to_string(getpid()) + " dropped peer " +
                       std::to_string(peer.pid) + ": " + reason + "\n";
    std::string path = RootSubdirectory("run") + "/desktop/dropped-peers.log";
    int log = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (log < 0)
        return;
    [[maybe_unused]] auto written = write(log, line.data(), line.size()); // one write: lines never mix
    close(log);
}

// Reads what the peer sent (unless it is stalled) and handles every complete frame; false when the peer
// is to be dropped, with the reason in *reason (empty when the peer hung up or the socket failed).
bool Serve(const std::shared_ptr<Connection>& connection, std::string* reason) {
    char buffer[65536];
    while (!connection->stalled) {
        ssize_t n = recv(connection->fd(), buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0)
            return false;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN)
                break;
            return false;
        }
        connection->input.append(buffer, static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < sizeof buffer)
            break;
    }
    auto& input = connection->input;
    connection->stalled = false;
    std::size_t at = 0;
    while (input.size() - at >= HeaderSize) {
        Header header;
        if (!ParseHeader(input.data() + at, header)) {
            *reason = "a frame header that does not parse (unknown kind, size over the limit, reserved bits)";
            return false;
        }
        if (input.size() - at - HeaderSize < header.size)
            break;
        const HandlerEntry* entry = HandlerOf(header.kind);
        if (entry == nullptr) {
            *reason = "a frame of an unknown kind";
            return false;
        }
        std::string payload = input.substr(at + HeaderSize, header.size);
        Handled handled = entry->handler(connection, header.sequence, payload);
        if (handled == Handled::Misbehaved) {
            *reason = std::string(entry->name) + ": the payload does not decode";
            return false;
        }
        if (handled == Handled::Refused) {
            *reason = std::string(entry->name) + ": an answer sent to a listener";
            return false;
        }
        if (handled == Handled::QueueFull) {
            connection->stalled = true;
            break;
        }
        at += HeaderSize + header.size;
    }
    input.erase(0, at);
    return true;
}

// Compares the uid the kernel recorded for the peer with the effective uid of this process. A
// failed query counts as a different user.
bool SameUser(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 && credentials.uid == geteuid();
}

} // namespace

// The accepted peers, read one pump at a time by the listener or by any thread waiting on its queue.
// Level-triggered: what one pump leaves keeps the descriptor readable for the next. A stalled peer is
// out of the set until its queue has room, so that its hang-up does not keep the set readable.
class DesktopServer::Inbox : public SharedInput {
public:
    Inbox() : epollFd_(epoll_create1(EPOLL_CLOEXEC)), kickFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~Inbox() override {
        close(epollFd_);
        close(kickFd_);
    }

    int fd() const override { return epollFd_; }
    // Readable when a waiting thread stalled a peer: the listener then retries it every few ms.
    int kickFd() const { return kickFd_; }
    bool AnyStalled() const { return anyStalled_.load(std::memory_order_relaxed); }

    bool TryPump() override {
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock())
            return false;
        PumpLocked();
        return true;
    }
    // The listener's turn: it waits for a waiting thread's pump to end.
    void Pump(bool kicked) {
        std::lock_guard guard(mutex_);
        if (kicked) {
            std::uint64_t count;
            [[maybe_unused]] auto got = read(kickFd_, &count, sizeof count);
        }
        PumpLocked();
    }

    void Add(int fd) {
        std::lock_guard guard(mutex_);
        if (stopped_) {
            close(fd);
            return;
        }
        auto connection = std::make_shared<Connection>(fd);
        if (Watch(*connection, true))
            connections_.push_back(std::move(connection));
    }

    // Drops every peer; a thread that still holds the inbox finds nothing more to read.
    void Stop() {
        std::lock_guard guard(mutex_);
        stopped_ = true;
        for (const auto& connection : connections_) {
            Watch(*connection, false);
            shutdown(connection->fd(), SHUT_RDWR);
        }
        connections_.clear();
    }

private:
    bool Watch(Connection& connection, bool on) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.ptr = &connection;
        return epoll_ctl(epollFd_, on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, connection.fd(), &event) == 0;
    }

    void ServeOne(Connection& connection) {
        bool wasStalled = connection.stalled;
        std::string reason;
        if (!Serve(connection.shared_from_this(), &reason)) {
            if (!reason.empty())
                LogDrop(connection.fd(), reason);
            if (!wasStalled)
                Watch(connection, false);
            shutdown(connection.fd(), SHUT_RDWR);
            connection.dropped = true;
        } else if (connection.stalled != wasStalled) {
            Watch(connection, !connection.stalled);
        }
    }

    void PumpLocked() {
        if (stopped_)
            return;
        epoll_event events[64];
        int ready = epoll_wait(epollFd_, events, 64, 0);
        for (int i = 0; i < ready; ++i)
            ServeOne(*static_cast<Connection*>(events[i].data.ptr));
        bool stalled = false;
        for (const auto& connection : connections_) {
            if (connection->stalled && !connection->dropped)
                ServeOne(*connection); // its queue may have room now
            stalled = stalled || (connection->stalled && !connection->dropped);
        }
        std::erase_if(connections_, [](const std::shared_ptr<Connection>& c) { return c->dropped; });
        if (stalled && !anyStalled_.exchange(true, std::memory_order_relaxed)) {
            std::uint64_t one = 1;
            [[maybe_unused]] auto written = write(kickFd_, &one, sizeof one);
        } else if (!stalled) {
            anyStalled_.store(false, std::memory_order_relaxed);
        }
    }

    const int epollFd_;
    const int kickFd_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<Connection>> connections_;
    std::atomic<bool> anyStalled_{false};
    bool stopped_ = false;
};

DesktopServer::DesktopServer(int listenFd)
    : listenFd_(listenFd), stopFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), inbox_(std::make_shared<Inbox>()),
      thread_([this] { Run(); }) {
    PublishSharedInput(inbox_);
}

DesktopServer::~DesktopServer() {
    WithdrawSharedInput(inbox_.get());
    std::uint64_t one = 1;
    [[maybe_unused]] auto written = write(stopFd_, &one, sizeof one);
    if (thread_.joinable())
        thread_.join();
    inbox_->Stop();
    close(stopFd_);
    close(listenFd_);
}

void DesktopServer::Run() {
    // Frames that woke a waiting thread too are left to it (it is the one they are most often for); the
    // listener looks again a moment later, in case that thread was on its way out of its wait.
    bool leftToWaiters = false;
    for (;;) {
        pollfd fds[4] = {{stopFd_, POLLIN, 0},
                         {listenFd_, POLLIN, 0},
                         {leftToWaiters ? -1 : inbox_->fd(), POLLIN, 0},
                         {inbox_->kickFd(), POLLIN, 0}};
        // A stalled peer is tried again every few milliseconds, until its window's queue has room.
        int ready = poll(fds, 4, inbox_->AnyStalled() ? 2 : leftToWaiters ? 1 : -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents != 0)
            return;
        leftToWaiters = fds[2].revents != 0 && inbox_->Waiters() > 0;
        if (ready == 0 || fds[3].revents != 0 || (fds[2].revents != 0 && !leftToWaiters))
            inbox_->Pump(fds[3].revents != 0);
        if (fds[1].revents & POLLIN) {
            int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                if (SameUser(fd))
                    inbox_->Add(fd);
                else
                    close(fd);
            }
        }
    }
}

} // namespace host
