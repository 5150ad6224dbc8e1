// Tests of received SNMP messages: header and bindings, error fields, misshapen messages, request ids.
#include "monitor/netcmd/SNMPPacket.h"

#include "monitor/netcmd/tests/BerBuilder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace bertest;
using host::BYTE;

// Messages are built by hand, passed through Create and Analyse by this helper, and the resulting
// packet is then questioned through its accessors. The helper checks the expected result itself, 0
// for success and -1 for failure, so a test is left with what the packet kept. Success keeps the
// header fields and a binding list, possibly an empty one; failure leaves the list null and the
// count 0. The table of misshapen messages covers the failures, each with its own defect.
std::unique_ptr<SNMPPacket> Analysed(const Bytes& bytes, int expected) {
    auto packet = SNMPPacket::Create(bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_NE(packet, nullptr);
    if (packet) {
        EXPECT_EQ(packet->Analyse(), expected);
    }
    return packet;
}

TEST(SNMPPacketTest, AnalyseReadsTheHeaderAndKeepsTheBindings) {
    const Bytes name = CommandObjectName({0x03, 0x07, 0x00, 0x00, 0x70, 0x77});
    // The first binding carries a two-byte integer on purpose: the one-byte limit applies to the
    // integers of the header and the PDU, not to binding values.
    const Bytes bytes = Seq({Int({0}), Text("kestra"),
                             Tlv(0xA2, {Int({9}), Int({0}), Int({0}),
                                        Seq({Seq({Oid({0x2B, 0x06, 0x01}), Int({0x01, 0x00})}),
                                             Seq({Oid(name), Octets(AnswerValue(24))})})})});
    const auto packet = Analysed(bytes, 0);
    EXPECT_EQ(packet->DecodeResult(), 0);
    EXPECT_EQ(packet->Version(), 0);
    EXPECT_EQ(packet->Community(), "kestra");
    EXPECT_EQ(packet->PduType(), 0xA2);
    EXPECT_EQ(packet->RequestId(), 9);
    EXPECT_EQ(packet->ErrorStatus(), 0);
    EXPECT_EQ(packet->ErrorIndex(), 0);
    ASSERT_EQ(packet->BindingCount(), 2);
    ASSERT_NE(packet->BindingName(1), nullptr);
    EXPECT_EQ(Bytes(packet->BindingName(1)->Contents(), packet->BindingName(1)->Contents() + name.size()),
              name);
    ASSERT_NE(packet->BindingValue(1), nullptr);
    EXPECT_EQ(packet->BindingValue(1)->ContentsSize(), 24);
    EXPECT_EQ(packet->BindingValue(0)->ContentsSize(), 2); // an integer value of two bytes is fine
    // An index outside the list answers null at both ends, so callers can probe without checking
    // the count first.
    EXPECT_EQ(packet->Binding(2), nullptr);
    EXPECT_EQ(packet->Binding(-1), nullptr);
    EXPECT_EQ(Bytes(packet->Data(), packet->Data() + packet->Size()), bytes);
}

TEST(SNMPPacketTest, ErrorFieldsAndFurtherPduChildrenAreRead) {
    // The PDU has two elements after its binding list. They are well formed and must be passed
    // over, neither failing the message nor counting as bindings.
    const Bytes bytes = Seq(
        {Int({0}), Text("public"), Tlv(0xA2, {Int({1}), Int({2}), Int({1}), Seq({}), Int({0x7F}), Null()})});
    const auto packet = Analysed(bytes, 0);
    EXPECT_EQ(packet->ErrorStatus(), 2);
    EXPECT_EQ(packet->ErrorIndex(), 1);
    EXPECT_EQ(packet->BindingCount(), 0);
    // An empty list is still a list: the pointer is set although the count is 0, which tells this
    // case from a failed analysis.
    EXPECT_NE(packet->Bindings(), nullptr);
}

TEST(SNMPPacketTest, BindingWithoutObjectIdentifierHasNoName) {
    // The first binding starts with an octet string, so it has no name, yet its second element is
    // still its value. The second binding is empty and has neither. Both still count, so the
    // indexes keep matching the positions in the message.
    const auto packet =
        Analysed(Message(0xA2, 0, 0, {Seq({Text("name"), Octets(AnswerValue(20))}), Seq({})}), 0);
    ASSERT_EQ(packet->BindingCount(), 2);
    EXPECT_EQ(packet->BindingName(0), nullptr);
    ASSERT_NE(packet->BindingValue(0), nullptr);
    EXPECT_EQ(packet->BindingValue(0)->ContentsSize(), 20);
    EXPECT_EQ(packet->BindingName(1), nullptr);
    EXPECT_EQ(packet->BindingValue(1), nullptr);
}

struct ShapeCase {
    const char* what;
    Bytes bytes;
};

// One well-formed binding, shared by the rows below so that their failure comes from the part they
// name and not from the list. It must be defined before the table that copies it.
const Bytes kList = Seq({Seq({Oid({0x2B}), Null()})});

// Some rows differ from a good message by very little. Tag 0x82 is 0xA2 without the constructed
// bit 0x20, so that PDU cannot have children. The value 04 09 41 announces nine contents bytes
// where only one is present. The version of two bytes is 0 in both, so it is refused for its
// length and not for its value.
const ShapeCase kMisshapen[] = {
    {"empty", {}},
    {"not BER", Raw({0x30, 0x05, 0x02, 0x01})},
    {"root is a SET", Tlv(0x31, {Int({0}), Text("public"), Tlv(0xA2, {Int({1}), Int({0}), Int({0}), kList})})},
    {"root is primitive", Text("public")},
    {"two children", Seq({Int({0}), Text("public")})},
    {"version of two bytes", Seq({Int({0, 0}), Text("public"), Tlv(0xA2, {Int({1}), Int({0}), Int({0}), kList})})},
    {"version of no bytes", Seq({Int({}), Text("public"), Tlv(0xA2, {Int({1}), Int({0}), Int({0}), kList})})},
    {"version not an integer", Seq({Text("0"), Text("public"), Tlv(0xA2, {Int({1}), Int({0}), Int({0}), kList})})},
    {"community not a string", Seq({Int({0}), Int({1}), Tlv(0xA2, {Int({1}), Int({0}), Int({0}), kList})})},
    {"PDU is a SEQUENCE", Seq({Int({0}), Text("public"), Seq({Int({1}), Int({0}), Int({0}), kList})})},
    {"PDU is primitive", Seq({Int({0}), Text("public"), Tlv(0x82, {Int({1})})})},
    {"PDU of three integers", Seq({Int({0}), Text("public"), Tlv(0xA2, {Int({1}), Int({0}), Int({0})})})},
    {"request id of two bytes", Seq({Int({0}), Text("public"), Tlv(0xA2, {Int({1, 0}), Int({0}), Int({0}), kList})})},
    {"error status of two bytes",
     Seq({Int({0}), Text("public"), Tlv(0xA2, {Int({1}), Int({0, 2}), Int({0}), kList})})},
    {"error index not an integer",
     Seq({Int({0}), Text("public"), Tlv(0xA2, {Int({1}), Int({0}), Text("0"), kList})})},
    {"binding list not a SEQUENCE",
     Seq({Int({0}), Text("public"), Tlv(0xA2, {Int({1}), Int({0}), Int({0}), Octets({0x30, 0x00})})})},
    {"binding value past its binding",
     Seq({Int({0}), Text("public"),
          Tlv(0xA2, {Int({1}), Int({0}), Int({0}), Seq({Seq({Oid({0x2B}), Raw({0x04, 0x09, 0x41})})})})})},
    {"malformed trailer", [] {
         // A message with an empty list is valid by itself, so only the lone tag byte after it can
         // make the analysis fail: the root must cover all received bytes.
         Bytes b = Message(0xA2, 0, 0, {});
         b.push_back(0x04);
         return b;
     }()},
};

TEST(SNMPPacketTest, MisshapenMessagesFailAndKeepNothing) {
    for (const ShapeCase& c : kMisshapen) {
        const auto packet = Analysed(c.bytes, -1);
        // The helper returns a null packet when Create fails, and the checks below would then
        // dereference it.
        ASSERT_NE(packet, nullptr) << c.what;
        EXPECT_EQ(packet->DecodeResult(), SNMPPacket::kDecodeFailed) << c.what;
        EXPECT_EQ(packet->Bindings(), nullptr) << c.what;
        EXPECT_EQ(packet->BindingCount(), 0) << c.what;
    }
}

TEST(SNMPPacketTest, RequestIdOfTwoBytesIsMalformed) {
    // The two messages differ only in the request id. 02 01 01 is accepted, which shows that the
    // rest is sound and that the second fails for its two-byte id alone.
    const Bytes list = Seq({Seq({Oid({0x2B}), Null()})});
    Analysed(Seq({Int({0}), Text("public"), Tlv(0xA2, {Raw({0x02, 0x01, 0x01}), Int({0}), Int({0}), list})}),
             0);
    // 02 02 01 00: request id 256.
    Analysed(
        Seq({Int({0}), Text("public"), Tlv(0xA2, {Raw({0x02, 0x02, 0x01, 0x00}), Int({0}), Int({0}), list})}),
        -1);
}

TEST(SNMPPacketTest, AnalyseAgainStartsAfresh) {
    // Non-zero error fields and one binding make leftovers visible: if the second Analyse appended
    // to the first result, the count would be 2.
    const Bytes bytes = Message(0xA2, 3, 1, {Seq({Oid({0x2B}), Null()})});
    const auto packet = Analysed(bytes, 0);
    EXPECT_EQ(packet->Analyse(), 0);
    EXPECT_EQ(packet->ErrorStatus(), 3);
    EXPECT_EQ(packet->BindingCount(), 1);
}

TEST(SNMPPacketTest, CreateRefusesMissingData) {
    EXPECT_EQ(SNMPPacket::Create(nullptr, 4), nullptr);
    const BYTE byte = 0x30;
    EXPECT_EQ(SNMPPacket::Create(&byte, -1), nullptr);
    // Null is accepted when the size is 0, as there is nothing to read. The packet exists, but its
    // analysis fails because there is no root element.
    const auto empty = SNMPPacket::Create(nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Analyse(), -1);
}

} // namespace
