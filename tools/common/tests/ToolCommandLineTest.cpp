// Every tool's command line as a user meets it: --help, --version, and errors with one status for misuse.
#include "testing/RunProgram.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs each tool as a separate program and checks what a user sees: exit status, standard output
// and standard error. A Tool holds one program with a command line it must refuse and one it must
// accept and then fail at, and the list at the end runs the three tests for each of them. Misuse
// has to end with status 2 and a hint to --help, and a failure with the tool's own status and no
// such hint.
struct Tool {
    const char* name;
    const char* program;
    std::vector<std::string> misuse;  // a wrong command line besides an unknown option
    std::vector<std::string> failure; // a command line the tool accepts and then cannot carry out
    // Held per tool because the status differs: orbstat ends with 4 where the others end with 1.
    int failureCode;
};

// The failures name files below the test's root, "@" in an argument.
std::vector<std::string> Rooted(const std::vector<std::string>& args, const std::string& root) {
    std::vector<std::string> out;
    // Taken by value, since the replacement changes the word.
    for (std::string arg : args) {
        // Replaces the first '@' of a word; with the root "/tmp/r", "@/out.res" becomes
        // "/tmp/r/out.res". Words without one pass unchanged.
        if (const auto at = arg.find('@'); at != std::string::npos)
            arg.replace(at, 1, root);
        out.push_back(arg);
    }
    return out;
}

bool IsOneLine(const std::string& text) {
    // The first line break must be the last character: "a\nb\n" has its first at 1 and its last at
    // 3 and fails. The test for empty text is needed, because size() - 1 would wrap to npos there
    // and equal the result of a find that found nothing.
    return !text.empty() && text.find('\n') == text.size() - 1;
}

// gtest makes a new fixture for each test, so each test has a root of its own.
class ToolCommandLine : public testing::TestWithParam<Tool> {
protected:
    orbtest::TempRoot root;
};

TEST_P(ToolCommandLine, HelpAndVersionGoToStandardOutputWithStatusZero) {
    const Tool& tool = GetParam();
    for (const char* help : {"--help", "-h"}) {
        const orbtest::ProgramRun run = orbtest::RunProgram(tool.program, {help});
        EXPECT_EQ(run.exitCode, 0) << help;
        // rfind with position 0 can match at the start only, so this asks whether the text begins
        // with the usage line of this tool.
        EXPECT_EQ(run.out.rfind(std::string("usage: ") + tool.name + " ", 0), 0u) << run.out;
        EXPECT_NE(run.out.find("--version"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
    const orbtest::ProgramRun version = orbtest::RunProgram(tool.program, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, std::string(tool.name) + " (ORB suite) " ORB_TOOLS_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST_P(ToolCommandLine, AWrongCommandLineIsOneLineNamingTheToolWithStatusTwo) {
    const Tool& tool = GetParam();
    const std::string name = tool.name;
    // The wording for an unknown option is the same in all tools, so the whole line is compared
    // here.
    const orbtest::ProgramRun unknown = orbtest::RunProgram(tool.program, {"--no-such-option"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.err, name + ": unknown option '--no-such-option' (see " + name + " --help)\n");
    EXPECT_EQ(unknown.out, "");
    // Each tool words its own misuse differently, so just the name in front, the hint at the end
    // and the single line are checked. For orbstat the list is empty: running it without arguments
    // is the misuse.
    const orbtest::ProgramRun misuse = orbtest::RunProgram(tool.program, tool.misuse);
    EXPECT_EQ(misuse.exitCode, 2) << misuse.err;
    EXPECT_EQ(misuse.err.rfind(name + ": ", 0), 0u) << misuse.err;
    EXPECT_TRUE(misuse.err.ends_with(" (see " + name + " --help)\n")) << misuse.err;
    EXPECT_TRUE(IsOneLine(misuse.err)) << misuse.err;
    EXPECT_EQ(misuse.out, "");
}

TEST_P(ToolCommandLine, AFailureIsOneLineNamingTheToolWithItsStatus) {
    const Tool& tool = GetParam();
    // The paths are completed here and not in the list below, because the root does not exist
    // until the fixture is made.
    const orbtest::ProgramRun run = orbtest::RunProgram(tool.program, Rooted(tool.failure, root.path()));
    EXPECT_EQ(run.exitCode, tool.failureCode) << run.err;
    EXPECT_EQ(run.err.rfind(std::string(tool.name) + ": ", 0), 0u) << run.err;
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    // The hint to --help is what tells the two kinds of error apart in the text, as the status
    // does for scripts.
    EXPECT_EQ(run.err.find("--help"), std::string::npos) << "a failure is no misuse: " << run.err;
}

// Another tool needs one more entry here and its program's path as a macro. The function at the
// end names each test after its tool, so names must be unique and made of letters, digits and
// underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(
    EveryTool, ToolCommandLine,
    testing::Values(Tool{"orbrc", ORBRC_PROGRAM, {"-o", "out.res"}, {"-o", "@/out.res", "@/none.rc"}, 1},
                    Tool{"emfgen", EMFGEN_PROGRAM, {"description.txt"}, {"-o", "@/out.emf", "@/none.txt"}, 1},
                    Tool{"orbreg", ORBREG_PROGRAM, {"set", "HKLM\\Software"}, {"get", "HKLM\\Missing"}, 1},
                    Tool{"orbspool", ORBSPOOL_PROGRAM, {"jobs"}, {"jobs", "Nobody"}, 1},
                    Tool{"orbui", ORBUI_PROGRAM, {"fly"}, {"text", "window"}, 1},
                    Tool{"orbstat", ORBSTAT_PROGRAM, {}, {"No Printer"}, 4},
                    Tool{"orbwatch", ORBWATCH_PROGRAM, {"Printer"}, {"--library", "@/none.so"}, 1},
                    Tool{"orbsim", ORBSIM_PROGRAM, {"status"}, {"status", "NOPE"}, 1}),
    [](const testing::TestParamInfo<Tool>& info) { return std::string(info.param.name); });

} // namespace
