/*
 * Checks the simulator's answers to printer commands against the monitor's own code. The monitor's
 * builders make the command bytes, the simulator answers them, and the monitor's recogniser judges
 * the answer, so a change to the format on one side shows up here. Local command blocks and SNMP
 * envelopes are handled in separate tests, and the last test feeds damaged envelopes.
 */
#include "outside/printer-sim/CommandAnswer.h"

#include "monitor/netcmd/IsTargetCommandResponce.h"
#include "monitor/netcmd/PrinterCommandBytes.h"
#include "monitor/netcmd/SnmpRequestEnvelope.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// size() counts elements, so the container's elements must be one byte wide.
std::string Bytes(const auto& container) {
    return std::string(reinterpret_cast<const char*>(container.data()), container.size());
}

int Recognised(const std::string& answer, int channel) {
    return IsTargetCommandResponce(reinterpret_cast<const host::BYTE*>(answer.data()),
                                   static_cast<int>(answer.size()), channel);
}

TEST(CommandAnswer, LocalCommandsAndResetAreAnsweredAsTheMonitorRecognisesThem) {
    const auto command = orbsim::AnswerLocalCommand(Bytes(MakeLocalCommandBlock(3, 0x77)));
    EXPECT_EQ(command.effect, orbsim::CommandEffect::Command);
    EXPECT_EQ(command.command, 3);
    EXPECT_EQ(Recognised(command.answer, 0x10000006), 1);
    const auto automatic = orbsim::AnswerLocalCommand(Bytes(MakeLocalCommandBlock(1, 0)));
    EXPECT_EQ(Recognised(automatic.answer, 0x10000006), 0) << "id 0 is not a button's command";
    const auto reset = orbsim::AnswerLocalCommand(Bytes(MakeLocalResetBlock()));
    EXPECT_EQ(reset.effect, orbsim::CommandEffect::Reset);
    EXPECT_FALSE(reset.answer.empty());
    // The lengths 4 and 5 are given because a zero byte ends a plain literal: without them the
    // third entry would be empty like the first, and the last would lose its final byte.
    const std::string junk[] = {"", "\xFF", std::string("\x00\x77\xC3\x01", 4), "\xFF\x77\xC5\x01",
                                std::string("\xFF\x77\xC3\x01\x00", 5)};
    for (const std::string& bytes : junk)
        EXPECT_TRUE(orbsim::AnswerLocalCommand(bytes).answer.empty()) << bytes.size();
}

TEST(CommandAnswer, NetworkCommandsGetAGetResponseTheMonitorRecognises) {
    for (int command : {0, 1, 2, 3}) {
        const auto reply =
            orbsim::AnswerNetworkCommand(Bytes(BuildCommandRequestEnvelope("kestra", command, 0x77)));
        EXPECT_EQ(reply.effect, orbsim::CommandEffect::Command) << command;
        EXPECT_EQ(Recognised(reply.answer, 4), 1) << command;
    }
    // Command 1 was also sent in the loop above; here the id 0 in place of 0x77 makes it a reset.
    const auto reset = orbsim::AnswerNetworkCommand(Bytes(BuildCommandRequestEnvelope("kestra", 1, 0)));
    EXPECT_EQ(reset.effect, orbsim::CommandEffect::Reset);
    EXPECT_EQ(Recognised(reset.answer, 4), 0) << "the reset carries id 0";
}

TEST(CommandAnswer, MalformedOrForeignSnmpGetsNoAnswer) {
    std::string request = Bytes(BuildCommandRequestEnvelope("kestra", 2, 0x77));
    // The fixed seed gives the same mutations on each run, so a failure can be repeated.
    std::mt19937 random(8);
    for (int round = 0; round < 2000; ++round) {
        std::string mutated = request;
        // One to four bytes are overwritten. A new value may equal the old one, so a round can
        // leave the request valid, which is why the loop expects nothing of the answer.
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f)
            mutated[random() % mutated.size()] = static_cast<char>(random());
        // Cutting comes after the overwriting: a string cut to length 0 first would make the
        // modulo above divide by zero.
        if (random() % 5 == 0)
            mutated.resize(random() % mutated.size());
        (void)orbsim::AnswerNetworkCommand(mutated); // must neither crash nor read outside the bytes
    }
    EXPECT_TRUE(orbsim::AnswerNetworkCommand("garbage").answer.empty());
    std::string getResponse = request;
    // With one-byte lengths, offset 13 is the PDU tag: 2 bytes of sequence header, 3 of version,
    // and 2 + 6 for the community "kestra". 0xA2 is the tag of a GetResponse.
    getResponse[13] = static_cast<char>(0xA2);
    EXPECT_TRUE(orbsim::AnswerNetworkCommand(getResponse).answer.empty()) << "only requests are answered";
}

} // namespace
