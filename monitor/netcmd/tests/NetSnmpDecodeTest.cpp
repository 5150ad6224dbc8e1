// Messages written by net-snmp's library, as a real agent sends them, read by our packet.
#include "monitor/netcmd/SNMPPacket.h"

#include "monitor/netcmd/CommandObject.h"
#include "monitor/netcmd/IsTargetCommandResponce.h"
#include "monitor/netcmd/tests/BerBuilder.h"
#include "monitor/netcmd/tests/NetSnmpMessage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace netsnmptest;
using host::BYTE;

// Every number in this tail is below 128 and so encodes as one byte, which makes the encoded name
// end in exactly these eight bytes.
const Oid kCommandName = CommandObjectOid({3, 7, 0, 0, 0x70, 0x77, 0x01, 0x00});
const Oid kSysDescr{1, 3, 6, 1, 2, 1, 1, 1, 0};
const Oid kPrinterStatus{1, 3, 6, 1, 2, 1, 25, 3, 5, 1, 1, 1};

// The mark is present for any size above 5, so Marked(19) is refused for its length alone.
Bytes Marked(int size) {
    return bertest::AnswerValue(size);
}

// The two results are kept apart because a message can be well formed and still not be the wanted
// answer: a general error analyses to 0 and is recognised as 0.
struct DecodeCase {
    const char* what;
    Message message;
    int analysed;   // Analyse's result
    int recognised; // IsTargetCommandResponce's result
};

// The defaults describe a successful response to request 1, so a case names just what it changes.
Message With(std::vector<Binding> bindings, long requestId = 1, long errorStatus = 0, long errorIndex = 0) {
    Message message;
    message.bindings = std::move(bindings);
    message.requestId = requestId;
    message.errorStatus = errorStatus;
    message.errorIndex = errorIndex;
    return message;
}

Message WithCommunity(std::string community, std::vector<Binding> bindings) {
    Message message = With(std::move(bindings));
    message.community = std::move(community);
    return message;
}

// Sizes are picked for their encoding: 200 is 81 C8 and 1000 is 82 03 E8, since 3 * 256 + 232 =
// 1000. BER integers are signed, so 127 is the largest request id that fits one byte, while 128
// needs a leading zero, 00 80. From there on Analyse is expected to answer -1, although net-snmp
// reads the same message.
const DecodeCase kCases[] = {
    {"the answer", With({OctetsBinding(kCommandName, Marked(20))}), 0, 1},
    {"long value: 81 C8", With({OctetsBinding(kCommandName, Marked(200))}), 0, 1},
    {"long value: 82 03 E8", With({OctetsBinding(kCommandName, Marked(1000))}), 0, 1},
    {"long community", WithCommunity(std::string(200, 'k'), {OctetsBinding(kCommandName, Marked(24))}), 0, 1},
    {"empty community", WithCommunity("", {OctetsBinding(kCommandName, Marked(24))}), 0, 1},
    {"foreign bindings first",
     With({OctetsBinding(kSysDescr, {'L', 'a', 's', 'e', 'r'}), IntegerBinding(kPrinterStatus, 3),
           NullBinding({1, 3, 6, 1, 2, 1, 1, 3, 0}), OctetsBinding(kCommandName, Marked(32))}),
     0, 1},
    {"several command objects, the last one marked",
     With({OctetsBinding(kCommandName, Marked(19)), OctetsBinding(kCommandName, Bytes(40, 0)),
           OctetsBinding(CommandObjectOid({3, 7, 0, 0, 0x71, 0x77}), Marked(21))}),
     0, 1},
    {"integers of several bytes",
     With({IntegerBinding(kPrinterStatus, 300), IntegerBinding(kPrinterStatus, -70000),
           IntegerBinding(kPrinterStatus, 2147483647L), OctetsBinding(kCommandName, Marked(20))}),
     0, 1},
    {"value of 19 bytes", With({OctetsBinding(kCommandName, Marked(19))}), 0, 0},
    {"value without the mark", With({OctetsBinding(kCommandName, bertest::AnswerValue(40, 0x76))}), 0, 0},
    {"no such name", With({NullBinding(kCommandName)}, 1, 2, 1), 0, 0},
    {"general error", With({OctetsBinding(kCommandName, Marked(20))}, 1, 5, 0), 0, 0},
    {"request id 127", With({OctetsBinding(kCommandName, Marked(20))}, 127), 0, 1},
    {"request id 128: 02 02 00 80", With({OctetsBinding(kCommandName, Marked(20))}, 128), -1, 0},
    {"request id of four bytes", With({OctetsBinding(kCommandName, Marked(20))}, 0x12345678), -1, 0},
    {"no bindings", With({}), 0, 0},
};

// Each message must first pass through net-snmp's own parser with the right number of bindings. A
// failure after that point lies in our reader and not in the test message.
TEST(NetSnmpDecodeTest, MessagesOfNetSnmpAreReadAsNetSnmpReadsThem) {
    Parser netsnmp;
    for (const DecodeCase& c : kCases) {
        const Bytes bytes = Build(c.message);
        ASSERT_FALSE(bytes.empty()) << c.what << ": net-snmp built nothing";
        const int size = static_cast<int>(bytes.size());
        const int bindings = static_cast<int>(c.message.bindings.size());
        ASSERT_EQ(netsnmp.Parse(bytes.data(), size), bindings) << c.what;

        const auto packet = SNMPPacket::Create(bytes.data(), size);
        ASSERT_EQ(packet->Analyse(), c.analysed) << c.what;
        // Recognition gets the raw bytes and not the packet above, so it is checked independently
        // of it.
        EXPECT_EQ(IsTargetCommandResponce(bytes.data(), size, kNetworkChannelId), c.recognised) << c.what;
        // A refused message has no fields to compare, so the accessors below are used just for
        // analysed ones.
        if (c.analysed != 0)
            continue;
        EXPECT_EQ(packet->Version(), 0) << c.what;
        EXPECT_EQ(packet->Community(), c.message.community) << c.what;
        EXPECT_EQ(packet->PduType(), 0xA2) << c.what;
        EXPECT_EQ(packet->RequestId(), c.message.requestId) << c.what;
        EXPECT_EQ(packet->ErrorStatus(), c.message.errorStatus) << c.what;
        EXPECT_EQ(packet->ErrorIndex(), c.message.errorIndex) << c.what;
        ASSERT_EQ(packet->BindingCount(), bindings) << c.what;
        for (int n = 0; n < bindings; ++n) {
            const Binding& binding = c.message.bindings[static_cast<std::size_t>(n)];
            // These must stop the test, since the pointers are dereferenced right after.
            ASSERT_NE(packet->BindingName(n), nullptr) << c.what << " binding " << n;
            ASSERT_NE(packet->BindingValue(n), nullptr) << c.what << " binding " << n;
            EXPECT_EQ(packet->BindingValue(n)->Tag(), binding.type) << c.what << " binding " << n;
            // Other value types are compared by tag here; the encoded bytes of integers are
            // checked in the next test.
            if (binding.type == kOctetString) {
                const SnmpElement& value = *packet->BindingValue(n);
                EXPECT_EQ(Bytes(value.Contents(), value.Contents() + value.ContentsSize()), binding.octets)
                    << c.what << " binding " << n;
            }
        }
    }
}

// Integers use the shortest two's complement form: 300 is 01 2C, -70000 is FE EE 90 (2^24 - 70000
// = 0xFEEE90), and -1 is the single byte FF. The packet hands out these bytes as received, without
// turning them into numbers.
TEST(NetSnmpDecodeTest, NamesAndIntegersKeepTheirEncodedBytes) {
    const Bytes bytes =
        Build(With({IntegerBinding(kPrinterStatus, 300), IntegerBinding(kPrinterStatus, -70000),
                    IntegerBinding(kPrinterStatus, -1), OctetsBinding(kCommandName, Marked(20))}));
    const auto packet = SNMPPacket::Create(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_EQ(packet->Analyse(), 0);
    ASSERT_EQ(packet->BindingCount(), 4);
    // Contents leave out the tag and length bytes, so the expected values below hold neither.
    const auto contents = [&](const SnmpElement* element) {
        return Bytes(element->Contents(), element->Contents() + element->ContentsSize());
    };
    EXPECT_EQ(contents(packet->BindingValue(0)), (Bytes{0x01, 0x2C}));
    EXPECT_EQ(contents(packet->BindingValue(1)), (Bytes{0xFE, 0xEE, 0x90}));
    EXPECT_EQ(contents(packet->BindingValue(2)), (Bytes{0xFF}));
    // 25 is one byte, 7342 two (B9 2E).
    EXPECT_EQ(contents(packet->BindingName(0)),
              (Bytes{0x2B, 0x06, 0x01, 0x02, 0x01, 0x19, 0x03, 0x05, 0x01, 0x01, 0x01}));
    // Compares net-snmp's encoding with the name written by hand in BerBuilder.h, so the two
    // helpers are checked against each other.
    EXPECT_EQ(contents(packet->BindingName(3)),
              bertest::CommandObjectName({0x03, 0x07, 0x00, 0x00, 0x70, 0x77, 0x01, 0x00}));
}

} // namespace
