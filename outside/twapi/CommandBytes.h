// The control commands the monitor writes on a channel, read back from their bytes: the 4-byte local
// blocks and the SNMP GetRequest envelope of the network command channel; and the answers the monitor
// recognises as a command's success.
#pragma once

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

} // namespace twapi
