// The orbreg program itself: its commands, outputs and exit codes.
#include "testing/RunProgram.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using Outcome = orbtest::ProgramRun;

// Runs orbreg with these arguments (no shell) and collects what it writes.
Outcome Orbreg(const std::vector<std::string>& args) {
    // Every call is a process of its own, so one run sees the work of another only through the
    // stored registry.
    return orbtest::RunProgram(ORBREG_PROGRAM, args);
}

TEST(OrbregCommand, HelpGoesToStandardOutput) {
    Outcome run = Orbreg({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.out.find("usage: orbreg"), std::string::npos);
    EXPECT_EQ(run.err, "");
}

// The whole error text is compared, and standard output must stay empty, so a script reading the
// output never takes a fault for data. Status 2 comes from the option table, status 1 from the
// commands themselves.
TEST(OrbregCommand, FaultsAreReportedOnStandardErrorWithTheirExitStatus) {
    // Gives the runs an empty registry, which the "not found" rows depend on, and must come before
    // the table because the import row uses its path.
    orbtest::TempRoot root;
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{}, 2, "orbreg: a command is needed (see orbreg --help)\n"},
        {{"frobnicate"}, 2, "orbreg: unknown command 'frobnicate' (see orbreg --help)\n"},
        {{"get"}, 2, "orbreg: get needs KEY [NAME] (see orbreg --help)\n"},
        {{"get", "HKLM\\Software\\Missing"}, 1, "orbreg: HKEY_LOCAL_MACHINE\\Software\\Missing: not found\n"},
        {{"get", "HKXX\\Software"}, 1, "orbreg: HKXX\\Software: unknown root key\n"},
        {{"set", "HKLM\\S", "n", "REG_DWORD", "twelve"},
         1,
         "orbreg: REG_DWORD twelve: not a value of that type\n"},
        {{"set", "HKLM\\S", "n", "REG_DWORD", "0x100000000"},
         1,
         "orbreg: REG_DWORD 0x100000000: not a value of that type\n"},
        {{"delete", "HKLM\\Nothing"}, 1, "orbreg: HKEY_LOCAL_MACHINE\\Nothing: not found\n"},
        {{"import", root.path() + "/none.reg"},
         1,
         "orbreg: " + root.path() + "/none.reg: No such file or directory\n"},
    };
    for (const auto& c : cases) {
        Outcome run = Orbreg(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.err;
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
}

// All rows write the same value, so each one also shows that "set" replaces the type and data of
// the row before.
TEST(OrbregCommand, SetGetAndDeleteValues) {
    orbtest::TempRoot root;
    const struct {
        const char* type;
        const char* value;
        const char* shown;
    } cases[] = {
        {"REG_SZ", "C:\\ORB3", "C:\\ORB3\n"},
        {"expand_sz", "%WINDIR%", "%WINDIR%\n"},
        {"REG_DWORD", "0x1f", "31\n"},
        {"dword", "4294967295", "4294967295\n"},
        {"REG_MULTI_SZ", "one\\0two", "one\ntwo\n"},
        {"REG_BINARY", "01,ff,10", "01,ff,10\n"},
        {"REG_NONE", "", "\n"},
    };
    for (const auto& c : cases) {
        Outcome set = Orbreg({"set", "HKCU\\Software\\Orb", "v", c.type, c.value});
        ASSERT_EQ(set.exitCode, 0) << c.type << ": " << set.err;
        // Reads back with the long root name and other letter case in key and value name: neither
        // may matter.
        Outcome get = Orbreg({"get", "HKEY_CURRENT_USER\\software\\orb", "V"});
        EXPECT_EQ(get.exitCode, 0) << c.type << ": " << get.err;
        EXPECT_EQ(get.out, c.shown) << c.type;
    }
    ASSERT_EQ(Orbreg({"set", "HKCU\\Software\\Orb", "", "REG_SZ", "dflt"}).exitCode, 0);
    Outcome all = Orbreg({"get", "HKCU\\Software\\Orb"});
    // The value v still holds the last row's REG_NONE with no bytes, hence hex(0): with nothing
    // after it. The default value was set later and follows it.
    EXPECT_EQ(all.out, "\"v\"=hex(0):\n@=\"dflt\"\n");
    EXPECT_EQ(Orbreg({"delete", "HKCU\\Software\\Orb", "v"}).exitCode, 0);
    EXPECT_EQ(Orbreg({"get", "HKCU\\Software\\Orb", "v"}).exitCode, 1);
    // Creates both missing levels, Deep and Er, in one step, so that the delete below has a tree
    // to remove and not just a single key.
    ASSERT_EQ(Orbreg({"set", "HKCU\\Software\\Orb\\Deep\\Er", "x", "REG_SZ", "1"}).exitCode, 0);
    EXPECT_EQ(Orbreg({"delete", "HKCU\\Software\\Orb"}).exitCode, 0);
    EXPECT_EQ(Orbreg({"get", "HKCU\\Software\\Orb\\Deep\\Er", "x"}).exitCode, 1);
    // The parent of the deleted key must survive. It has no values, and an empty listing is still
    // a success.
    EXPECT_EQ(Orbreg({"get", "HKCU\\Software"}).exitCode, 0);
}

TEST(OrbregCommand, ImportedFileExportsAgain) {
    orbtest::TempRoot root;
    const std::string text = "REGEDIT4\n\n"
                             "[HKEY_LOCAL_MACHINE\\Software\\Norva\\ORB3]\n"
                             "\"log\"=dword:00000003\n"
                             "\n"
                             "[HKEY_LOCAL_MACHINE\\Software\\Norva\\ORB3\\Profile]\n"
                             "\"NORVA Page\"=\"C:\\\\WINDOWS\\\\npage.ini\"\n"
                             "\n";
    const std::string file = root.path() + "/demo.reg";
    // The temporary stream closes at the end of the statement, so the file is complete before
    // orbreg opens it.
    std::ofstream(file, std::ios::binary) << text;
    Outcome import = Orbreg({"import", file});
    ASSERT_EQ(import.exitCode, 0) << import.err;
    Outcome exported = Orbreg({"export", "HKLM\\Software\\Norva"});
    EXPECT_EQ(exported.exitCode, 0);
    // The export starts one level higher than the file, so the key Norva gets a section without
    // values. substr(10) drops the file's own header: eight characters and two line ends.
    EXPECT_EQ(exported.out, "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Norva]\n\n" + text.substr(10));
    Outcome whole = Orbreg({"export"});
    EXPECT_EQ(whole.exitCode, 0);
    EXPECT_NE(whole.out.find("[HKEY_LOCAL_MACHINE\\Software\\Norva\\ORB3\\Profile]\n"), std::string::npos);
    // Nothing was imported below this root, yet an export without KEY still lists it.
    EXPECT_NE(whole.out.find("[HKEY_CURRENT_USER]\n"), std::string::npos);

    std::ofstream(file, std::ios::binary) << "REGEDIT4\n[HKLM\\S]\n\"x\"=hex:0g\n";
    // The bad byte list is on the third line, counting the header as the first.
    Outcome bad = Orbreg({"import", file});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "orbreg: " + file + ": line 3: bad hex byte list\n");
}

} // namespace
