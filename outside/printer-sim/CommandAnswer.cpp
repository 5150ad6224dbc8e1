// Answers of the simulated printer to the control commands written on its channels.
#include "outside/printer-sim/CommandAnswer.h"

#include "outside/ber/SnmpMessage.h"

#include <cstddef>
#include <vector>

namespace orbsim {

namespace {

// The printer's command objects: 1.3.6.1.4.1.7342.1.1.3.1.8.1.1.2, then 3.7.0.0, then the command bytes.
const ber::Oid kCommandObject{1, 3, 6, 1, 4, 1, 7342, 1, 1, 3, 1, 8, 1, 1, 2, 3, 7, 0, 0};
// The answer's value: the id of the command it answers stands at this offset.
constexpr std::size_t kAnswerIdOffset = 5;
constexpr std::size_t kAnswerValueSize = 24;

// Plain char may be signed, and 0xFF would then compare as -1; the cast makes comparisons with
// byte constants work.
unsigned char At(const std::string& bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}

} // namespace

CommandReply AnswerLocalCommand(const std::string& bytes) {
    CommandReply reply;
    if (bytes.size() != 4 || At(bytes, 0) != 0xFF)
        return reply;
    const unsigned char id = At(bytes, 1);
    // A command may carry any id, FF included, while a reset needs exactly FF FF C4 00. FF 05 C3
    // 12 gives command 0x12 and an answer of the same four bytes and 28 zeros.
    if (At(bytes, 2) == 0xC3) {
        reply.effect = CommandEffect::Command;
        reply.command = At(bytes, 3);
    } else if (id == 0xFF && At(bytes, 2) == 0xC4 && At(bytes, 3) == 0) {
        reply.effect = CommandEffect::Reset;
    } else {
        return reply;
    }
    reply.answer.assign(32, '\0');
    reply.answer[0] = '\xFF';
    reply.answer[1] = static_cast<char>(id);
    reply.answer[2] = bytes[2];
    reply.answer[3] = bytes[3];
    return reply;
}

CommandReply AnswerNetworkCommand(const std::string& bytes) {
    CommandReply reply;
    ber::SnmpMessage request;
    if (!ber::DecodeSnmpMessage(bytes, &request) || request.pduType != ber::kGetRequest ||
        request.bindings.empty())
        return reply;
    const ber::Oid& name = request.bindings.front().name;
    if (!ber::StartsWith(name, kCommandObject))
        return reply;
    // Each command byte is one sub-identifier: the first names the command, the second is the id.
    std::vector<std::uint32_t> command(name.begin() + static_cast<std::ptrdiff_t>(kCommandObject.size()),
                                       name.end());
    for (std::uint32_t byte : command)
        if (byte > 0xFF)
            return reply;
    const unsigned char id = command.size() >= 2 ? static_cast<unsigned char>(command[1]) : 0;
    reply.effect = CommandEffect::Command;
    reply.command = command.empty() ? -1 : static_cast<int>(command[0]);
    if (command.size() == 4 && command[0] == 0x70 && id == 0 && command[2] == 1)
        reply.effect = CommandEffect::Reset;

    std::string value(kAnswerValueSize, '\0');
    value[4] = static_cast<char>(command.empty() ? 0 : command[0]);
    value[kAnswerIdOffset] = static_cast<char>(id);
    ber::SnmpMessage response = request;
    response.pduType = ber::kGetResponse;
    response.errorStatus = 0;
    response.errorIndex = 0;
    response.bindings.resize(1);
    response.bindings[0].type = ber::kOctetString;
    response.bindings[0].value = value;
    reply.answer = ber::EncodeSnmpMessage(response);
    return reply;
}

} // namespace orbsim
