// The resource-script compiler: scripts compiled and read back, and the errors of bad ones.
#include "tools/orbrc/ScriptCompiler.h"

#include "host/base/module/ResourceImage.h"
#include "testing/RunProgram.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace orbrc {
namespace {

// Checks the compiler at two levels: most tests call CompileScript in this process, and the last
// one runs the built program. The fixture writes scripts and headers into a temporary directory,
// compiles them from there and reads single resources back through the host's own ResourceImage
// parser. So the expected bytes are compared with what a reader of the file gets, not with the
// compiler's internal state. Headers must be written before the script that includes them is
// compiled.
class OrbrcTest : public ::testing::Test {
protected:
    std::string Write(const std::string& name, const std::string& text) {
        std::string path = root.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The script always gets the name script.rc, which the expected error prefixes rely on. A
    // second call in the same test overwrites the first script, but the earlier CompileResult can
    // still be used, as in the code page test.
    CompileResult Compile(const std::string& script) {
        CompileOptions options;
        options.script = Write("script.rc", script);
        return CompileScript(options);
    }

    // The bytes of one resource of a compiled script.
    std::string Resource(const CompileResult& result, host::WORD type, host::WORD name) {
        const auto* first = reinterpret_cast<const std::byte*>(result.resourceFile.data());
        auto image =
            host::ResourceImage::Parse(std::vector<std::byte>(first, first + result.resourceFile.size()));
        // Failures come back as marker texts, not as a crash or an empty string, so a failed
        // comparison prints which step went wrong.
        if (!image)
            return "<not a resource file>";
        const host::ResourceEntry* entry =
            image->Find(host::ResourceId{type, {}}, host::ResourceId{name, {}}, 0);
        if (entry == nullptr)
            return "<missing>";
        return std::string(reinterpret_cast<const char*>(entry->data.data()), entry->data.size());
    }

    // GoogleTest builds a new fixture for each test, so files written by one test are not seen by
    // another.
    orbtest::TempRoot root;
};

TEST_F(OrbrcTest, MalformedScriptsAreRejectedNamingTheLine) {
    struct Case {
        const char* script;
        const char* message; // after "script.rc:"
    } cases[] = {
        {"1 RCDATA BEGIN 1, 2\n", "1: BEGIN without END"},
        {"\n\nSTRINGTABLE BEGIN\n 5 \"a\"\n 5 \"b\"\nEND\n", "5: string 5 is defined twice"},
        {"STRINGTABLE BEGIN\n 5\nEND\n", "3: expected the string of id 5, found 'END'"},
        {"1 DIALOG 0, 0, 10\nBEGIN\nEND\n", "2: expected ',', found 'BEGIN'"},
        {"1 DIALOG 0, 0, 10, 10\nBEGIN\n  LTEXT \"a\", 1, 0, 0, 5, 5\n  WIDGET \"b\", 2\nEND\n",
         "4: expected a control statement, found 'WIDGET'"},
        {"1 DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP | WS_NOSUCH\nBEGIN\nEND\n", "2: undefined symbol WS_NOSUCH"},
        {"1 RCDATA \"absent.bin\"\n", "1: cannot find file \"absent.bin\""},
        {"1 BITMAP \"script.rc\"\n", "1: \"script.rc\" is not a .bmp file"},
        {"\"unclosed\n", "1: string is not closed"},
        {"/* never\n closed\n", "1: comment is not closed"},
        {"#include \"missing.h\"\n", "1: cannot find file \"missing.h\""},
        {"#if 1\n1 RCDATA BEGIN 1 END\n", "3: #if without #endif"},
        {"#endif\n", "1: #endif without #if"},
        {"#frobnicate\n", "1: unknown directive #frobnicate"},
        {"#define F(x) x\n1 RCDATA BEGIN F(1) END\n", "2: macro F takes arguments"},
        {"#define LOOP LOOP\n1 RCDATA BEGIN LOOP END\n", "2: macro LOOP expands into itself"},
        {"1 RCDATA BEGIN 1 END\n1 RCDATA BEGIN 2 END\n",
         "2: resource 1 of type 10 is defined twice (first at line 1)"},
        {"0 RCDATA BEGIN 1 END\n", "1: resource id 0 is not between 1 and 65535"},
        {"1 MENU BEGIN END\n", "1: MENU resources are not supported"},
        {"1 ACCELERATORS BEGIN \"ab\", 1 END\n", "1: an accelerator key is one character"},
        {"1 VERSIONINFO\nFILEVERSION 1,2,3,4\nBEGIN\n  ITEM \"x\"\nEND\n",
         "4: expected BLOCK or VALUE, found 'ITEM'"},
        {"#pragma code_page(437)\n", "1: code page must be 1252, 932 or 65001"},
        {"#pragma code_page(932)\n1 RCDATA BEGIN \"\x82\" END\n",
         "2: string is not valid text in code page 932"},
        {"LANGUAGE LANG_ENGLISH, SUBLANG_DEFAULT\n1 RCDATA BEGIN \"\xE6\x97\xA5\" END\n",
         "2: string has characters that code page 1252 lacks"},
        {"1 RCDATA BEGIN 0x1FFFFFFFF END\n", "1: number is larger than 32 bits"},
        {"1 DIALOG 0, 0, 70000, 10\nBEGIN\nEND\n", "1: coordinate 70000 does not fit 16 bits"},
        {"#error stop here\n", "1: #error stop here"},
        {"1\n", "2: resource 1 has no type"},
        {"1 RCDATA \"/\"\n", "1: cannot read \"/\""}, // a directory by its absolute path
    };
    for (const Case& c : cases) {
        CompileResult result = Compile(c.script);
        // EXPECT rather than ASSERT lets the loop go on, so one run shows every case that fails;
        // the script is printed to identify it.
        EXPECT_FALSE(result.ok) << c.script;
        std::string expected = root.path() + "/script.rc:" + c.message;
        // Only the beginning is compared, so the compiler may add detail after the expected
        // message. An error shorter than that is taken whole and fails the comparison.
        EXPECT_EQ(result.error.substr(0, expected.size()), expected) << c.script;
    }
}

TEST_F(OrbrcTest, HeadersDefinesAndConditionsShapeTheScript) {
    Write("ids.h", "#pragma once\n#ifndef IDS_H\n#define IDS_H\n#define IDR_DATA 300 // data\n"
                   "#define BASE (0x10 + 1)\n#endif\n");
    CompileResult result = Compile("#include \"ids.h\"\n#include \"ids.h\"\n"
                                   "#if defined(IDR_DATA) && BASE == 17\n"
                                   "IDR_DATA RCDATA BEGIN BASE, BASE * 2L END\n"
                                   "#elif 1\n"
                                   "IDR_DATA RCDATA BEGIN 0 END\n"
                                   "#endif\n");
    ASSERT_TRUE(result.ok) << result.error;
    // BASE is 0x10 + 1 = 17, stored as the 16-bit word 11 00. BASE * 2L is 34, and the L suffix
    // makes it 32 bits wide: 22 00 00 00. The explicit length 6 is needed because the literal
    // contains NULs.
    EXPECT_EQ(Resource(result, 10, 300), std::string("\x11\x00\x22\x00\x00\x00", 6));
    // The script itself and ids.h, which counts once although it is included twice.
    EXPECT_EQ(result.dependencies.size(), 2u);
}

// The source encoding must not show in the result: both scripts have to give byte-for-byte the
// same string block.
TEST_F(OrbrcTest, ScriptsInCodePage932AndUtf8GiveTheSameStrings) {
    // "日本" as Shift-JIS bytes under the pragma, and as UTF-8 without it.
    CompileResult shiftJis =
        Compile("#pragma code_page(932)\nSTRINGTABLE BEGIN 1 \"\x93\xFA\x96\x7B\" END\n");
    CompileResult utf8 = Compile("STRINGTABLE BEGIN 1 \"\xE6\x97\xA5\xE6\x9C\xAC\" END\n");
    ASSERT_TRUE(shiftJis.ok) << shiftJis.error;
    ASSERT_TRUE(utf8.ok) << utf8.error;
    // String tables are stored in blocks of 16, numbered id / 16 + 1, so string 1 lies in block 1
    // together with strings 0 to 15. Type 6 is the string table.
    std::string block = Resource(utf8, 6, 1);
    EXPECT_EQ(Resource(shiftJis, 6, 1), block);
    // String 0 empty, string 1: length 2, U+65E5 U+672C, then 14 empty strings.
    ASSERT_EQ(block.size(), 2u + 2 + 4 + 14 * 2);
    // Offset 2 skips the length word of the empty string 0. The length counts UTF-16 units, not
    // bytes, and each unit has its low byte first, so U+65E5 reads E5 65.
    EXPECT_EQ(block.substr(2, 6), std::string("\x02\x00\xE5\x65\x2C\x67", 6));
}

// Covers what only the program does: option parsing, writing the files, the depfile text and the
// exit status.
TEST_F(OrbrcTest, ToolWritesTheFileAndItsDependenciesOrFailsWithStatusOne) {
    orbtest::ProgramRun help = orbtest::RunProgram(ORBRC_PROGRAM, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: orbrc"), std::string::npos);

    Write("ids.h", "#define ID 5\n");
    std::string script = Write("ok.rc", "#include \"ids.h\"\nID RCDATA BEGIN 1 END\n");
    std::string output = root.path() + "/ok.res";
    orbtest::ProgramRun ok =
        orbtest::RunProgram(ORBRC_PROGRAM, {"--depfile", output + ".d", "-o", output, script});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_TRUE(std::filesystem::exists(output));
    std::ifstream depfile(output + ".d");
    std::stringstream rule;
    rule << depfile.rdbuf();
    // Pins the exact rule, including the order: the included header comes before the script.
    EXPECT_EQ(rule.str(), output + ": " + root.path() + "/ids.h " + script + "\n");

    std::string bad = Write("bad.rc", "1 RCDATA\n");
    orbtest::ProgramRun failed = orbtest::RunProgram(ORBRC_PROGRAM, {"-o", root.path() + "/bad.res", bad});
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err.rfind("orbrc: " + bad + ":2: ", 0), 0u) << failed.err;
    // A failed compile must not leave an output behind that a build could take for a finished one.
    EXPECT_FALSE(std::filesystem::exists(root.path() + "/bad.res"));
    EXPECT_EQ(orbtest::RunProgram(ORBRC_PROGRAM, {"--bogus"}).exitCode, 2) << "a wrong command line";
}

} // namespace
} // namespace orbrc
