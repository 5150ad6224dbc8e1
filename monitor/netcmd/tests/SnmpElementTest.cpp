// Tests of BER elements: primitive and constructed ones, large trees, malformed and invalid lengths.
#include "monitor/netcmd/SnmpElement.h"

#include "monitor/netcmd/tests/BerBuilder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using bertest::Bytes;
using host::BYTE;

int ParseBytes(SnmpElement& element, const Bytes& bytes) {
    // An exact-size heap copy, so that the sanitizers see any read past the end.
    EXPECT_EQ(element.SetEncoding(bytes.data(), static_cast<int>(bytes.size())), 1);
    return element.Parse();
}

TEST(SnmpElementTest, MissingOrTooShortEncodingAnswersZero) {
    SnmpElement element;
    EXPECT_EQ(element.Parse(), 0);
    const BYTE one[] = {0x02};
    ASSERT_EQ(element.SetEncoding(one, 1), 1);
    EXPECT_EQ(element.Parse(), 0);
    EXPECT_EQ(element.SetEncoding(nullptr, 3), 0);
    EXPECT_EQ(element.SetEncoding(one, -1), 0);
    EXPECT_EQ(element.Parse(), 0);
}

TEST(SnmpElementTest, PrimitiveElementCopiesItsContents) {
    SnmpElement element;
    // Bytes past the declared contents belong to the encoding but not to the contents.
    EXPECT_EQ(ParseBytes(element, {0x02, 0x02, 0x01, 0x2C, 0xEE}), 5);
    EXPECT_EQ(element.Tag(), 0x02);
    EXPECT_EQ(element.Length().Value(), 2);
    ASSERT_EQ(element.ContentsSize(), 2);
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the comma inside the braces.
    EXPECT_EQ(Bytes(element.Contents(), element.Contents() + 2), (Bytes{0x01, 0x2C}));
    EXPECT_EQ(element.ChildCount(), 0u);

    // The element is reused, so this also shows that a new encoding replaces the two content bytes
    // of the previous one.
    EXPECT_EQ(ParseBytes(element, {0x04, 0x00}), 2);
    EXPECT_EQ(element.ContentsSize(), 0);
}

TEST(SnmpElementTest, ConstructedElementHoldsItsChildrenInOrder) {
    using namespace bertest;
    const Bytes value(300, 0x41);
    const Bytes bytes = Seq({Int({0x05}), Tlv(0xA2, {Int({0x01, 0x00}), Octets(value)}), Null()});
    SnmpElement root;
    ASSERT_EQ(ParseBytes(root, bytes), static_cast<int>(bytes.size()));
    ASSERT_EQ(root.ChildCount(), 3u);
    EXPECT_EQ(root.ContentsSize(), 0);
    EXPECT_EQ(root.Child(0)->Tag(), 0x02);
    const SnmpElement* pdu = root.Child(1);
    EXPECT_EQ(pdu->Tag(), 0xA2);
    ASSERT_EQ(pdu->ChildCount(), 2u);
    EXPECT_EQ(pdu->Child(1)->Length().Size(), 3); // 82 01 2C
    EXPECT_EQ(pdu->Child(1)->ContentsSize(), 300);
    EXPECT_EQ(pdu->Child(1)->EncodingSize(), 304);
    EXPECT_EQ(root.Child(2)->Tag(), 0x05);
    EXPECT_EQ(root.Child(3), nullptr);

    // New bytes drop the tree.
    ASSERT_EQ(root.SetEncoding(nullptr, 0), 1);
    EXPECT_EQ(root.ChildCount(), 0u);
    EXPECT_EQ(root.Parse(), 0);
}

// Far more elements than a typical answer has, parsed twice: every child is where its bytes say.
TEST(SnmpElementTest, LargeTreeParsesWholeAndAgain) {
    using namespace bertest;
    Bytes list;
    for (int n = 0; n < 300; ++n) {
        const Bytes binding = Seq({Oid({0x2B, static_cast<BYTE>(n & 0x7F)}), Octets(Bytes(n % 40, 0x42))});
        list.insert(list.end(), binding.begin(), binding.end());
    }
    const Bytes bytes = Tlv(0x30, {list});
    SnmpElement root;
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(ParseBytes(root, bytes), static_cast<int>(bytes.size()));
        ASSERT_EQ(root.ChildCount(), 300u);
        for (std::size_t n = 0; n < 300; ++n) {
            const SnmpElement* binding = root.Child(n);
            ASSERT_EQ(binding->ChildCount(), 2u) << n;
            EXPECT_EQ(binding->Child(0)->Contents()[1], n & 0x7F) << n;
            EXPECT_EQ(binding->Child(1)->ContentsSize(), static_cast<int>(n % 40)) << n;
        }
    }
    EXPECT_EQ(root.Parse(), static_cast<int>(bytes.size()));
    EXPECT_EQ(root.Child(299)->Child(1)->ContentsSize(), 299 % 40);
}

// Tries each of the 256 tag values. A SET (0x31) and the application tags 0x60 to 0x7F count as
// primitive here, although BER marks them as constructed with bit 0x20.
TEST(SnmpElementTest, ConstructedTagsAreSequenceAndContextConstructed) {
    for (int tag = 0; tag < 256; ++tag) {
        const bool constructed = tag == 0x30 || (tag >= 0xA0 && tag <= 0xBF) || tag >= 0xE0;
        EXPECT_EQ(SnmpElement::IsConstructedTag(static_cast<BYTE>(tag)), constructed) << tag;
    }
}

struct MalformedCase {
    const char* what;
    Bytes bytes;
};

// Each child must fit in its parent and not merely in the buffer. In 30 05 A2 03 02 02 01 the
// innermost element announces two bytes where its parent has one left. In the last case the root
// ends after five bytes and a lone tag follows; a constructed root refuses that, while a primitive
// one accepts a spare byte, as the 0xEE above shows.
const MalformedCase kMalformed[] = {
    {"primitive contents past the end", {0x04, 0x05, 0x41, 0x42}},
    {"long length past the end", {0x04, 0x82, 0x01, 0x00, 0x41}},
    {"long length bytes missing", {0x04, 0x82, 0x01}},
    {"length beyond int", {0x04, 0x84, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}},
    {"child past its parent", {0x30, 0x04, 0x02, 0x05, 0x01, 0x02}},
    {"child past the end", {0x30, 0x03, 0x02, 0x01}},
    {"child without a length byte", {0x30, 0x01, 0x02}},
    {"child's long length bytes missing", {0x30, 0x02, 0x04, 0x81}},
    {"child's length beyond int", {0x30, 0x06, 0x04, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}},
    {"grandchild past its parent", {0x30, 0x05, 0xA2, 0x03, 0x02, 0x02, 0x01}},
    {"primitive grandchild past its contents", {0x30, 0x04, 0x30, 0x02, 0x04, 0x01}},
    {"trailing half element", {0x30, 0x03, 0x02, 0x01, 0x00, 0x04}},
};

TEST(SnmpElementTest, MalformedEncodingsAnswerMinusOne) {
    for (const MalformedCase& c : kMalformed) {
        SnmpElement element;
        EXPECT_EQ(ParseBytes(element, c.bytes), -1) << c.what;
    }
}

TEST(SnmpElementTest, InvalidLengthFormCountsAsOneByteHeaderAndNoContents) {
    SnmpElement element;
    EXPECT_EQ(ParseBytes(element, {0x04, 0x80, 0x41}), 3);
    EXPECT_EQ(element.ContentsSize(), 0);
    EXPECT_FALSE(element.Length().IsValid());

    // Inside a constructed element such a child is one byte long; the next child follows it.
    EXPECT_EQ(ParseBytes(element, {0x30, 0x03, 0x04, 0x85, 0x00}), 5);
    // With 0x85 refused as a length, the first child is the single byte 04. Parsing resumes at 85,
    // now read as a tag, with 00 as its length.
    ASSERT_EQ(element.ChildCount(), 2u);
    EXPECT_EQ(element.Child(0)->EncodingSize(), 1);
    EXPECT_EQ(element.Child(1)->Tag(), 0x85);
}

// Wraps a NULL element in `depth` SEQUENCEs; for a depth of 2 the result is 30 04 30 02 05 00.
Bytes Nested(int depth) {
    Bytes bytes{0x05, 0x00};
    for (int i = 0; i < depth; ++i)
        bytes = bertest::Seq({bytes});
    return bytes;
}

TEST(SnmpElementTest, NestingIsBounded) {
    SnmpElement element;
    const Bytes deepest = Nested(SnmpElement::kMaxDepth);
    EXPECT_EQ(ParseBytes(element, deepest), static_cast<int>(deepest.size()));
    EXPECT_EQ(ParseBytes(element, Nested(SnmpElement::kMaxDepth + 1)), -1);
}

} // namespace
