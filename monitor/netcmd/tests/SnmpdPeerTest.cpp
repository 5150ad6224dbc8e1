// Our request envelope against a real SNMP agent, and the agent's answers against our recognition.
#include "monitor/netcmd/IsTargetCommandResponce.h"

#include "monitor/netcmd/CommandObject.h"
#include "monitor/netcmd/PrinterCommandBytes.h"
#include "monitor/netcmd/SNMPPacket.h"
#include "monitor/netcmd/SnmpCommunity.h"
#include "monitor/netcmd/SnmpRequestEnvelope.h"
#include "monitor/netcmd/tests/BerBuilder.h"
#include "monitor/netcmd/tests/SnmpdAgent.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using bertest::Bytes;
using host::BYTE;

// An upper limit only: Exchange returns as soon as a datagram arrives, so the full five seconds
// pass only when there is no answer.
constexpr int kAnswerTimeoutMs = 5000;

// Each test gets a directory and an snmpd process of its own, so the answers set and the OIDs
// recorded by one test do not reach another.
class SnmpdPeerTest : public testing::Test {
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so the tests can count on
    // an agent that answers.
    void SetUp() override {
        agent_ = std::make_unique<netsnmptest::SnmpdAgent>(root_.path());
        std::string error;
        // No skipping: without snmpd the network command path goes untested, which must be seen.
        ASSERT_TRUE(agent_->Start(kDefaultSnmpCommunity, &error)) << error;
    }

    Bytes Send(const Bytes& request, int timeoutMs = kAnswerTimeoutMs) const {
        return agent_->Exchange(request, timeoutMs);
    }

    static int Recognised(const Bytes& answer) {
        return IsTargetCommandResponce(answer.data(), static_cast<int>(answer.size()), kNetworkChannelId);
    }

    // Must be declared before agent_: members are destroyed in reverse order, so snmpd is stopped
    // before its directory goes away.
    orbtest::TempRoot root_;
    std::unique_ptr<netsnmptest::SnmpdAgent> agent_;
};

// Each command travels in the object name, and its bytes appear as the last decimal parts of the
// OID: command 0 with id 0x77 is 71 77, hence 113.119. Command 7 has no bytes and ends at the
// common prefix. The answer value is the same for each case, so the reset, sent with id 0, is
// recognised as well.
TEST_F(SnmpdPeerTest, EveryCommandEnvelopeIsAnsweredAndRecognised) {
    agent_->SetAnswer(bertest::AnswerValue(21));
    const struct {
        int command;
        BYTE id;
        const char* oid; // as the agent hands it to the command object
    } cases[] = {
        {0, 0x77, ".1.3.6.1.4.1.7342.1.1.3.1.8.1.1.2.3.7.0.0.113.119"},
        {1, 0x77, ".1.3.6.1.4.1.7342.1.1.3.1.8.1.1.2.3.7.0.0.112.119.1.0"},
        {2, 0x77, ".1.3.6.1.4.1.7342.1.1.3.1.8.1.1.2.3.7.0.0.115.119.5.0"},
        {3, 0x77, ".1.3.6.1.4.1.7342.1.1.3.1.8.1.1.2.3.7.0.0.112.119.0.0"},
        {kNetworkResetCommand, 0, ".1.3.6.1.4.1.7342.1.1.3.1.8.1.1.2.3.7.0.0.112.0.1.0"},
        {7, 0x77, ".1.3.6.1.4.1.7342.1.1.3.1.8.1.1.2.3.7.0.0"},
    };
    std::string asked;
    for (const auto& c : cases) {
        // No community is configured in the fresh root, so this yields the default, the one the
        // agent was started with.
        const Bytes request = BuildCommandRequestEnvelope(SnmpCommunityName(), c.command, c.id);
        const Bytes answer = Send(request);
        ASSERT_FALSE(answer.empty()) << "command " << c.command << ": no answer; " << agent_->Log();
        EXPECT_EQ(Recognised(answer), 1) << "command " << c.command;
        asked += std::string(c.oid) + "\n";

        const auto packet = SNMPPacket::Create(answer.data(), static_cast<int>(answer.size()));
        ASSERT_EQ(packet->Analyse(), 0) << "command " << c.command;
        EXPECT_EQ(packet->PduType(), 0xA2);
        EXPECT_EQ(packet->RequestId(), 1);
        EXPECT_EQ(packet->Community(), "kestra");
        ASSERT_EQ(packet->BindingCount(), 1);
        // The agent names its answer as we named the request.
        const auto sent = SNMPPacket::Create(request.data(), static_cast<int>(request.size()));
        ASSERT_EQ(sent->Analyse(), 0);
        const SnmpElement* name = packet->BindingName(0);
        const SnmpElement* requested = sent->BindingName(0);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(Bytes(name->Contents(), name->Contents() + name->ContentsSize()),
                  Bytes(requested->Contents(), requested->Contents() + requested->ContentsSize()));
    }
    // The whole record is compared, so a request that reached the script twice, or out of order,
    // would fail here.
    EXPECT_EQ(agent_->AskedOids(), asked);
}

// One value is long enough but carries 0x76 in place of 0x77; the other has the right id but only
// 19 bytes, where 21 are accepted above.
TEST_F(SnmpdPeerTest, AnswersThatAreNotOursAreRefused) {
    // snmpd keeps the output of its last pass run for a while, so each case asks for another object.
    const struct {
        const char* what;
        int command;
        Bytes value;
    } cases[] = {
        {"value without 0x77", 3, bertest::AnswerValue(40, 0x76)},
        {"value of 19 bytes", 2, bertest::AnswerValue(19)},
    };
    for (const auto& c : cases) {
        agent_->SetAnswer(c.value);
        const Bytes answer = Send(BuildCommandRequestEnvelope(kDefaultSnmpCommunity, c.command, 0x77));
        ASSERT_FALSE(answer.empty()) << c.what << ": no answer; " << agent_->Log();
        const auto packet = SNMPPacket::Create(answer.data(), static_cast<int>(answer.size()));
        ASSERT_EQ(packet->Analyse(), 0) << c.what;
        ASSERT_NE(packet->BindingValue(0), nullptr) << c.what;
        // Shows that the value arrived with its full size, so the refusal below comes from the
        // recognition and not from a damaged or missing answer.
        EXPECT_EQ(packet->BindingValue(0)->ContentsSize(), static_cast<int>(c.value.size())) << c.what;
        EXPECT_EQ(Recognised(answer), 0) << c.what;
    }

    // Without a value the object does not exist. An SNMPv1 agent then answers with error status 2
    // and the position of the binding at fault, counted from 1. Command 0 has not been asked for
    // in this test, so no kept output of an earlier run can answer it.
    agent_->RemoveAnswer();
    const Bytes answer = Send(BuildCommandRequestEnvelope(kDefaultSnmpCommunity, 0, 0x77));
    ASSERT_FALSE(answer.empty()) << "no answer; " << agent_->Log();
    const auto packet = SNMPPacket::Create(answer.data(), static_cast<int>(answer.size()));
    ASSERT_EQ(packet->Analyse(), 0);
    EXPECT_EQ(packet->ErrorStatus(), 2) << "noSuchName";
    EXPECT_EQ(packet->ErrorIndex(), 1);
    EXPECT_EQ(Recognised(answer), 0);
    EXPECT_EQ(agent_->AskedOids(), ".1.3.6.1.4.1.7342.1.1.3.1.8.1.1.2.3.7.0.0.112.119.0.0\n"
                                   ".1.3.6.1.4.1.7342.1.1.3.1.8.1.1.2.3.7.0.0.115.119.5.0\n"
                                   ".1.3.6.1.4.1.7342.1.1.3.1.8.1.1.2.3.7.0.0.113.119\n");
}

// The agent drops a request with an unknown community without a reply, so the first Send lasts its
// full 1000 ms. The same command under "public" must then be recognised, which proves that the
// silence came from the community and not from a dead agent.
TEST_F(SnmpdPeerTest, AnotherCommunityGetsNoAnswer) {
    agent_->SetAnswer(bertest::AnswerValue(21));
    EXPECT_TRUE(Send(BuildCommandRequestEnvelope("intruder", 3, 0x77), 1000).empty());
    EXPECT_EQ(Recognised(Send(BuildCommandRequestEnvelope("public", 3, 0x77))), 1);
}

} // namespace
