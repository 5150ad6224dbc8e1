// Local byte streams between the processes of one installation.
//
// Windows counterpart: a byte-mode named pipe "\\.\pipe\NAME" with overlapped reads bounded in time.
// Here a Unix stream socket $ORB_ROOT/run/NAME.sock; every operation takes a time limit so that a
// peer that is gone or stalls never blocks the caller for longer than asked.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace host {

// The path of the socket behind a local stream name.
std::string LocalSocketPath(const std::string& name);

class LocalStream {
public:
    LocalStream() = default;
    explicit LocalStream(int fd) : fd_(fd) {}
    ~LocalStream();
    LocalStream(LocalStream&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    LocalStream& operator=(LocalStream&& other) noexcept;
    LocalStream(const LocalStream&) = delete;
    LocalStream& operator=(const LocalStream&) = delete;

    // Connects to the listener of `name`; an invalid stream when there is none.
    static LocalStream Connect(const std::string& name);

    bool valid() const { return fd_ >= 0; }
    // Writes every byte within timeoutMs; false when the peer is gone or the time passed.
    bool WriteAll(const void* data, std::size_t size, int timeoutMs);
    // Reads exactly `size` bytes within timeoutMs: 1 read, 0 the peer closed, -1 error, -2 time passed.
    int ReadExact(void* data, std::size_t size, int timeoutMs);
    // Reads what is there (at most size), waiting up to timeoutMs: bytes read, 0 closed, -1 error,
    // -2 nothing came in time.
    int ReadSome(void* data, std::size_t size, int timeoutMs);
    // Ends both directions, so that a thread blocked reading this stream wakes with "closed".
    void Shutdown();
    void Close();
    int fd() const { return fd_; }

private:
    int fd_ = -1;
};

class LocalListener {
public:
    LocalListener() = default;
    ~LocalListener();
    LocalListener(const LocalListener&) = delete;
    LocalListener& operator=(const LocalListener&) = delete;

    // Listens on `name`, replacing a socket file left by a listener that died. False when another live
    // listener has the name, or the socket cannot be made.
    bool Listen(const std::string& name);
    bool valid() const { return fd_ >= 0; }
    // A waiting connection, or an invalid stream when none is waiting.
    LocalStream Accept();
    int fd() const { return fd_; }

private:
    int fd_ = -1;
    std::string path_;
};

// Waits until one of the descriptors (fd() of streams and listeners) has something to read or is
// closed, at most timeoutMs (-1: no limit). Answers the indexes that are ready (none when the time passed).
std::vector<std::size_t> WaitReadable(const std::vector<int>& fds, int timeoutMs);

} // namespace host
