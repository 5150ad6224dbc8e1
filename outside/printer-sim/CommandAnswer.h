// How the simulated printer answers the control commands written on its channels.
#pragma once

#include <string>

namespace orbsim {

// What a command did to the printer, so that the printer can act on it.
enum class CommandEffect { None, Command, Reset };

struct CommandReply {
    CommandEffect effect = CommandEffect::None;
    int command = 0;
    // The answer to push back on the channel; empty when the bytes were no command.
    std::string answer;
};

// A local command block: FF i C3 c (command c with id i) or FF FF C4 00 (reset). The answer is a
// 32-byte block that echoes the id at byte 1 and the command at byte 3.
CommandReply AnswerLocalCommand(const std::string& bytes);

// An SNMP GetRequest naming a command object: the answer is a GetResponse with the same community,
// request id and name, whose value is a 24-byte string echoing the id (the second command byte) at byte 5.
// Anything else, malformed messages included, gets no answer.
CommandReply AnswerNetworkCommand(const std::string& bytes);

} // namespace orbsim
