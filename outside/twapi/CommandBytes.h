// The control commands the monitor writes on a channel, read back from their bytes: the 4-byte local
// blocks and the SNMP GetRequest envelope of the network command channel; and the answers the monitor
// recognises as a command's success.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace twapi {

struct ControlCommand {
    bool reset = false; // the printer reset (a local reset block, or network command 1 with id 0)
    int command = 0;    // 0 to 3
    int id = 0;         // the id the answer echoes
    bool network = false;
    std::string request; // the bytes as they came, for the answer
};

// The command in `bytes`, or none for anything else.
std::optional<ControlCommand> ReadControlCommand(const std::string& bytes);
// The answer to a command that was done: a 32-byte local block echoing id and command, or a GetResponse
// naming the command object with a 24-byte value whose byte 5 is the id.
std::string SuccessAnswer(const ControlCommand& command);

// The printer's command request for a local command: an SNMPv1 GetRequest under `community` with
// `requestId`, naming the command object of the command's bytes (the reset is command 1 with id 0).
std::string CommandRequest(const ControlCommand& local, const std::string& community, std::int32_t requestId);
// Whether `datagram` is the printer's successful answer to the request with `requestId`: a GetResponse
// without error whose first value is a string of at least 20 bytes.
bool IsCommandSuccess(const std::string& datagram, std::int32_t requestId);

} // namespace twapi
