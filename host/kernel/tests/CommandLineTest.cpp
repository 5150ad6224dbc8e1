// Tests of command lines: the Windows splitting rules, join and split round trips, a child's exact text.
#include "host/kernel/CommandLine.h"

#include "HelperProcess.h"
#include "host/kernel/Wait.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace host {
namespace {

using Arguments = std::vector<std::string>;

// Checks the command line functions first on plain strings and then through real processes. Fixed
// tables pin the splitting, joining and program name rules, and seeded random arguments check that
// a join followed by a split gives back the same list. The last two tests start a helper program
// that writes what it received to a report file, which ReportedParts cuts up for comparison.
// SplitCommandLine supplies the expected arguments there, so those tests lean on the split cases
// holding.
struct SplitCase {
    const char* text;
    Arguments arguments;
};

// Backslashes matter only in front of a quote: 2n of them give n and the quote opens or closes,
// 2n+1 give n and a literal quote. Without the C++ escapes, a\\\"b has three and becomes a\"b,
// while a\\"b c" has two and becomes a\b c. Inside quotes a doubled quote stands for one, so
// "a""b" becomes a"b.
const SplitCase kSplitCases[] = {
    {"orbmon.exe", {"orbmon.exe"}},
    {"  orbmon.exe  /MON  ", {"orbmon.exe", "/MON"}},
    {"\"C:\\Program Files\\ORB\\orbmon.exe\" /P", {"C:\\Program Files\\ORB\\orbmon.exe", "/P"}},
    {"C:\\ORB\\orbmon.exe\\ /P", {"C:\\ORB\\orbmon.exe\\", "/P"}},
    {"p /P \"Printer Name\"", {"p", "/P", "Printer Name"}},
    {"p /P\"Printer Name\"", {"p", "/PPrinter Name"}},
    {"p /P12:abc def", {"p", "/P12:abc", "def"}},
    {"p \"/P12:abc def\"", {"p", "/P12:abc def"}},
    {"p a\\\\b c:\\dir\\", {"p", "a\\\\b", "c:\\dir\\"}},
    {"p \"c:\\dir\\\\\" x", {"p", "c:\\dir\\", "x"}},
    {"p a\\\"b", {"p", "a\"b"}},
    {"p a\\\\\\\"b", {"p", "a\\\"b"}},
    {"p a\\\\\"b c\"", {"p", "a\\b c"}},
    {"p \"\"", {"p", ""}},
    {"p \"a\"\"b\"", {"p", "a\"b"}},
    {"p \"unterminated arg", {"p", "unterminated arg"}},
    {"p\ta\t\tb", {"p", "a", "b"}},
    {"", {}},
};

TEST(CommandLine, SplitsByTheWindowsRules) {
    for (const auto& c : kSplitCases)
        EXPECT_EQ(SplitCommandLine(c.text), c.arguments) << c.text;
}

TEST(CommandLine, JoinedArgumentsSplitBackTheSame) {
    // The hard cases are an empty argument, which vanishes unless it is quoted, and "d e\", whose
    // last backslash must be doubled or it would escape the closing quote.
    const std::vector<Arguments> cases = {
        {"/usr/bin/orbmon", "/MON"},
        {"/opt/orb dir/orbmon", "/P", "Printer Name", ""},
        {"p", "a\"b", "c\\", "d e\\", "\\\\server\\share", "tab\there", "quote\\\"d"},
    };
    for (const auto& arguments : cases)
        EXPECT_EQ(SplitCommandLine(JoinCommandLine(arguments)), arguments) << JoinCommandLine(arguments);
    // A round trip alone would also pass if every word were quoted; this pins that only the word
    // with a space is.
    EXPECT_EQ(JoinCommandLine({"p", "/P", "Printer Name"}), "p /P \"Printer Name\"");
}

TEST(CommandLine, PlainJoinKeepsTheWordsAsTheyAre) {
    // Only the program name gains quotes. The first two cases end in the same text although one
    // passes a single argument and the other three, so a plain join cannot always be split back.
    const std::pair<Arguments, const char*> cases[] = {
        {{"/opt/orb dir/sheetprt", "C:\\dir with space\\s.dat"},
         "\"/opt/orb dir/sheetprt\" C:\\dir with space\\s.dat"},
        {{"sheetprt", "C:\\dir", "with", "space\\s.dat"}, "sheetprt C:\\dir with space\\s.dat"},
        {{"sheetprt", "a\"b"}, "sheetprt a\"b"},
        {{"sheetprt"}, "sheetprt"},
        {{}, ""},
    };
    for (const auto& [arguments, text] : cases)
        EXPECT_EQ(JoinArgumentsPlain(arguments), text);
}

TEST(CommandLine, RandomArgumentsSurviveAJoinAndASplit) {
    std::mt19937 random(20261218); // seeded: the same cases every run
    // An array of single characters has no terminating null, so sizeof is exactly the 8 choices.
    const char alphabet[] = {'a', 'b', ' ', '\t', '"', '\\', '/', ':'};
    auto draw = [&](bool programName) {
        std::string text;
        // Draws 0 to 6 characters. Dropped quotes can shorten a program name further, even to
        // nothing, and then "p" takes its place.
        for (int n = static_cast<int>(random() % 7); n > 0; --n) {
            const char c = alphabet[random() % sizeof alphabet];
            if (!(programName && c == '"')) // a program name cannot hold a quote
                text += c;
        }
        return programName && text.empty() ? std::string("p") : text;
    };
    for (int run = 0; run < 3000; ++run) {
        Arguments arguments{draw(true)};
        for (int n = static_cast<int>(random() % 5); n > 0; --n)
            arguments.push_back(draw(false));
        // Stops at the first mismatch and prints the joined text, as one broken rule could
        // otherwise fail thousands of runs.
        ASSERT_EQ(SplitCommandLine(JoinCommandLine(arguments)), arguments) << JoinCommandLine(arguments);
    }
}

TEST(CommandLine, SkipsTheProgramName) {
    // Blanks before the name and between it and the first argument are dropped, but those at the
    // end stay: the second case keeps its two trailing spaces.
    const std::pair<const char*, const char*> cases[] = {
        {"orbmon.exe /MON /P\"x y\"", "/MON /P\"x y\""},
        {"  \"C:\\Program Files\\orbmon.exe\"   /P12:abc def  ", "/P12:abc def  "},
        {"orbmon.exe", ""},
        {"orbmon.exe   ", ""},
    };
    for (const auto& [text, tail] : cases)
        EXPECT_STREQ(SkipProgramName(text), tail) << text;
}

TEST(CommandLine, TheEnvironmentTextCountsOnlyForItsOwnProcessAndArguments) {
    const Arguments arguments = {"p", "/P", "x y"};
    // The text is used only when the number before the colon is the given process id and the rest
    // splits into the given arguments. Then it comes back unchanged, double space and trailing
    // space included. Id 43 fails the first condition; the unquoted x y fails the second, as it
    // splits into four words instead of three.
    EXPECT_EQ(CommandLineFromEnvironment("0000000042:p  /P \"x y\" ", 42, arguments), "p  /P \"x y\" ");
    EXPECT_EQ(CommandLineFromEnvironment("0000000042:p /P \"x y\"", 43, arguments), "");
    EXPECT_EQ(CommandLineFromEnvironment("0000000042:p /P x y", 42, arguments), "");
    EXPECT_EQ(CommandLineFromEnvironment("garbage", 42, arguments), "");
    EXPECT_EQ(CommandLineFromEnvironment(nullptr, 42, arguments), "");
}

// What the helper reported: GetCommandLineA, the text behind the program name, then argv[1..].
Arguments ReportedParts(const std::string& report) {
    Arguments parts;
    size_t start = 0;
    for (size_t end; (end = report.find('\0', start)) != std::string::npos; start = end + 1)
        parts.push_back(report.substr(start, end - start));
    // The last part has no null after it. An empty report therefore still gives one empty part,
    // and empty arguments between two nulls are kept.
    parts.push_back(report.substr(start));
    return parts;
}

TEST(CommandLine, AChildOfThisSuiteReceivesTheExactText) {
    orbtest::TempRoot root;
    const std::string report = root.path() + "/report";
    const std::string tails[] = {
        "/MON /P \"Printer Name\"",
        "/P\"Printer Name\" /D\"Driver\"",
        "/P12:abc def /X",
        "  a\\\\b \"c:\\dir\\\\\" \\\"q\\\"  \t",
        "/P \"\"\"quoted\"\"\" /Z   ",
    };
    int run = 0;
    for (const std::string& tail : tails) {
        // Each run has its own report file, so a report left by an earlier run cannot be taken for
        // this one.
        const std::string path = report + std::to_string(run++);
        const std::string text =
            orbtest::HelperProcess::QuotedProgram() + " command-line " + tail + " " + path;
        // CreateProcessA takes a writable buffer, so it gets a copy and text stays intact for the
        // comparisons below.
        std::string editable = text;
        PROCESS_INFORMATION information{};
        ASSERT_TRUE(CreateProcessA(nullptr, editable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   nullptr, &information));
        WaitForSingleObject(information.hProcess, 10000);
        CloseHandle(information.hThread);
        CloseHandle(information.hProcess);

        const Arguments parts = ReportedParts(orbtest::AwaitReport(path));
        // Must stop the test here, since parts[1] and begin() + 2 below need two parts.
        ASSERT_GE(parts.size(), 2u) << text;
        EXPECT_EQ(parts[0], text);
        EXPECT_EQ(parts[1], std::string(SkipProgramName(text.c_str())));
        Arguments expected = SplitCommandLine(text);
        // The report lists argv from index 1, so the program name is dropped; "command-line" and
        // the report path remain in both lists.
        expected.erase(expected.begin());
        EXPECT_EQ(Arguments(parts.begin() + 2, parts.end()), expected) << text;
    }
}

TEST(CommandLine, AProgramStartedOtherwiseGetsItsArgumentsJoinedAndIgnoresAnInheritedText) {
    orbtest::TempRoot root;
    const std::string report = root.path() + "/grandchild";
    orbtest::HelperProcess parent("spawn-plain \"" + report + "\"");
    ASSERT_TRUE(parent.started());
    EXPECT_EQ(parent.Join(), 0u);
    const Arguments parts = ReportedParts(orbtest::AwaitReport(report));
    ASSERT_GE(parts.size(), 1u);
    // The expected text is built from the argument list alone. The parent's own text, which
    // contains spawn-plain, would show up here if the grandchild took it over.
    EXPECT_EQ(parts[0], JoinCommandLine({"/proc/self/exe", "command-line", report}));
}

} // namespace
} // namespace host
