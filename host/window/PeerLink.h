// The connection of one thread to the desktop socket of one other process.
//
// Each thread keeps its own links, so the answers to its requests come back on a socket only it reads,
// in the order of its requests. While it waits for an answer to a sent message the thread serves the
// messages sent to itself, so two processes that send to each other do not block.
#pragma once

#include "host/window/DesktopProtocol.h"

#include <cstdint>
#include <map>
#include <string>

namespace host {

class PeerLink {
public:
    // Connects to a socket; valid() tells whether that worked (no listener: the process is gone).
    explicit PeerLink(const std::string& socketPath);
    ~PeerLink();
    PeerLink(const PeerLink&) = delete;
    PeerLink& operator=(const PeerLink&) = delete;

    bool valid() const { return fd_ >= 0; }

    // Writes a request that expects no answer. False when the peer is gone. A link whose other end closed
    // before a request connects anew for it: another process may hold the slot now.
    bool Tell(desktop::FrameKind kind, const std::string& payload);
    // Writes a request and waits for its answer of the expected kind: serving this thread's sent
    // messages meanwhile when serve is set, for at most timeoutMs (-1: no limit). False with the link
    // closed when the peer is gone or misbehaves, false with timedOut when the time passed.
    bool Ask(desktop::FrameKind kind, const std::string& payload, desktop::FrameKind answerKind, bool serve,
             int timeoutMs, std::string* answer, bool* timedOut);

private:
    void Connect();
    bool WriteAll(const std::string& frame);
    // Reads one whole frame; false when the peer closed or sent garbage.
    bool ReadFrame(desktop::Header* header, std::string* payload);
    // Whether input_ holds a whole frame (or a header that does not parse), so there is no need to wait.
    bool FrameBuffered() const;
    void Close();

    std::string path_;
    int fd_ = -1;
    std::string input_; // read but not yet taken
    std::uint32_t nextSequence_ = 1;
    // Answers that arrived for an outer request while an inner one waited (nested sends).
    std::map<std::uint32_t, std::pair<desktop::FrameKind, std::string>> early_;
    std::map<std::uint32_t, bool> pending_;
};

} // namespace host
