// The wire between the communication library (and orbsim's own commands) and a running orbsim.
//
// A frame is a 32-bit little-endian length of what follows, then a one-byte kind, then the body.
// Requests are asked on a fresh connection and answered with one Answer frame whose body begins with
// a 32-bit little-endian result. Only Attach keeps its connection: after its answer the client writes
// Send frames and the printer pushes Data frames (its answers to commands) on it.
#pragma once

#include "host/ipc/LocalSocket.h"

#include <cstdint>
#include <string>

namespace orbsim {

enum class FrameKind : std::uint8_t {
    DeviceId = 1, // -> the device ID text
    Channels = 2, // -> pairs of 32-bit channel id and capability bits
    Status = 3,   // body: 32-bit channel id -> the status block; result 0 none, -17 not available
    Attach = 4,   // body: 32-bit channel id -> result 0, or -1 when the printer has no such channel
    Send = 5,     // body: the bytes for the printer (no answer frame)
    Data = 6,     // body: bytes from the printer
    Set = 7,      // body: "KEY=VALUE" lines -> result 0, or -1 and the error text
    State = 8,    // -> "KEY=VALUE" lines of the printer's state
    Answer = 9,
};

// Frames larger than this are garbage: a peer that announces one is dropped.
inline constexpr std::uint32_t kMaxFrame = 64 * 1024;

// The local stream name of simulated device `device` ("SIM1" -> "orbsim-SIM1").
std::string StreamName(const std::string& device);

std::string EncodeFrame(FrameKind kind, const std::string& body);
std::string EncodeAnswer(std::int32_t result, const std::string& body);
std::string U32(std::uint32_t value);
std::uint32_t ReadU32(const std::string& bytes, std::size_t offset);

// Writes a frame; false when the peer is gone or too slow.
bool WriteFrame(host::LocalStream& stream, FrameKind kind, const std::string& body, int timeoutMs);
// Reads one frame: 1 read, 0 closed, -1 garbage or error, -2 time passed.
int ReadFrame(host::LocalStream& stream, FrameKind* kind, std::string* body, int timeoutMs);

// Asks device a question on a fresh connection: true with the result and the rest of the answer, false
// when the device is not there or does not answer within timeoutMs.
bool Ask(const std::string& device, FrameKind kind, const std::string& body, int timeoutMs,
         std::int32_t* result, std::string* answer);

} // namespace orbsim
