// Tests of command answers: SNMP and local answers told apart, the trace, messages that cannot be made.
#include "monitor/netcmd/IsTargetCommandResponce.h"

#include "monitor/netcmd/CommandObject.h"
#include "monitor/netcmd/SnmpRequestEnvelope.h"
#include "monitor/netcmd/tests/BerBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace bertest;
using host::BYTE;

// Complete messages go through IsTargetCommandResponce, and the tests check its answer of 1 or 0
// together with the trace it writes. The channel argument selects the reading: kNetworkChannelId
// takes the data as SNMP, while channels 1 and 2 take it as a local answer. RecordingTrace copies
// each line and dump in order, so the last line shows at which stage a call ended. Tests therefore
// compare that line as well as the result, which separates refusals that would otherwise look
// alike.
class RecordingTrace : public CommandResponseTrace {
public:
    void Line(const char* text) override { lines.emplace_back(text); }
    void Dump(const BYTE* data, int size) override { dumps.emplace_back(data, data + size); }
    std::vector<std::string> lines;
    std::vector<Bytes> dumps;
};

// Both names are bare contents bytes; Binding adds the tag and length through Oid. The foreign
// name shares 2B 06 01 with the command prefix and departs at the fourth byte, so a comparison of
// only the first bytes would confuse them.
const Bytes kCommandName = CommandObjectName({0x03, 0x07, 0x00, 0x00, 0x70, 0x77, 0x01, 0x00});
const Bytes kForeignName = {0x2B, 0x06, 0x01, 0x02, 0x01, 0x01, 0x01, 0x00};

Bytes Binding(const Bytes& name, const Bytes& value) {
    return Seq({Oid(name), Octets(value)});
}

struct AnswerCase {
    const char* what;
    Bytes data;
    int expected;
    const char* lastLine;
};

// A match needs a name that starts with the 15-byte prefix and a value of at least 20 bytes with
// 0x77 at byte 5. AnswerValue(19) carries the mark but is one byte short, AnswerValue(20, 0x00) is
// long enough but lacks the mark, and the 14-byte name stops one byte before the prefix ends. What
// follows the prefix does not matter, as the bare prefix matches too. The rows use the two names
// above while they are initialised, so those must stay defined first.
const AnswerCase kSnmpAnswers[] = {
    {"the answer", Message(0xA2, 0, 0, {Binding(kCommandName, AnswerValue(20))}), 1, "GData"},
    {"answer to a command without bytes",
     Message(0xA2, 0, 0, {Binding(CommandObjectName({0x03, 0x07, 0x00, 0x00}), AnswerValue(64))}), 1,
     "GData"},
    {"name of the bare prefix", Message(0xA2, 0, 0, {Binding(CommandObjectName({}), AnswerValue(20))}), 1,
     "GData"},
    {"foreign binding first",
     Message(0xA2, 0, 0, {Binding(kForeignName, AnswerValue(30)), Binding(kCommandName, AnswerValue(22))}), 1,
     "GData"},
    {"error status", Message(0xA2, 2, 0, {Binding(kCommandName, AnswerValue(20))}), 0,
     "SNMPData Analysis error : ErrorStatus/ErrorIndex"},
    {"error index", Message(0xA2, 0, 1, {Binding(kCommandName, AnswerValue(20))}), 0,
     "SNMPData Analysis error : ErrorStatus/ErrorIndex"},
    {"value of 19 bytes", Message(0xA2, 0, 0, {Binding(kCommandName, AnswerValue(19))}), 0,
     "SNMPData Analysis error : Find not TargetObjetc"},
    {"value without the mark", Message(0xA2, 0, 0, {Binding(kCommandName, AnswerValue(20, 0x00))}), 0,
     "SNMPData Analysis error : Find not TargetObjetc"},
    {"only foreign bindings", Message(0xA2, 0, 0, {Binding(kForeignName, AnswerValue(20))}), 0,
     "SNMPData Analysis error : Find not TargetObjetc"},
    {"name shorter than the prefix",
     Message(0xA2, 0, 0, {Binding(Bytes(kCommandName.begin(), kCommandName.begin() + 14), AnswerValue(20))}),
     0, "SNMPData Analysis error : Find not TargetObjetc"},
    {"name not an object identifier",
     Message(0xA2, 0, 0, {Seq({Octets(kCommandName), Octets(AnswerValue(20))})}), 0,
     "SNMPData Analysis error : Find not TargetObjetc"},
    {"empty binding list", Message(0xA2, 0, 0, {}), 0, "SNMPData Analysis error : ObjectIDFieldPtr"},
    {"malformed", Raw({0x30, 0x03, 0x02, 0x01}), 0, "SNMPData Analysis error : ResultCode"},
    {"our own request", BuildCommandRequestEnvelope("kestra", 1, 0x77), 0,
     "SNMPData Analysis error : Find not TargetObjetc"},
};

TEST(IsTargetCommandResponceTest, SnmpAnswers) {
    for (const AnswerCase& c : kSnmpAnswers) {
        RecordingTrace trace;
        EXPECT_EQ(IsTargetCommandResponce(c.data.data(), static_cast<int>(c.data.size()), kNetworkChannelId,
                                          &trace),
                  c.expected)
            << c.what;
        // This has to stop the test, since front() and back() below are undefined on an empty
        // vector.
        ASSERT_FALSE(trace.lines.empty()) << c.what;
        EXPECT_EQ(trace.lines.front(), "-> SNMP") << c.what;
        EXPECT_EQ(trace.lines.back(), c.lastLine) << c.what;
        // The trace is optional and must not influence the answer, so every row runs again without
        // one.
        EXPECT_EQ(IsTargetCommandResponce(c.data.data(), static_cast<int>(c.data.size()), kNetworkChannelId),
                  c.expected)
            << c.what << " without a trace";
    }
}

TEST(IsTargetCommandResponceTest, EveryNamedBindingIsDumpedUntilTheMatch) {
    // The first binding has no object identifier and leaves no trace. The foreign one gives
    // "MData" and a dump of its name; the command binding gives the same, then "GData" and a dump
    // of its value. The search ends there, so the fourth binding must not add a third "MData".
    const Bytes data = Message(0xA2, 0, 0,
                               {Seq({Null(), Null()}), Binding(kForeignName, AnswerValue(30)),
                                Binding(kCommandName, AnswerValue(22)), Binding(kForeignName, {})});
    RecordingTrace trace;
    ASSERT_EQ(IsTargetCommandResponce(data.data(), static_cast<int>(data.size()), kNetworkChannelId, &trace),
              1);
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"-> SNMP", "MData", "MData", "GData"}));
    EXPECT_EQ(trace.dumps, (std::vector<Bytes>{kForeignName, kCommandName, AnswerValue(22)}));
}

TEST(IsTargetCommandResponceTest, PacketThatCannotBeMade) {
    RecordingTrace trace;
    // Null data with a size of 40 is refused before any analysis, and the trace must say so.
    EXPECT_EQ(IsTargetCommandResponce(nullptr, 40, kNetworkChannelId, &trace), 0);
    EXPECT_EQ(trace.lines.back(), "It failed to make SNMPPacket.");
}

TEST(IsTargetCommandResponceTest, LocalAnswers) {
    // The smallest accepted local answer is 17 bytes with the mark at index 1. The cases take away
    // one condition at a time: the last byte, then the mark, then all data.
    Bytes answer(17, 0x00);
    answer[1] = kCommandAnswerMark;
    const struct {
        const char* what;
        Bytes data;
        int expected;
        const char* lastLine;
    } cases[] = {
        {"17 bytes with the mark", answer, 1, "-> Local"},
        {"16 bytes with the mark", Bytes(answer.begin(), answer.end() - 1), 0,
         "Analysis error : Data size (16)"},
        {"17 bytes without the mark", Bytes(17, 0x01), 0, "Analysis error : Not target"},
        {"nothing", {}, 0, "Analysis error : Data size (0)"},
    };
    for (const auto& c : cases) {
        RecordingTrace trace;
        EXPECT_EQ(IsTargetCommandResponce(c.data.data(), static_cast<int>(c.data.size()), 1, &trace),
                  c.expected)
            << c.what;
        EXPECT_EQ(trace.lines.back(), c.lastLine) << c.what;
    }
}

TEST(IsTargetCommandResponceTest, TheChannelDecidesHowDataIsRead) {
    // Each input here is valid for the other channel. Byte 1 of the SNMP message is its length,
    // 73, where a local answer carries its mark; the local bytes in turn start with 0x00 instead
    // of a SEQUENCE tag.
    const Bytes snmp = Message(0xA2, 0, 0, {Binding(kCommandName, AnswerValue(20))});
    EXPECT_EQ(IsTargetCommandResponce(snmp.data(), static_cast<int>(snmp.size()), 2), 0);
    Bytes local(32, 0x00);
    local[1] = kCommandAnswerMark;
    EXPECT_EQ(IsTargetCommandResponce(local.data(), static_cast<int>(local.size()), kNetworkChannelId), 0);
}

} // namespace
