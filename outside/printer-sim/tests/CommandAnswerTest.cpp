// The simulated printer's answers to commands, checked with literal bytes and net-snmp's own library:
// requests as a standard manager builds them, answers as a standard manager reads them.
#include "outside/printer-sim/CommandAnswer.h"

#include "testing/NetSnmpPeer.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using netsnmppeer::Message;

// Checks the replies to local four-byte commands and to SNMP commands. For the network side,
// net-snmp builds each request and parses each reply, so an encoding mistake made alike in reading
// and writing cannot hide. This object name is the fixed front part; CommandRequest appends the
// command bytes to it, one arc per byte, so the command travels in the name and not in a value.
const netsnmppeer::Oid kCommandObject{1, 3, 6, 1, 4, 1, 7342, 1, 1, 3, 1, 8, 1, 1, 2, 3, 7, 0, 0};

// A GetRequest for the command object of `command` bytes, built by net-snmp.
Message CommandRequest(std::vector<std::uint32_t> command, long requestId, const char* community = "kestra") {
    Message request;
    request.community = community;
    request.requestId = requestId;
    netsnmppeer::Binding binding;
    binding.name = kCommandObject;
    binding.name.insert(binding.name.end(), command.begin(), command.end());
    request.bindings.push_back(binding);
    return request;
}

// Both commands must come back with their own four bytes in front. They differ in the third byte,
// 0xC3 for a command and 0xC4 for a reset, and the caller tells them apart by the effect.
TEST(CommandAnswer, LocalCommandsAndResetEchoTheirIdAndCommand) {
    const auto command = orbsim::AnswerLocalCommand(std::string("\xFF\x77\xC3\x03", 4));
    EXPECT_EQ(command.effect, orbsim::CommandEffect::Command);
    EXPECT_EQ(command.command, 3);
    ASSERT_EQ(command.answer.size(), 32u) << "longer than the 16 bytes a local answer must exceed";
    EXPECT_EQ(command.answer.substr(0, 4), std::string("\xFF\x77\xC3\x03", 4));
    // The explicit length matters: the last byte is zero, and a plain literal would end before it.
    const auto reset = orbsim::AnswerLocalCommand(std::string("\xFF\xFF\xC4\x00", 4));
    EXPECT_EQ(reset.effect, orbsim::CommandEffect::Reset);
    EXPECT_EQ(reset.answer.substr(0, 4), std::string("\xFF\xFF\xC4\x00", 4));
    // In turn: nothing, a lone first byte, a wrong first byte, a wrong third byte, and a valid
    // command with one byte too many. An empty answer means the bytes were not taken as a command.
    const std::string junk[] = {"", "\xFF", std::string("\x00\x77\xC3\x01", 4), "\xFF\x77\xC5\x01",
                                std::string("\xFF\x77\xC3\x01\x00", 5)};
    for (const std::string& bytes : junk)
        EXPECT_TRUE(orbsim::AnswerLocalCommand(bytes).answer.empty()) << bytes.size();
}

// Covers short and long commands and request ids of different encoded lengths, since a longer id
// moves everything behind it in the message. The first and last case share id 1 but differ in
// effect: 0x70 with 0x77 is a command, 0x70 with 0x00 a reset.
TEST(CommandAnswer, NetworkCommandsFromAStandardManagerGetAGetResponse) {
    const struct {
        std::vector<std::uint32_t> command;
        long requestId;
        orbsim::CommandEffect effect;
    } cases[] = {
        {{0x71, 0x77}, 1, orbsim::CommandEffect::Command},
        {{0x70, 0x77, 1, 0}, 300, orbsim::CommandEffect::Command},        // a two-byte request id
        {{0x73, 0x77, 5, 0}, 0x12345678, orbsim::CommandEffect::Command}, // a four-byte one
        {{0x70, 0x00, 1, 0}, 1, orbsim::CommandEffect::Reset},
    };
    for (const auto& c : cases) {
        const std::string request = netsnmppeer::Build(CommandRequest(c.command, c.requestId));
        ASSERT_FALSE(request.empty());
        const auto reply = orbsim::AnswerNetworkCommand(request);
        EXPECT_EQ(reply.effect, c.effect) << c.requestId;
        // The first command byte is reported as the command number, for the reset as well.
        EXPECT_EQ(reply.command, static_cast<int>(c.command[0]));
        Message answer;
        ASSERT_TRUE(netsnmppeer::Parse(reply.answer, &answer)) << c.requestId;
        // 0xA2 is the tag of an SNMP GetResponse, and 0x04 below that of an octet string.
        EXPECT_EQ(answer.pduType, 0xA2);
        EXPECT_EQ(answer.requestId, c.requestId) << "the answer carries the request's id";
        EXPECT_EQ(answer.community, "kestra");
        EXPECT_EQ(answer.errorStatus, 0);
        ASSERT_EQ(answer.bindings.size(), 1u);
        // The answer must repeat the full name, command bytes included; the request id passed here
        // plays no part in the name.
        EXPECT_EQ(answer.bindings[0].name, CommandRequest(c.command, 1).bindings[0].name);
        ASSERT_EQ(answer.bindings[0].type, 0x04);
        // Asserted rather than expected, because byte 5 is read next.
        ASSERT_GE(answer.bindings[0].octets.size(), 20u);
        EXPECT_EQ(static_cast<unsigned char>(answer.bindings[0].octets[5]), c.command[1])
            << "the id at byte 5";
    }
}

// First 2000 damaged copies of a valid request, where surviving the call is the whole check, then
// three well-defined inputs that must get no answer: plain text, a response, and a request for
// another object.
TEST(CommandAnswer, MalformedOrForeignSnmpGetsNoAnswer) {
    const std::string request = netsnmppeer::Build(CommandRequest({0x73, 0x77, 5, 0}, 1));
    // A fixed seed repeats the same damage on every run, so a failure can be reproduced.
    std::mt19937 random(8);
    for (int round = 0; round < 2000; ++round) {
        std::string mutated = request;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f)
            mutated[random() % mutated.size()] = static_cast<char>(random());
        // About one copy in five is also cut to a shorter length, possibly zero. This comes after
        // the byte changes, which need a nonempty string for their modulo.
        if (random() % 5 == 0)
            mutated.resize(random() % mutated.size());
        (void)orbsim::AnswerNetworkCommand(mutated); // must neither crash nor read outside the bytes
    }
    EXPECT_TRUE(orbsim::AnswerNetworkCommand("garbage").answer.empty());
    Message response = CommandRequest({0x71, 0x77}, 1);
    // The object is right and only the PDU type is wrong, so a refusal can come from nothing else.
    response.pduType = 0xA2;
    EXPECT_TRUE(orbsim::AnswerNetworkCommand(netsnmppeer::Build(response)).answer.empty())
        << "only requests are answered";
    Message foreign = CommandRequest({}, 1);
    // The standard sysDescr.0, a well-formed name outside the command object.
    foreign.bindings[0].name = {1, 3, 6, 1, 2, 1, 1, 1, 0};
    EXPECT_TRUE(orbsim::AnswerNetworkCommand(netsnmppeer::Build(foreign)).answer.empty());
}

} // namespace
