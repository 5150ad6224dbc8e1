// Tests of orbmon's option parsing: every option in order, counted texts, cut values, typed lines.
#include "monitor/startup/CCommandLine.h"

#include "host/kernel/CommandLine.h"
#include "monitor/startup/ShellCommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The tests give option texts to CCommandLine and check three things: what GetOption reports at
// each index, which fields the constructor fills, and what RebuildOrbmonCommandLine makes of
// arguments typed in a shell. Two tables drive the parameterized suites, one with raw texts and
// one with typed words that are first rebuilt into such a text. The single tests cover repeated
// options, options that depend on each other, and values too long for their fields.
struct OptionCase {
    const char* text;
    std::vector<std::pair<std::string, std::string>> options; // name and value, in order
};

// GetOption walks the text option by option; each row lists every option it must find.
const OptionCase kOptionCases[] = {
    {"", {}},
    {"/R", {{"R", ""}}},
    {"/P \"Demo Printer\" /MON", {{"P", "Demo Printer"}, {"MON", ""}}},
    {"/P5 \"ab/cd\" /R", {{"P", "ab/cd"}, {"R", ""}}},
    {"/P \"ab/cd\" /R", {{"P", "ab/cd"}, {"R", ""}}},
    {"/P3 \"abcdef\" /MON", {{"P", "abc"}, {"MON", ""}}},
    {"/P name", {{"P", ""}}},
    {"/P9 \"ab\"", {{"P", ""}}},
    {"/P5 \"ab/cd\"", {{"P", "ab/cd"}}},
    {"/P4 \"a\"b\"\" /M2 \"xy\" /U", {{"P", "a\"b\""}, {"M", "xy"}, {"U", ""}}},
    {"/F \"N_L1.tmp\" /A \"N_L2.tmp\"", {{"F", "N_L1.tmp"}, {"A", "N_L2.tmp"}}},
    {"/mon /e", {{"mon", ""}, {"e", ""}}},
    {"/P\t\"tab\"", {{"P", "tab"}}},
};

class GetOptionTest : public ::testing::TestWithParam<OptionCase> {};

// GetOption returns the length of the value, so 0 means an option without one and -1 means no
// option at that index. A count after the name fixes the length: /P3 "abcdef" gives abc, and /P4
// lets a"b" keep its inner quotes. A count longer than the text, as in /P9 "ab", gives an empty
// value.
TEST_P(GetOptionTest, FindsEveryOptionInOrder) {
    const OptionCase& c = GetParam();
    CCommandLine line(c.text);
    std::string name, value;
    for (std::size_t n = 0; n < c.options.size(); ++n) {
        const int result = line.GetOption(static_cast<int>(n), name, value);
        EXPECT_EQ(name, c.options[n].first) << "option " << n;
        EXPECT_EQ(value, c.options[n].second) << "option " << n;
        EXPECT_EQ(result, static_cast<int>(value.size())) << "option " << n;
    }
    EXPECT_EQ(line.GetOption(static_cast<int>(c.options.size()), name, value), -1);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, GetOptionTest, ::testing::ValuesIn(kOptionCases));

// The failed call must also clear the name, which still holds "R" from the call before.
TEST(CommandLineTest, CountedOptionWithoutQuoteEndsTheScan) {
    CCommandLine line("/R /P3");
    std::string name, value;
    EXPECT_EQ(line.GetOption(0, name, value), 0);
    EXPECT_EQ(line.GetOption(1, name, value), -1);
    EXPECT_EQ(name, "");
}

// Field names match in either case here: /m fills the model and /dlg sets its flag, although
// GetOption hands back the name as typed.
TEST(CommandLineTest, ParsingFillsFieldsAndLaterOptionsWin) {
    CCommandLine line("/P \"first\" /O \"LPT1:\" /P \"second\" /m \"Model-1\" /MON /dlg /X \"ignored\"");
    EXPECT_STREQ(line.m_szPrinterName, "second");
    EXPECT_STREQ(line.m_szPortName, "LPT1:");
    EXPECT_STREQ(line.m_szModelName, "Model-1");
    EXPECT_TRUE(line.m_bMON);
    EXPECT_TRUE(line.m_bDLG);
    EXPECT_FALSE(line.m_bR);
}

TEST(CommandLineTest, BeIsDroppedUnlessAllFourBValuesAreGiven) {
    CCommandLine partial("/BE /BH \"h\" /BU \"u\"");
    EXPECT_FALSE(partial.m_bBE);
    CCommandLine full("/BE /BH \"h\" /BU \"u\" /BD \"d\" /BI \"i\"");
    EXPECT_TRUE(full.m_bBE);
}

// The opening /P400 " takes 7 characters, so a text cut to 259 keeps 252 of the 400 letters.
TEST(CommandLineTest, OverlongTextAndValuesAreCutToTheirFields) {
    const std::string longName(400, 'n');
    CCommandLine line(("/P400 \"" + longName + "\"").c_str());
    EXPECT_EQ(std::string(line.m_szCommandLine).size(), 259u);
    // The count runs past the cut text, so the value is not taken.
    EXPECT_STREQ(line.m_szPrinterName, "");
    // SetOption takes the value directly, so only the size of the printer name field limits it.
    CCommandLine empty;
    empty.SetOption("P", longName.c_str());
    EXPECT_EQ(std::string(empty.m_szPrinterName).size(), 319u);
}

// What a user types in a shell (as the shell hands it over) reaches orbmon's options as meant.
struct TypedCase {
    std::vector<std::string> typed;
    const char* text;   // behind the program name
    const char* option; // the option whose value is looked at
    const char* value;
};

// Values come out quoted while known switches stay bare. A value with a quote inside gets its
// length as a count, so a"b becomes /P3 "a"b". A stray word containing a quote, with no switch
// before it, is dropped.
const TypedCase kTypedCases[] = {
    {{"/P", "Laser"}, "/P \"Laser\"", "P", "Laser"},
    {{"/P", "Demo Printer", "/MON"}, "/P \"Demo Printer\" /MON", "P", "Demo Printer"},
    {{"/U", "/M", "NV-5000"}, "/U /M \"NV-5000\"", "M", "NV-5000"},
    {{"/F", "/tmp/x.tmp"}, "/F \"/tmp/x.tmp\"", "F", "/tmp/x.tmp"},
    {{"/p", "x/y", "/r"}, "/p \"x/y\" /r", "p", "x/y"},
    {{"/P", "a\"b"}, "/P3 \"a\"b\"", "P", "a\"b"},
    {{"/P12", "abc"}, "/P12 \"abc\"", "P", ""}, // a count typed with the switch stands
    {{"/E", "/P", ""}, "/E /P \"\"", "P", ""},
    {{"stray\"quote", "/P", "Laser"}, "/P \"Laser\"", "P", "Laser"},
    {{"/X", "value"}, "\"/X\" \"value\"", "X", ""}, // no option of orbmon: a value
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TypedCase.
void PrintTo(const TypedCase& c, std::ostream* out) {
    for (const std::string& word : c.typed)
        *out << '[' << word << ']';
}

class TypedCommandLine : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedCommandLine, ReachesTheOptionsAsTyped) {
    const TypedCase& c = GetParam();
    std::vector<std::string> arguments{"/opt/orb/orbmon"};
    arguments.insert(arguments.end(), c.typed.begin(), c.typed.end());
    const std::string text = RebuildOrbmonCommandLine(arguments);
    EXPECT_STREQ(host::SkipProgramName(text.c_str()), c.text);
    CCommandLine line(host::SkipProgramName(text.c_str()));
    std::string name, value;
    for (int n = 0; line.GetOption(n, name, value) != -1; ++n) {
        if (name == c.option) {
            EXPECT_EQ(value, c.value);
            return;
        }
    }
    // Reached when the scan ends without the option; the row then passes only if it expects an
    // empty value.
    EXPECT_STREQ(c.value, "") << "no option " << c.option;
}

INSTANTIATE_TEST_SUITE_P(Shell, TypedCommandLine, ::testing::ValuesIn(kTypedCases));

} // namespace
