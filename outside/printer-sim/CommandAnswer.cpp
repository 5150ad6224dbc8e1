/*
 * Recognises control commands in raw channel bytes and builds the printer's reply, for four-byte
 * local blocks and for SNMP requests. Both functions begin with a reply that has no effect and an
 * empty answer, and return it as it is when a check fails. The network side parses with SNMPPacket
 * but encodes its response with the small helpers here, working from the inside out because each
 * element's length needs its finished contents.
 */
#include "outside/printer-sim/CommandAnswer.h"

#include "monitor/netcmd/CommandObject.h"
#include "monitor/netcmd/SNMPPacket.h"

#include <cstring>

namespace orbsim {

namespace {

constexpr unsigned char kGetRequest = 0xA0;
constexpr unsigned char kGetResponse = 0xA2;

// Plain char may be signed, and 0xFF would then compare as -1; the cast makes comparisons with
// byte constants work.
unsigned char At(const std::string& bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}

// One BER element: tag, definite length (short or long form), contents.
std::string Element(unsigned char tag, const std::string& contents) {
    std::string out(1, static_cast<char>(tag));
    const std::size_t n = contents.size();
    // A length of 24 is written as 18, 200 as 81 C8 and 300 as 82 01 2C. Two length bytes reach up
    // to 65535.
    if (n < 0x80) {
        out += static_cast<char>(n);
    } else if (n < 0x100) {
        out += '\x81';
        out += static_cast<char>(n);
    } else {
        out += '\x82';
        out += static_cast<char>(n >> 8);
        out += static_cast<char>(n & 0xFF);
    }
    return out + contents;
}

std::string SmallInteger(unsigned char value) {
    return Element(0x02, std::string(1, static_cast<char>(value)));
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
    auto packet =
        SNMPPacket::Create(reinterpret_cast<const host::BYTE*>(bytes.data()), static_cast<int>(bytes.size()));
    // The order matters: the type and the bindings are read only after Analyse has succeeded.
    if (!packet || packet->Analyse() != 0 || packet->PduType() != kGetRequest || packet->BindingCount() < 1)
        return reply;
    const SnmpElement* name = packet->BindingName(0);
    if (name == nullptr)
        return reply;
    const int prefix = kCommandObjectPrefixSize + static_cast<int>(sizeof kCommandObjectRequest);
    const host::BYTE* oid = name->Contents();
    // The length is tested before the compare, so that neither it nor the command pointer runs
    // past the name.
    const int size = name->ContentsSize();
    if (oid == nullptr || size < prefix ||
        std::memcmp(oid, kCommandObjectPrefix, kCommandObjectPrefixSize) != 0)
        return reply;
    // The command bytes follow the prefix and 3.7.0.0: their first names the command, the second is the id.
    const int commandSize = size - prefix;
    const host::BYTE* command = oid + prefix;
    // A name that ends at the prefix still gets an answer: its id is 0 and its command -1, which
    // no real command byte can equal.
    const unsigned char id = commandSize >= 2 ? command[1] : 0;
    reply.effect = CommandEffect::Command;
    reply.command = commandSize >= 1 ? command[0] : -1;
    // The command bytes 70 00 01 and any fourth byte mean a reset; reply.command remains 0x70.
    if (commandSize == 4 && command[0] == 0x70 && id == 0 && command[2] == 1)
        reply.effect = CommandEffect::Reset;

    std::string value(24, '\0');
    value[4] = static_cast<char>(commandSize >= 1 ? command[0] : 0);
    value[kSnmpAnswerMarkOffset] = static_cast<char>(id);
    // Encoding() already includes the name's tag and length, so the name goes in unwrapped,
    // exactly as it was asked.
    const std::string binding =
        Element(0x30, std::string(reinterpret_cast<const char*>(name->Encoding()), name->EncodingSize()) +
                          Element(0x04, value));
    // Request id, error status 0, error index 0, then the list with its single binding.
    const std::string pdu = Element(kGetResponse, SmallInteger(packet->RequestId()) + SmallInteger(0) +
                                                      SmallInteger(0) + Element(0x30, binding));
    reply.answer = Element(0x30, SmallInteger(0) + Element(0x04, packet->Community()) + pdu);
    return reply;
}

} // namespace orbsim
