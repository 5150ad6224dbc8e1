// outside/'s BER and SNMP code against net-snmp's library: what net-snmp builds we decode, what we build
// net-snmp parses, and nothing malformed is read past its end.
#include "outside/ber/SnmpMessage.h"

#include "testing/NetSnmpPeer.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using netsnmppeer::Binding;
using netsnmppeer::Message;

const ber::Oid kCommandName{1, 3, 6, 1, 4, 1, 7342, 1, 1, 3, 1, 8, 1, 1, 2, 3, 7, 0, 0, 0x71, 0x77};

Binding Integer(ber::Oid name, std::uint8_t type, long value) {
    Binding b;
    b.name = std::move(name);
    b.type = type;
    b.integer = value;
    return b;
}

Binding Octets(ber::Oid name, std::string value) {
    Binding b;
    b.name = std::move(name);
    b.type = ber::kOctetString;
    b.octets = std::move(value);
    return b;
}

Binding Null(ber::Oid name) {
    Binding b;
    b.name = std::move(name);
    return b;
}

struct Case {
    const char* what;
    Message message;
};

std::vector<Case> Cases() {
    Binding objectId;
    objectId.name = {1, 3, 6, 1, 2, 1, 25, 3, 2, 1, 2, 1};
    objectId.type = ber::kObjectId;
    objectId.objectId = {1, 3, 6, 1, 2, 1, 25, 3, 1, 5};
    return {
        {"a one-byte request id", {0, "kestra", ber::kGetRequest, 1, 0, 0, {Null(kCommandName)}}},
        {"a two-byte request id", {0, "public", ber::kGetRequest, 200, 0, 0, {Null(kCommandName)}}},
        {"a four-byte request id",
         {1, "public", ber::kGetNextRequest, 0x7FFFFFFF, 0, 0, {Null({1, 3, 6, 1})}}},
        {"a negative request id", {0, "public", ber::kGetRequest, -3, 0, 0, {Null({1, 3, 6, 1, 2})}}},
        {"an error response",
         {0,
          "public",
          ber::kGetResponse,
          70000,
          ber::kNoSuchName,
          2,
          {Null({1, 3, 6, 1, 2, 1, 1, 1, 0}), Null({1, 3, 6, 1, 2, 1, 1, 2, 0})}}},
        {"long-form lengths (a 300-byte string)",
         {0,
          "public",
          ber::kGetResponse,
          5,
          0,
          0,
          {Octets({1, 3, 6, 1, 2, 1, 1, 1, 0}, std::string(300, 'x'))}}},
        {"values of every type",
         {1,
          std::string(130, 'c'),
          ber::kGetResponse,
          9,
          0,
          0,
          {Integer({1, 3, 6, 1, 2, 1, 43, 11, 1, 1, 9, 1, 1}, ber::kInteger, -2),
           Integer({1, 3, 6, 1, 2, 1, 43, 8, 2, 1, 10, 1, 2}, ber::kInteger, 123456),
           Integer({1, 3, 6, 1, 2, 1, 2, 2, 1, 10, 1}, ber::kCounter32, 0xFFFFFFFFL),
           Integer({1, 3, 6, 1, 2, 1, 1, 3, 0}, ber::kTimeTicks, 4000000000L),
           Octets({1, 3, 6, 1, 2, 1, 25, 3, 5, 1, 2, 1}, std::string("\x82\x00", 2)), objectId,
           Null({1, 3, 6, 1, 4, 1, 4294967295u, 0})}}},
    };
}

void ExpectSame(const ber::SnmpMessage& ours, const Message& theirs, const char* what) {
    EXPECT_EQ(ours.version, theirs.version) << what;
    EXPECT_EQ(ours.community, theirs.community) << what;
    EXPECT_EQ(ours.pduType, theirs.pduType) << what;
    EXPECT_EQ(ours.requestId, theirs.requestId) << what;
    EXPECT_EQ(ours.errorStatus, theirs.errorStatus) << what;
    EXPECT_EQ(ours.errorIndex, theirs.errorIndex) << what;
    ASSERT_EQ(ours.bindings.size(), theirs.bindings.size()) << what;
    for (std::size_t i = 0; i < ours.bindings.size(); ++i) {
        const ber::Binding& b = ours.bindings[i];
        const Binding& t = theirs.bindings[i];
        EXPECT_EQ(b.name, t.name) << what << " binding " << i;
        EXPECT_EQ(b.type, t.type) << what << " binding " << i;
        std::int64_t number = 0;
        std::string text;
        ber::Oid oid;
        if (ber::BindingInteger(b, &number))
            EXPECT_EQ(number, t.integer) << what << " binding " << i;
        else if (ber::BindingText(b, &text))
            EXPECT_EQ(text, t.octets) << what << " binding " << i;
        else if (ber::BindingOid(b, &oid))
            EXPECT_EQ(oid, t.objectId) << what << " binding " << i;
        else
            EXPECT_EQ(b.type, ber::kNull) << what << " binding " << i;
    }
}

ber::SnmpMessage Ours(const Message& m) {
    ber::SnmpMessage ours;
    ours.version = m.version;
    ours.community = m.community;
    ours.pduType = m.pduType;
    ours.requestId = m.requestId;
    ours.errorStatus = m.errorStatus;
    ours.errorIndex = m.errorIndex;
    for (const Binding& t : m.bindings) {
        ber::Binding b;
        b.name = t.name;
        b.type = t.type;
        if (t.type == ber::kInteger || t.type == ber::kCounter32 || t.type == ber::kTimeTicks) {
            // The contents of our own shortest encoding, without its tag and length.
            std::string element = ber::EncodeInteger(t.integer, t.type);
            b.value = element.substr(2);
        } else if (t.type == ber::kObjectId) {
            b.value = ber::EncodeObjectId(t.objectId).substr(2);
        } else {
            b.value = t.octets;
        }
        ours.bindings.push_back(std::move(b));
    }
    return ours;
}

TEST(Ber, DecodesWhatNetSnmpBuilds) {
    for (const Case& c : Cases()) {
        const std::string bytes = netsnmppeer::Build(c.message);
        ASSERT_FALSE(bytes.empty()) << c.what;
        ber::SnmpMessage decoded;
        ASSERT_TRUE(ber::DecodeSnmpMessage(bytes, &decoded)) << c.what;
        ExpectSame(decoded, c.message, c.what);
    }
}

TEST(Ber, BuildsWhatNetSnmpParses) {
    for (const Case& c : Cases()) {
        const std::string bytes = ber::EncodeSnmpMessage(Ours(c.message));
        Message parsed;
        ASSERT_TRUE(netsnmppeer::Parse(bytes, &parsed)) << c.what;
        ber::SnmpMessage again;
        ASSERT_TRUE(ber::DecodeSnmpMessage(bytes, &again)) << c.what;
        ExpectSame(again, parsed, c.what);
    }
}

TEST(Ber, IntegersTakeTheirShortestFormAndBackAgain) {
    const struct {
        std::int64_t value;
        std::string contents;
    } cases[] = {{0, std::string("\0", 1)},
                 {127, "\x7F"},
                 {128, std::string("\0\x80", 2)},
                 {-1, "\xFF"},
                 {-128, "\x80"},
                 {-129, "\xFF\x7F"},
                 {0x7FFFFFFF, "\x7F\xFF\xFF\xFF"},
                 {0xFFFFFFFFLL, std::string("\0\xFF\xFF\xFF\xFF", 5)}};
    for (const auto& c : cases) {
        EXPECT_EQ(ber::EncodeInteger(c.value).substr(2), c.contents) << c.value;
        std::int64_t back = 0;
        ASSERT_TRUE(ber::ReadInteger(c.contents, &back));
        EXPECT_EQ(back, c.value);
    }
}

TEST(Ber, MalformedInputIsRefusedWithoutReadingPastIt) {
    Message message = Cases()[5].message; // long-form lengths
    const std::string good = netsnmppeer::Build(message);
    ber::SnmpMessage decoded;
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(ber::DecodeSnmpMessage(good.substr(0, cut), &decoded)) << "cut at " << cut;
    EXPECT_FALSE(ber::DecodeSnmpMessage(good + '\0', &decoded)) << "a trailing byte";
    const std::string refused[] = {
        std::string("\x30\x80\x02\x01\x00\x00\x00", 7),              // the indefinite length form
        std::string("\x30\x85\x00\x00\x00\x00\x03\x02\x01\x00", 10), // a five-byte length
        std::string("\x30\x84\xFF\xFF\xFF\xF0\x02\x01\x00", 9),      // a length past the end
        std::string("\x30\x03\x02\x05\x00", 5),                      // a child past its parent
    };
    for (const std::string& bytes : refused)
        EXPECT_FALSE(ber::DecodeSnmpMessage(bytes, &decoded)) << bytes.size();
    ber::Oid oid;
    EXPECT_FALSE(ber::ReadObjectId("\x2B\x86", &oid)) << "an unfinished sub-identifier";
    EXPECT_FALSE(ber::ReadObjectId("\x2B\x90\x80\x80\x80\x00", &oid)) << "a sub-identifier past 32 bits";

    std::mt19937 random(24);
    for (int round = 0; round < 5000; ++round) {
        std::string mutated = good;
        for (int f = 0; f < 1 + static_cast<int>(random() % 4); ++f)
            mutated[random() % mutated.size()] = static_cast<char>(random());
        (void)ber::DecodeSnmpMessage(mutated.substr(0, random() % (mutated.size() + 1)), &decoded);
    }
}

TEST(Ber, OidTextRoundTrips) {
    ber::Oid oid;
    ASSERT_TRUE(ber::ParseOid(".1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1", &oid));
    EXPECT_EQ(ber::OidText(oid), "1.3.6.1.4.1.2699.1.2.1.2.1.1.3.1");
    for (const char* bad : {"", ".", "1..3", "1.3.", "1.x", "1.99999999999"})
        EXPECT_FALSE(ber::ParseOid(bad, &oid)) << bad;
}

} // namespace
