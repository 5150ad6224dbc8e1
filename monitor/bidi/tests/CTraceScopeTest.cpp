// Tests of the trace: the layout of nested scopes and dumps, the category mask.
#include "monitor/bidi/CTraceScope.h"

#include "host/base/Paths.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

class TraceTest : public ::testing::Test {
protected:
    // The mask outlives a test, so it goes back to 0 here; NothingIsWrittenWithTheMaskOff relies
    // on that and never sets it.
    void TearDown() override { SetTraceMask(0); }

    // The trace file with CR LF made LF.
    std::string TraceText() {
        // Binary mode keeps the CR characters, which the loop below has to see to check the line
        // ends.
        std::ifstream in(host::ResolvePath("C:\\ORB3.LOG"), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string lf;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r') {
                EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "a CR only before an LF";
                continue;
            }
            if (text[i] == '\n') {
                EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "every LF is written as CR LF";
            }
            lf += text[i];
        }
        return lf;
    }

    // Every time stamp "%010u." made 0000123456, so that entries compare with the documented example.
    static std::string Stamped(std::string text) {
        // A stamp is ten digits, a dot and one category digit, so it starts 12 characters before
        // its ": ". In "0000004711.1: Outer" the colon is at 12, the dot at 10 and the start at 0.
        // The replacement has the same length, so the position stays valid.
        for (std::size_t at = 0; (at = text.find(": ", at)) != std::string::npos; at += 2) {
            if (at < 12 || text[at - 2] != '.')
                continue;
            const std::size_t start = at - 12;
            bool digits = true;
            for (std::size_t i = start; i < start + 10; ++i)
                digits = digits && text[i] >= '0' && text[i] <= '9';
            // Only a stamp at the start of a line counts, so a ": " inside a message, as in
            // "nSameStatus : 3", changes nothing.
            if (digits && (start == 0 || text[start - 1] == '\n'))
                text.replace(start, 10, "0000123456");
        }
        return text;
    }

    orbtest::TempRoot root;
};

TEST_F(TraceTest, DumpInsideANestedScopeHasTheDocumentedLayout) {
    // Category n is written when bit n of the mask is set: mask 2 lets category 1 through and
    // holds back category 0.
    SetTraceMask(2);
    {
        CTraceScope outer("Outer", 1);
        {
            CTraceScope scope("CStatusThread::GetStatus", 1);
            const unsigned char bytes[] = {0x41, 0x0A, 0x42};
            TraceDump(scope, bytes, sizeof bytes);
        }
    }
    // A full row of bytes takes 49 characters: 32 digits, 15 blanks and 2 for the middle dash.
    // Three bytes use 8, which leaves the 41 blanks; the text column is filled up with 13 more.
    // The byte 0x0A shows as a dot.
    const std::string expected =
        "0000123456.1: \n"
        "0000123456.1: ---\n"
        "0000123456.1: Outer\n"
        "0000123456.1:   \n"
        "0000123456.1:   ---\n"
        "0000123456.1:   CStatusThread::GetStatus\n"
        "0000123456.1:           00 01 02 03 04 05 06 07 - 08 09 0A 0B 0C 0D 0E 0F"
        "   0123456789ABCDEF\n"
        "                  -----+--+--+--+--+--+--+--+--+-+--+--+--+--+--+--+--+--+-+"
        "----------------+\n"
        "                  0000: 41 0a 42" +
        std::string(41, ' ') + "   A.B" + std::string(13, ' ') +
        "\n"
        "0000123456.1:   ---\n"
        "0000123456.1: ---\n";
    EXPECT_EQ(Stamped(TraceText()), expected);
}

TEST_F(TraceTest, MaskSelectsCategoriesAndLargeCategoriesCountAsZero) {
    SetTraceMask(2);
    {
        CTraceScope ui("UiOnly", 0);
        EXPECT_EQ(TraceLine(ui, "hidden %d\n", 1), 0);
        // Category 7 becomes 0, and bit 0 is not in mask 2, so the scope is inactive.
        CTraceScope seven("Seven", 7);
        EXPECT_EQ(seven.m_dwCategory, 0u);
        EXPECT_FALSE(seven.m_bActive);
        CTraceScope status("Shown", 1);
        EXPECT_EQ(TraceLine(status, "nSameStatus : %d\n", 3), 1);
    }
    const std::string text = Stamped(TraceText());
    EXPECT_EQ(text.find("hidden"), std::string::npos);
    EXPECT_EQ(text.find("UiOnly"), std::string::npos);
    // The two blanks of indent belong to "Shown" alone: the inactive scopes around it add no
    // depth.
    EXPECT_NE(text.find("0000123456.1:   nSameStatus : 3\n"), std::string::npos);
}

TEST_F(TraceTest, NullNameWritesOnlyTheOpeningRuleAndSeventeenBytesMakeTwoRows) {
    SetTraceMask(1);
    {
        CTraceScope scope(nullptr, 0);
        unsigned char bytes[17];
        // The values run from 0x30 to 0x40, so the 17th byte is '@' and opens the second row at
        // offset 0010.
        for (int i = 0; i < 17; ++i)
            bytes[i] = static_cast<unsigned char>(0x30 + i);
        TraceDump(scope, bytes, sizeof bytes);
        TraceDump(scope, nullptr, 4);
        TraceDump(scope, bytes, 0);
    }
    const std::string text = Stamped(TraceText());
    // The blanks stand for 7 missing bytes (21), the middle gap (2) and the 8 bytes of the right
    // half (24).
    const std::string second = "                0010: 40" + std::string(21, ' ') + "  " +
                               std::string(24, ' ') + "   @" + std::string(15, ' ') + "\n";
    EXPECT_NE(text.find(second), std::string::npos) << text;
    // Searching backwards from position 0 can match only at the very start, so the dump's heading
    // must follow the rule with no name line between.
    EXPECT_EQ(
        text.rfind("0000123456.0: \n0000123456.0: ---\n0000123456.0:" + std::string(9, ' ') + "00 01", 0), 0u)
        << text;
}

TEST_F(TraceTest, NothingIsWrittenWithTheMaskOff) {
    {
        CTraceScope scope("Quiet", 0);
        EXPECT_EQ(TraceLine(scope, "x\n"), 0);
    }
    // The stream is good only if the file could be opened, so even creating an empty log would
    // fail here.
    std::ifstream in(host::ResolvePath("C:\\ORB3.LOG"));
    EXPECT_FALSE(in.good());
}

} // namespace
