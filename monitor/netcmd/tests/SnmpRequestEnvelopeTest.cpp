// Tests of the command request: the envelope byte by byte, long communities, ids, missing bytes.
#include "monitor/netcmd/SnmpRequestEnvelope.h"

#include "monitor/netcmd/PrinterCommandBytes.h"
#include "monitor/netcmd/SNMPPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<host::BYTE>;

// The envelope as the printer expects it, written out byte by byte, for n command bytes.
Bytes ExpectedEnvelope(const Bytes& command) {
    // The nested lengths grow together by n. Without command bytes the object name has 19 bytes
    // (0x13), the binding 19 + 2 + 2 = 23 (0x17), the list 25 (0x19), the PDU 9 + 27 = 36 (0x24)
    // and the message 3 + 8 + 38 = 49 (0x31). This holds while 0x31 + n stays below 0x80 and each
    // command byte is below 0x80, so that it is its own subidentifier.
    const auto n = static_cast<host::BYTE>(command.size());
    Bytes bytes{0x30,
                static_cast<host::BYTE>(0x31 + n),
                0x02,
                0x01,
                0x00,
                0x04,
                0x06,
                'k',
                'e',
                's',
                't',
                'r',
                'a',
                0xA0,
                static_cast<host::BYTE>(0x24 + n),
                0x02,
                0x01,
                0x01,
                0x02,
                0x01,
                0x00,
                0x02,
                0x01,
                0x00,
                0x30,
                static_cast<host::BYTE>(0x19 + n),
                0x30,
                static_cast<host::BYTE>(0x17 + n),
                0x06,
                static_cast<host::BYTE>(0x13 + n),
                0x2B,
                0x06,
                0x01,
                0x04,
                0x01,
                0xB9,
                0x2E,
                0x01,
                0x01,
                0x03,
                0x01,
                0x08,
                0x01,
                0x01,
                0x02,
                0x03,
                0x07,
                0x00,
                0x00};
    for (const host::BYTE byte : command) // (an insert here trips GCC 12's -Warray-bounds)
        bytes.push_back(byte);
    bytes.push_back(0x05);
    bytes.push_back(0x00);
    return bytes;
}

TEST(SnmpRequestEnvelopeTest, ResetIsTheFiftyFiveByteEnvelope) {
    const Bytes envelope = BuildCommandRequestEnvelope("kestra", kNetworkResetCommand, 0);
    ASSERT_EQ(envelope.size(), 55u);
    EXPECT_EQ(envelope, ExpectedEnvelope({0x70, 0x00, 0x01, 0x00}));
}

// Command 7 has no bytes, so the id 0x77 does not appear either and the object name ends with the
// fixed prefix: 2 + 49 = 51 bytes.
TEST(SnmpRequestEnvelopeTest, CommandWithoutBytesIsTheFiftyOneByteEnvelope) {
    const Bytes envelope = BuildCommandRequestEnvelope("kestra", 7, 0x77);
    ASSERT_EQ(envelope.size(), 51u);
    EXPECT_EQ(envelope, ExpectedEnvelope({}));
}

// The second byte is the id passed in. Commands 1 and 3 share the first byte 0x70 and differ only
// in the third. Numbers outside 0 to 3, such as 4 and -1, yield no bytes rather than an error.
TEST(SnmpRequestEnvelopeTest, EveryCommandCarriesItsBytes) {
    const struct {
        int command;
        Bytes bytes;
    } cases[] = {
        {0, {0x71, 0x77}},
        {1, {0x70, 0x77, 0x01, 0x00}},
        {2, {0x73, 0x77, 0x05, 0x00}},
        {3, {0x70, 0x77, 0x00, 0x00}},
        {4, {}},
        {-1, {}},
    };
    for (const auto& c : cases) {
        const NetworkCommandBytes bytes = MakeNetworkCommandBytes(c.command, 0x77);
        EXPECT_EQ(Bytes(bytes.bytes, bytes.bytes + bytes.size), c.bytes) << c.command;
        EXPECT_EQ(BuildCommandRequestEnvelope("kestra", c.command, 0x77), ExpectedEnvelope(c.bytes))
            << c.command;
    }
}

TEST(SnmpRequestEnvelopeTest, EnvelopeIsAWellFormedGetRequest) {
    const Bytes envelope = BuildCommandRequestEnvelope("a-much-longer-community-name", 2, 0);
    const auto packet = SNMPPacket::Create(envelope.data(), static_cast<int>(envelope.size()));
    ASSERT_EQ(packet->Analyse(), 0);
    EXPECT_EQ(packet->Community(), "a-much-longer-community-name");
    EXPECT_EQ(packet->PduType(), 0xA0);
    EXPECT_EQ(packet->RequestId(), 1);
    ASSERT_EQ(packet->BindingCount(), 1);
    ASSERT_NE(packet->BindingName(0), nullptr);
    // The 19 bytes of the fixed prefix plus the four bytes of command 2.
    EXPECT_EQ(packet->BindingName(0)->ContentsSize(), 23);
    EXPECT_EQ(packet->BindingValue(0)->Tag(), 0x05);
}

TEST(SnmpRequestEnvelopeTest, LongCommunityTakesTheLongLengthForm) {
    const std::string community(300, 'c');
    const Bytes envelope = BuildCommandRequestEnvelope(community, 0, 0);
    // 30 82 01 5B: version (3) + community (1 + 3 + 300) + the 40-byte PDU.
    ASSERT_EQ(envelope.size(), 351u);
    // These eight bytes end at the community's tag; its own length is in the long form too. The
    // PDU has only 38 content bytes and keeps one-byte lengths, so both forms occur in one
    // message.
    EXPECT_EQ(Bytes(envelope.begin(), envelope.begin() + 8),
              (Bytes{0x30, 0x82, 0x01, 0x5B, 0x02, 0x01, 0x00, 0x04}));
    const auto packet = SNMPPacket::Create(envelope.data(), static_cast<int>(envelope.size()));
    ASSERT_EQ(packet->Analyse(), 0);
    EXPECT_EQ(packet->Community(), community);
}

// Object name parts are written in base 128 with the top bit set on all but the last byte. 0x81 is
// 129 = 1 * 128 + 1 and takes two bytes, so the lengths around it must count encoded bytes and not
// command bytes.
TEST(SnmpRequestEnvelopeTest, IdOfEightBitsStaysOneSubidentifier) {
    const Bytes envelope = BuildCommandRequestEnvelope("kestra", 0, 0x81);
    // 71 then 0x81 in base 128: 81 01.
    EXPECT_EQ(Bytes(envelope.end() - 5, envelope.end()), (Bytes{0x71, 0x81, 0x01, 0x05, 0x00}));
}

// A null pointer with a positive count, or a negative count, gives an empty vector, which a caller
// can tell from a real envelope since that has at least its headers.
TEST(SnmpRequestEnvelopeTest, RefusesMissingCommandBytes) {
    EXPECT_TRUE(BuildSnmpRequestEnvelope("kestra", nullptr, 2).empty());
    const host::BYTE command[] = {0x71};
    EXPECT_TRUE(BuildSnmpRequestEnvelope("kestra", command, -1).empty());
}

// The second byte carries the id and the last one the command number, between the fixed 0xFF and
// 0xC3. The reset block takes no id: it has 0xFF in that place and 0xC4 as its third byte.
TEST(PrinterCommandBytesTest, LocalBlocks) {
    EXPECT_EQ(MakeLocalCommandBlock(3, 0x77), (std::array<host::BYTE, 4>{0xFF, 0x77, 0xC3, 0x03}));
    EXPECT_EQ(MakeLocalCommandBlock(0, 0x00), (std::array<host::BYTE, 4>{0xFF, 0x00, 0xC3, 0x00}));
    EXPECT_EQ(MakeLocalResetBlock(), (std::array<host::BYTE, 4>{0xFF, 0xFF, 0xC4, 0x00}));
}

} // namespace
