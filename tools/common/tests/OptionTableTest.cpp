// The option table: how it reads a command line, and what it writes for help, version and usage errors.
#include "tools/common/OptionTable.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace orbtool {
namespace {

// Runs an OptionTable on argument lists and compares its exit status, operands, stored option
// values and exact output with tables of cases. MakeTable builds a table whose options write into
// an Options the test owns, and ParseCaptured runs Parse with both output streams captured and
// returns the results as an Outcome. An empty exit means that the tool should carry on; a number
// means that it should end with that status. The last test covers commands, which take over the
// rest of the line, and tables made for one command.
struct Outcome {
    std::optional<int> exit;
    std::vector<std::string> operands;
    std::string out;
    std::string err;
};

// Captures both streams around a single Parse, so a test can also check that the other stream
// stayed empty. Each capture must be ended by its GetCaptured call before the next one starts,
// because gtest allows one capture per stream at a time.
Outcome ParseCaptured(const OptionTable& table, const std::vector<std::string>& args) {
    Outcome outcome;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    outcome.exit = table.Parse(args, outcome.operands);
    outcome.out = testing::internal::GetCapturedStdout();
    outcome.err = testing::internal::GetCapturedStderr();
    return outcome;
}

// The places the options of MakeTable write to. The defaults show which options a command line
// left alone.
struct Options {
    bool watch = false;
    std::string output;
    std::vector<std::string> includes;
    // Lies outside the 0 to 10 that --count accepts, so a test can tell an option not given from
    // one given as 0.
    long long count = -1;
};

// The table keeps the addresses of o's fields and Parse writes through them, so o must outlive the
// table that is returned.
OptionTable MakeTable(Options& o) {
    OptionTable table("tool", "[OPTIONS] FILE...", "Does things to files.");
    table.Flag("--watch", "keep watching", &o.watch)
        .Value("-o, --output", "FILE", "the file to write", &o.output)
        .List("-I", "DIR", "a directory to look in\n(may be given again)", &o.includes)
        .Number("--count", "N", "stop after N", 0, 10, &o.count);
    return table;
}

// Options may follow operands, as in "a --watch b". A short option takes its value attached or as
// the next word, and a long one after '=' or as the next word; "--output=x=y" splits at the first
// '=' and gives "x=y". A repeated Value keeps the last one, while a List collects them all in
// order. After "--" everything is an operand, and "-" alone is one too.
TEST(OptionTable, ReadsOptionsInEveryForm) {
    const struct Case {
        std::vector<std::string> args;
        std::vector<std::string> operands;
        bool watch;
        std::string output;
        std::vector<std::string> includes;
        long long count;
    } cases[] = {
        {{"a", "--watch", "b"}, {"a", "b"}, true, "", {}, -1},
        {{"-o", "x", "a"}, {"a"}, false, "x", {}, -1},
        {{"-ox"}, {}, false, "x", {}, -1},
        {{"--output=x=y"}, {}, false, "x=y", {}, -1},
        {{"--output", "-5"}, {}, false, "-5", {}, -1}, // a value may start with '-'
        {{"-o", "a", "-o", "b"}, {}, false, "b", {}, -1},
        {{"-Ia", "-I", "b"}, {}, false, "", {"a", "b"}, -1},
        {{"--count", "7"}, {}, false, "", {}, 7},
        {{"--count=+0"}, {}, false, "", {}, 0},
        {{"--", "--watch", "-o"}, {"--watch", "-o"}, false, "", {}, -1},
        {{"-"}, {"-"}, false, "", {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        // A new Options for each case; with a shared one, includes would still hold the
        // directories of the case before.
        Options o;
        const Outcome outcome = ParseCaptured(MakeTable(o), c.args);
        // No exit status means that the line was accepted and the tool goes on; the captured error
        // text is shown if it was not.
        EXPECT_EQ(outcome.exit, std::nullopt) << outcome.err;
        EXPECT_EQ(outcome.operands, c.operands);
        EXPECT_EQ(o.watch, c.watch);
        EXPECT_EQ(o.output, c.output);
        EXPECT_EQ(o.includes, c.includes);
        EXPECT_EQ(o.count, c.count);
        // An accepted line writes nothing to either stream.
        EXPECT_EQ(outcome.out + outcome.err, "");
    }
}

// "--count -5" is refused by the range and not as an unknown option, because the word after
// --count is taken as its value whatever it starts with. 4294967291 is 2^32 - 5, too large for a
// signed 32-bit number, and is still quoted as typed. "--count=" has a value, the empty one, so
// its message is about the number, while "-o" at the end of the line has none.
TEST(OptionTable, AWrongCommandLineIsOneLineOnStandardErrorWithTheUsageStatus) {
    const struct Case {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"--frob"}, "tool: unknown option '--frob' (see tool --help)\n"},
        {{"-x"}, "tool: unknown option '-x' (see tool --help)\n"},
        {{"--watch=1"}, "tool: --watch takes no value (see tool --help)\n"},
        {{"--help=1"}, "tool: --help takes no value (see tool --help)\n"},
        {{"a", "-o"}, "tool: -o needs a value (FILE) (see tool --help)\n"},
        {{"--count", "-5"}, "tool: --count: '-5' is not a number from 0 to 10 (see tool --help)\n"},
        {{"--count", "11"}, "tool: --count: '11' is not a number from 0 to 10 (see tool --help)\n"},
        {{"--count", "4294967291"},
         "tool: --count: '4294967291' is not a number from 0 to 10 (see tool --help)\n"},
        {{"--count", "3x"}, "tool: --count: '3x' is not a number from 0 to 10 (see tool --help)\n"},
        {{"--count", " 3"}, "tool: --count: ' 3' is not a number from 0 to 10 (see tool --help)\n"},
        {{"--count="}, "tool: --count: '' is not a number from 0 to 10 (see tool --help)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        Options o;
        const Outcome outcome = ParseCaptured(MakeTable(o), c.args);
        EXPECT_EQ(outcome.exit, kExitUsage);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_EQ(outcome.out, "");
    }
}

TEST(OptionTable, HelpAndVersionGoToStandardOutput) {
    Options o;
    const OptionTable table = MakeTable(o);
    // Both spellings must give the same text, although MakeTable declares neither of them.
    for (const char* help : {"--help", "-h"}) {
        // The operand before the help option does not matter, and the unknown --frob after it is
        // not reported: help ends the reading where it stands.
        const Outcome outcome = ParseCaptured(table, {"a", help, "--frob"});
        EXPECT_EQ(outcome.exit, kExitSuccess);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(outcome.out, table.HelpText());
    }
    // Fixes the layout to the character. A line break inside a description continues at the column
    // where descriptions begin, as for -I, and the rows for help and version come after the
    // declared options.
    EXPECT_EQ(table.HelpText(), "usage: tool [OPTIONS] FILE...\n"
                                "       tool --help | --version\n"
                                "\n"
                                "Does things to files.\n"
                                "\n"
                                "Options:\n"
                                "  --watch                     keep watching\n"
                                "  -o, --output FILE           the file to write\n"
                                "  -I DIR                      a directory to look in\n"
                                "                              (may be given again)\n"
                                "  --count N                   stop after N\n"
                                "  -h, --help                  write this text and exit\n"
                                "  --version                   write the version and exit\n");
    const Outcome version = ParseCaptured(table, {"--version"});
    EXPECT_EQ(version.exit, kExitSuccess);
    // ORB_TOOLS_VERSION has to be a string literal, since it is joined to its neighbours at
    // compile time.
    EXPECT_EQ(version.out, "tool (ORB suite) " ORB_TOOLS_VERSION "\n");
}

// The numbers after a command's description are the least and the most arguments it takes: list
// takes none and set exactly two. add gives just the least, and its usage allows more values.
TEST(OptionTable, ACommandReadsEverythingAfterIt) {
    OptionTable table("tool", "COMMAND [ARGUMENTS]", "");
    bool verbose = false;
    table.Flag("--verbose", "say more", &verbose)
        .Command("list", "", "list them", 0, 0)
        .Command("add", "NAME [VALUE...]", "add one", 1)
        .Command("set", "NAME VALUE", "set one", 2, 2);
    const struct Case {
        std::vector<std::string> args;
        std::optional<int> exit;
        // The command's own name is the first operand. The operands are compared for refused lines
        // as well, so they are filled in even when the count of arguments is wrong.
        std::vector<std::string> operands;
        const char* err;
    } cases[] = {
        {{"list"}, std::nullopt, {"list"}, ""},
        {{"--verbose", "add", "-1", "--verbose"}, std::nullopt, {"add", "-1", "--verbose"}, ""},
        {{"set", "a", "b"}, std::nullopt, {"set", "a", "b"}, ""},
        {{}, kExitUsage, {}, "tool: a command is needed (see tool --help)\n"},
        {{"fly"}, kExitUsage, {"fly"}, "tool: unknown command 'fly' (see tool --help)\n"},
        {{"list", "x"}, kExitUsage, {"list", "x"}, "tool: list takes no arguments (see tool --help)\n"},
        {{"add"}, kExitUsage, {"add"}, "tool: add needs NAME [VALUE...] (see tool --help)\n"},
        {{"set", "a"}, kExitUsage, {"set", "a"}, "tool: set needs NAME VALUE (see tool --help)\n"},
        {{"set", "a", "b", "c"},
         kExitUsage,
         {"set", "a", "b", "c"},
         "tool: set takes only NAME VALUE (see tool --help)\n"},
    };
    // One table serves all the cases, so Parse must start each time from the operands it is given
    // and keep nothing from the call before. In the second case the --verbose after "add" stays an
    // operand, since the table stops looking for options at the command.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const Outcome outcome = ParseCaptured(table, c.args);
        EXPECT_EQ(outcome.exit, c.exit);
        EXPECT_EQ(outcome.operands, c.operands);
        EXPECT_EQ(outcome.err, c.err);
    }
    // The word "help" works like --help here without being declared as a command.
    const Outcome help = ParseCaptured(table, {"help"});
    EXPECT_EQ(help.exit, kExitSuccess);
    EXPECT_NE(help.out.find("\nCommands:\n  list                        list them\n"
                            "  add NAME [VALUE...]         add one\n"),
              std::string::npos)
        << help.out;

    // A command's own options: errors name the command, --help is the tool's.
    std::string port;
    // The table for a command is given the words after the command's name, so "NAME" comes first
    // here and not "add".
    OptionTable add = table.ForCommand("add");
    add.Value("--port", "PORT", "", &port);
    Outcome outcome = ParseCaptured(add, {"NAME", "--port", "P1"});
    EXPECT_EQ(outcome.exit, std::nullopt);
    EXPECT_EQ(port, "P1");
    outcome = ParseCaptured(add, {"NAME", "--pages", "3"});
    EXPECT_EQ(outcome.exit, kExitUsage);
    // The message names both tool and command, but the hint still points to the tool's own --help.
    EXPECT_EQ(outcome.err, "tool: add: unknown option '--pages' (see tool --help)\n");
    outcome = ParseCaptured(add, {"--help"});
    // The help is that of the whole tool, so the --port added to this table does not show in it.
    EXPECT_EQ(outcome.out, table.HelpText());
    // Fail is called without Parse, so the stream is captured by hand. Its line has no hint to
    // --help, and it returns the failure status for the caller to exit with.
    testing::internal::CaptureStderr();
    EXPECT_EQ(table.Fail("cannot add 'x'"), kExitFailure);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tool: cannot add 'x'\n");
}

} // namespace
} // namespace orbtool
