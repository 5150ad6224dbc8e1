// Tests of the system code page: its choice, round trips in 932 and 1252, buffer rules, bad input.
#include "host/base/CodePage.h"

#include "host/base/LastError.h"

#include "testing/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace host {
namespace {

// Sets the locale and code page variables for one case, and clears them after.
class CodePageTest : public ::testing::Test {
protected:
    // Without this the locale of the machine running the tests would decide GetACP and change the
    // expected results.
    void SetUp() override {
        for (const char* name : {"ORB_CODEPAGE", "LC_ALL", "LC_CTYPE", "LANG"})
            env_.Clear(name);
    }
    void Set(const char* name, const char* value) { env_.Set(name, value); }
    void UseCodePage(const char* cp) { env_.Set("ORB_CODEPAGE", cp); }
    orbtest::ScopedEnvironment env_;
};

// One row: the values for ORB_CODEPAGE, LC_ALL and LANG, null standing for no value, and the page
// GetACP must then answer.
struct AcpCase {
    const char* setting;
    const char* lcAll;
    const char* lang;
    UINT expected;
};

// An offered page in ORB_CODEPAGE wins, then LC_ALL, then LANG. The language decides and not the
// encoding: ja_JP.eucJP gives 932 just as ja_JP.UTF-8 does.
TEST_F(CodePageTest, SystemCodePageFollowsSettingThenLocale) {
    const AcpCase cases[] = {
        {nullptr, nullptr, nullptr, 1252},      {nullptr, nullptr, "ja_JP.UTF-8", 932},
        {nullptr, "ja_JP.eucJP", "C", 932},     {nullptr, "en_US.UTF-8", "ja_JP.UTF-8", 1252},
        {"1252", nullptr, "ja_JP.UTF-8", 1252}, {"932", nullptr, "de_DE.UTF-8", 932},
        {"437", nullptr, "ja_JP.UTF-8", 932}, // not a code page the host offers: the locale decides
    };
    for (const auto& c : cases) {
        // All three are set on each pass, so no row inherits a value from the one before. GetACP
        // has to follow the change at once, so an answer kept from its first call would fail here.
        Set("ORB_CODEPAGE", c.setting);
        Set("LC_ALL", c.lcAll);
        Set("LANG", c.lang);
        EXPECT_EQ(GetACP(), c.expected) << (c.setting ? c.setting : "-") << " " << (c.lcAll ? c.lcAll : "-")
                                        << " " << (c.lang ? c.lang : "-");
    }
}

// The rows sit just inside and just outside the two lead ranges of 932, 0x81 to 0x9F and 0xE0 to
// 0xFC.
TEST_F(CodePageTest, LeadBytesExistOnlyInCodePage932) {
    const struct {
        BYTE byte;
        bool lead;
    } cases[] = {{0x40, false}, {0x80, false}, {0x81, true}, {0x9F, true}, {0xA0, false},
                 {0xDF, false}, {0xE0, true},  {0xFC, true}, {0xFD, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsDBCSLeadByteEx(932, c.byte), c.lead ? TRUE : FALSE) << int(c.byte);
        EXPECT_EQ(IsDBCSLeadByteEx(1252, c.byte), FALSE) << int(c.byte);
    }
    UseCodePage("932");
    EXPECT_EQ(IsDBCSLeadByte(0x83), TRUE);
    EXPECT_EQ(IsDBCSLeadByteEx(CP_ACP, 0x83), TRUE);
    UseCodePage("1252");
    EXPECT_EQ(IsDBCSLeadByte(0x83), FALSE);
}

// Japanese text, including characters where Windows' code page 932 differs from plain Shift-JIS
// (the circled one, the wave dash, the backslash).
TEST_F(CodePageTest, JapaneseRoundTripsThroughCodePage932) {
    UseCodePage("932");
    const std::string utf8 = "日本語テキスト ①～\\";
    const std::string sjis = "\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67 \x87\x40\x81\x60\\";
    EXPECT_EQ(Utf8ToAcp(utf8), sjis);
    EXPECT_EQ(AcpToUtf8(sjis), utf8);

    // A length of -1 converts up to and including the NUL, so wide is terminated and can be passed
    // on with -1 below.
    WCHAR wide[32];
    int units = MultiByteToWideChar(932, 0, sjis.c_str(), -1, wide, 32);
    ASSERT_EQ(units, 12); // 11 characters and the NUL
    EXPECT_EQ(wide[0], u'日');
    EXPECT_EQ(wide[8], u'\u2460');
    EXPECT_EQ(wide[9], u'\uFF5E');
    EXPECT_EQ(wide[10], u'\\');
    char back[32];
    // Nine characters take two bytes each, the space and the backslash one each: 20 bytes, and the
    // NUL makes 21.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, wide, -1, back, sizeof back, nullptr, nullptr), 21);
    EXPECT_EQ(std::string(back), sjis);
}

TEST_F(CodePageTest, LatinRoundTripsThroughCodePage1252) {
    UseCodePage("1252");
    const std::string utf8 = "café € naïve ß \xC2\x81";
    const std::string latin = "caf\xE9 \x80 na\xEFve \xDF \x81"; // 0x81 is undefined and kept as U+0081
    EXPECT_EQ(Utf8ToAcp(utf8), latin);
    EXPECT_EQ(AcpToUtf8(latin), utf8);
    // Covers each byte but NUL, the undefined ones included, since those map to the code point of
    // the same number and back.
    for (int byte = 1; byte < 256; ++byte) {
        char in = static_cast<char>(byte);
        WCHAR unit = 0;
        ASSERT_EQ(MultiByteToWideChar(1252, 0, &in, 1, &unit, 1), 1) << byte;
        char out = 0;
        // Starts as TRUE so that the check below shows the call itself cleared it.
        BOOL defaulted = TRUE;
        ASSERT_EQ(WideCharToMultiByte(1252, 0, &unit, 1, &out, 1, nullptr, &defaulted), 1) << byte;
        EXPECT_EQ(out, in) << byte;
        EXPECT_EQ(defaulted, FALSE) << byte;
    }
}

TEST_F(CodePageTest, BufferSizeRules) {
    const char* text = "printer";
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0), 8); // the NUL counts
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 7, nullptr, 0), 7);
    WCHAR small[4];
    // Cleared first, so the code read afterwards must come from the call under test.
    SetLastError(0);
    // Eight units do not fit in four. The answer is 0, not the number that would have fitted.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, small, 4), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    const WCHAR* wide = u"\u65E5\u672C"; // two characters, two bytes each in 932, three in UTF-8
    // Two characters of two bytes and the NUL give 5. The next call passes an explicit length of
    // 2, so no NUL is counted and 2 times 3 gives 6.
    EXPECT_EQ(WideCharToMultiByte(932, 0, wide, -1, nullptr, 0, nullptr, nullptr), 5);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, 2, nullptr, 0, nullptr, nullptr), 6);
    char bytes[4];
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(932, 0, wide, -1, bytes, 4, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    // A length of 0 is an error, not an empty text, and a page the host does not offer, here 850,
    // is refused with the same code.
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, 0, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(MultiByteToWideChar(850, 0, text, -1, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(CodePageTest, InvalidInputIsReplacedOrRefused) {
    WCHAR wide[8];
    // The literal is split because the hex escape would otherwise take the b as a further digit.
    // The bad byte becomes one U+FFFD, so three bytes still give three units.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0,
                                  "a\xFF"
                                  "b",
                                  3, wide, 8),
              3);
    EXPECT_EQ(wide[1], u'\uFFFD');
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS,
                                  "a\xFF"
                                  "b",
                                  3, wide, 8),
              0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
    // Code page 932 has its own replacement, U+30FB, where UTF-8 input gets U+FFFD.
    EXPECT_EQ(MultiByteToWideChar(932, 0, "a\x83", 2, wide, 8), 2); // a lead byte with nothing after
    EXPECT_EQ(wide[1], u'\u30FB');

    char bytes[16];
    BOOL defaulted = FALSE;
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"a\u65E5b", 3, bytes, 16, nullptr, &defaulted), 3);
    EXPECT_EQ(std::string(bytes, 3), "a?b");
    EXPECT_EQ(defaulted, TRUE);
    // A default character given by the caller takes the place of the question mark.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"\u65E5", 1, bytes, 16, "#", nullptr), 1);
    EXPECT_EQ(bytes[0], '#');

    const WCHAR smiley[] = {0xD83D, 0xDE00, 0};
    // The surrogate pair is one character of four bytes, and the NUL makes five.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, smiley, -1, bytes, 16, nullptr, nullptr), 5);
    EXPECT_EQ(std::string(bytes), "\xF0\x9F\x98\x80");
    const WCHAR lone[] = {u'x', 0xD83D, u'y'};
    // A surrogate without its partner becomes U+FFFD, three bytes in UTF-8: 1 + 3 + 1 = 5.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 3, bytes, 16, nullptr, nullptr), 5);
    EXPECT_EQ(std::string(bytes, 5), "x\xEF\xBF\xBDy");
    SetLastError(0);
    // The same call fails once it asks for the defaulted flag, which is not accepted together with
    // CP_UTF8.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, 3, bytes, 16, nullptr, &defaulted), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// By offset the text is a at 0, one double-byte character at 1 and 2, b at 3 and the NUL at 4.
TEST_F(CodePageTest, CharNextAndPrevStepOverDoubleByteCharacters) {
    const char text[] = "a\x83\x41"
                        "b";
    UseCodePage("932");
    EXPECT_EQ(CharNextA(text), text + 1);
    EXPECT_EQ(CharNextA(text + 1), text + 3);
    EXPECT_EQ(CharNextA(text + 4), text + 4); // at the NUL
    EXPECT_EQ(CharPrevA(text, text + 4), text + 3);
    // The trail byte 0x41 is also the letter A, so a step back must recognise the lead byte before
    // it instead of stopping at offset 2.
    EXPECT_EQ(CharPrevA(text, text + 3), text + 1);
    EXPECT_EQ(CharPrevA(text, text + 1), text);
    EXPECT_EQ(CharPrevA(text, text), text);
    const char cut[] = "\x83";
    EXPECT_EQ(CharNextA(cut), cut + 1); // a lead byte before the NUL is one character
    // In 1252 the same bytes are single characters, so steps now land between the two halves of
    // the pair.
    UseCodePage("1252");
    EXPECT_EQ(CharNextA(text + 1), text + 2);
    EXPECT_EQ(CharPrevA(text, text + 3), text + 2);
}

// Random bytes in every code page: the size a query answers is the size the conversion fills, and
// no conversion writes past the buffer it is given.
TEST_F(CodePageTest, RandomBytesConvertWithinTheSizesAnswered) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(932);
    for (UINT cp : {932u, 1252u, CP_UTF8}) {
        for (int round = 0; round < 400; ++round) {
            std::string bytes(1 + random() % 40, '\0');
            // About a quarter of the bytes are drawn from 0x81 to 0x9F, which are lead bytes in
            // 932, so that whole and broken pairs both turn up often.
            for (char& b : bytes)
                b = static_cast<char>(random() % 4 == 0 ? 0x81 + random() % 0x1F : random() % 256);
            int length = static_cast<int>(bytes.size());
            int units = MultiByteToWideChar(cp, 0, bytes.data(), length, nullptr, 0);
            ASSERT_GT(units, 0) << cp;
            // A unit uses up at least one byte; even a four-byte UTF-8 character makes just two
            // units.
            ASSERT_LE(units, length) << cp;
            // The extra element at the end is a guard: the conversion is told of one element
            // fewer, so a changed # means it wrote too far.
            std::vector<WCHAR> wide(static_cast<size_t>(units) + 1, u'#');
            ASSERT_EQ(MultiByteToWideChar(cp, 0, bytes.data(), length, wide.data(), units), units) << cp;
            ASSERT_EQ(wide[static_cast<size_t>(units)], u'#') << cp;

            int back = WideCharToMultiByte(cp, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
            ASSERT_GT(back, 0) << cp;
            std::vector<char> narrow(static_cast<size_t>(back) + 1, '#');
            ASSERT_EQ(WideCharToMultiByte(cp, 0, wide.data(), units, narrow.data(), back, nullptr, nullptr),
                      back);
            ASSERT_EQ(narrow[static_cast<size_t>(back)], '#') << cp;
            // The other pages are left out because broken sequences there turn into replacement
            // characters and do not come back as they were.
            if (cp == 1252) { // every byte is a character there, so the bytes come back unchanged
                ASSERT_EQ(std::string(narrow.data(), static_cast<size_t>(back)), bytes);
            }
        }
    }
}

} // namespace
} // namespace host
