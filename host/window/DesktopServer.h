// The listener of this process on its desktop socket: reads the frames other processes send and hands
// each to the one handler of its kind. A thread waiting on its queue reads them too (SharedInput.h), so
// that a frame for its windows does not wait for the listener to wake first. Sent messages and
// operations go to the owner thread's queue and are answered when that thread has handled them;
// descriptions are answered by whoever read them.
#pragma once

#include <memory>
#include <thread>

namespace host {

class DesktopServer {
public:
    // Takes the listening socket and starts serving it.
    explicit DesktopServer(int listenFd);
    // Stops serving and closes every connection.
    ~DesktopServer();
    DesktopServer(const DesktopServer&) = delete;
    DesktopServer& operator=(const DesktopServer&) = delete;

    class Connection;
    class Inbox;

private:
    void Run();

    int listenFd_;
    int stopFd_;
    std::shared_ptr<Inbox> inbox_;
    std::thread thread_;
};

} // namespace host
