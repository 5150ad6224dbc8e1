// The Run key's autostart mirror: command lines to Exec lines, and entries written and removed with the
// values. A real launcher (GLib's, through `gio launch`) runs the entries and a real validator checks them.
#include "host/registry/AutostartEntry.h"
#include "host/registry/Registry.h"
#include "host/registry/RunKeyMirror.h"
#include "host/registry/UniqueKey.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace host::registry {
namespace {

namespace fs = std::filesystem;

constexpr char kRun[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

struct QuoteCase {
    const char* argument;
    const char* quoted;
};

TEST(AutostartExec, QuotesReservedCharactersAndDoublesPercent) {
    const QuoteCase cases[] = {
        {"/A", "/A"},
        {"", "\"\""},
        {"Demo Printer", "\"Demo Printer\""},
        {"a\"b", "\"a\\\"b\""},
        {"$(rm -rf ~)", "\"\\$(rm -rf ~)\""},
        {"`id`", "\"\\`id\\`\""},
        {"C:\\WINDOWS", "\"C:\\\\WINDOWS\""},
        {"a;b|c&d", "\"a;b|c&d\""},
        {"100%", "100%%"},
        {"50% off", "\"50%% off\""},
    };
    for (const QuoteCase& c : cases)
        EXPECT_EQ(QuoteExecArgument(c.argument), c.quoted) << c.argument;
}

TEST(AutostartDirectoryTest, FollowsTheXdgBaseDirectoriesAndTheSetting) {
    struct Case {
        const char* configHome;
        const char* orbRoot;
        const char* setting;
        const char* directory;
    };
    const Case cases[] = {
        {"/x/config", nullptr, nullptr, "/x/config/autostart"},
        {nullptr, nullptr, nullptr, "/home/u/.config/autostart"},
        {"relative/config", nullptr, nullptr, "/home/u/.config/autostart"}, // only absolute paths count
        {"/x/config", "/tmp/root", nullptr, ""},                            // a self-contained installation
        {"/x/config", "/tmp/root", "1", "/x/config/autostart"},
        {"/x/config", nullptr, "0", ""},
    };
    for (const Case& c : cases) {
        orbtest::ScopedEnvironment env;
        env.Set("HOME", "/home/u");
        env.Set("XDG_CONFIG_HOME", c.configHome);
        env.Set("ORB_ROOT", c.orbRoot);
        env.Set("ORB_AUTOSTART", c.setting);
        EXPECT_EQ(AutostartDirectory(), c.directory)
            << (c.configHome ? c.configHome : "-") << " " << (c.orbRoot ? c.orbRoot : "-");
    }
}

// An installation with a program in a folder whose name has blanks and shell characters.
class Autostart : public ::testing::Test {
protected:
    void SetUp() override {
        config_ = root_.path() + "/config";
        env_.Set("XDG_CONFIG_HOME", config_.c_str());
        env_.Set("ORB_AUTOSTART", "1");
        env_.Clear("ORB_USERNAME");
        const fs::path folder = fs::path(root_.path()) / "drive_c" / "Program Files" / "Orb $x";
        fs::create_directories(folder);
        program_ = (folder / "N_ORBIC1.EXE").string();
        fs::copy_file(RECORDING_PROGRAM, program_);
    }

    static LONG SetRun(const char* name, const std::string& data, DWORD type = REG_SZ) {
        UniqueKey run;
        if (LONG result = RegCreateKeyExA(HKEY_CURRENT_USER, kRun, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                          run.put(), nullptr);
            result != ERROR_SUCCESS)
            return result;
        return RegSetValueExA(run.get(), name, 0, type, reinterpret_cast<const BYTE*>(data.c_str()),
                              static_cast<DWORD>(data.size() + 1));
    }
    static LONG DeleteRun(const char* name) {
        UniqueKey run;
        if (LONG result = RegOpenKeyExA(HKEY_CURRENT_USER, kRun, 0, KEY_ALL_ACCESS, run.put());
            result != ERROR_SUCCESS)
            return result;
        return RegDeleteValueA(run.get(), name);
    }

    std::vector<fs::path> Entries() const {
        std::vector<fs::path> files;
        if (fs::exists(config_ + "/autostart"))
            for (const auto& entry : fs::directory_iterator(config_ + "/autostart"))
                files.push_back(entry.path());
        return files;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::string Key(const std::string& entry, const std::string& key) {
        std::istringstream lines(entry);
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with(key + "="))
                return line.substr(key.size() + 1);
        return {};
    }

    // The arguments the entry's program receives when the desktop's launcher runs it.
    std::vector<std::string> Launch(const fs::path& entry) const {
        const std::string record = root_.path() + "/launched.txt";
        orbtest::ScopedEnvironment env;
        env.Set("ORB_OPENED_FILE", record.c_str());
        const orbtest::ProgramRun run = orbtest::RunProgram("/usr/bin/gio", {"launch", entry.string()});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The launcher does not wait for the program; the recorder ends by itself once it has written.
        for (int i = 0; i < 200 && !fs::exists(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::vector<std::string> arguments;
        std::ifstream in(record);
        for (std::string line; std::getline(in, line);)
            arguments.push_back(line);
        fs::remove(record);
        return arguments;
    }

    orbtest::TempRoot root_;
    orbtest::ScopedEnvironment env_;
    std::string config_;
    std::string program_;
};

TEST_F(Autostart, ParsesRunCommandsAsCreateProcessDoes) {
    struct Case {
        std::string commandLine;
        bool found;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"\"C:\\Program Files\\Orb $x\\N_ORBIC1.EXE\" /A \"C:\\WINDOWS\\SYSTEM32\\N_L1.tmp\"",
         true,
         {"/A", "C:\\WINDOWS\\SYSTEM32\\N_L1.tmp"}},
        {"C:\\Program Files\\Orb $x\\N_ORBIC1.EXE /P12 \"Demo Printer\" /M \"NV5000\"",
         true,
         {"/P12", "Demo Printer", "/M", "NV5000"}},
        {"  c:\\program files\\orb $x\\n_orbic1.exe", true, {}},
        {"C:\\Program Files\\Orb $x\\N_ORBIC1.EXE /P \"a\\\"b\"", true, {"/P", "a\"b"}},
        {"C:\\Program Files\\Orb\\Missing.exe /A", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        RunCommand command;
        ASSERT_EQ(ParseRunCommand(c.commandLine, command), c.found) << c.commandLine;
        if (!c.found)
            continue;
        EXPECT_EQ(command.program, program_) << c.commandLine;
        EXPECT_EQ(command.arguments, c.arguments) << c.commandLine;
    }
}

TEST_F(Autostart, EntriesFollowTheRunValues) {
    const std::string value = "C:\\Program Files\\Orb $x\\N_ORBIC1.EXE /P12 \"Demo Printer\" /M \"NV5000\"";
    ASSERT_EQ(SetRun("Demo Printer", value), ERROR_SUCCESS);
    ASSERT_EQ(SetRun("Other", "\"" + program_ + "\" /A \"x.tmp\""), ERROR_SUCCESS);
    auto files = Entries();
    ASSERT_EQ(files.size(), 2u);
    fs::path demo;
    for (const fs::path& file : files)
        if (Key(Read(file), "Name") == "Demo Printer")
            demo = file;
    ASSERT_FALSE(demo.empty());
    EXPECT_TRUE(demo.filename().string().starts_with("orb-run-")) << demo;
    const std::string entry = Read(demo);
    EXPECT_EQ(Key(entry, "Type"), "Application");
    EXPECT_EQ(Key(entry, "TryExec"), program_);
    EXPECT_TRUE(Key(entry, "Exec").starts_with("env ORB_ROOT=" + root_.path() + " \"")) << entry;

    // The value changes: the same file follows; the name compares without case.
    ASSERT_EQ(SetRun("DEMO PRINTER", value + " /S"), ERROR_SUCCESS);
    EXPECT_EQ(Entries().size(), 2u);
    EXPECT_NE(Read(demo).find("/S"), std::string::npos);
    // A value that no longer runs a program, one that is no string, and deleted values take their entry.
    ASSERT_EQ(SetRun("Demo Printer", "C:\\nothing\\here.exe"), ERROR_SUCCESS);
    EXPECT_FALSE(fs::exists(demo));
    ASSERT_EQ(SetRun("Demo Printer", value), ERROR_SUCCESS);
    ASSERT_TRUE(fs::exists(demo));
    const DWORD number = 1;
    {
        UniqueKey run;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kRun, 0, KEY_ALL_ACCESS, run.put()), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(run.get(), "Demo Printer", 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&number), sizeof number),
                  ERROR_SUCCESS);
    }
    EXPECT_FALSE(fs::exists(demo));
    ASSERT_EQ(SetRun("Demo Printer", value), ERROR_SUCCESS);
    ASSERT_EQ(DeleteRun("Demo Printer"), ERROR_SUCCESS);
    EXPECT_FALSE(fs::exists(demo));
    EXPECT_EQ(Entries().size(), 1u);
    // Deleting the key takes the rest; another program's entry in the folder stays.
    std::ofstream(config_ + "/autostart/other-app.desktop") << "[Desktop Entry]\n";
    ASSERT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, kRun), ERROR_SUCCESS);
    files = Entries();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename(), "other-app.desktop");
}

TEST_F(Autostart, SelfContainedInstallationStaysOffTheDesktopUnlessAsked) {
    env_.Clear("ORB_AUTOSTART");
    ASSERT_EQ(SetRun("Demo Printer", "\"" + program_ + "\""), ERROR_SUCCESS);
    EXPECT_TRUE(Entries().empty());
    env_.Set("ORB_AUTOSTART", "0");
    ASSERT_EQ(SetRun("Demo Printer", "\"" + program_ + "\" /S"), ERROR_SUCCESS);
    EXPECT_TRUE(Entries().empty());
}

TEST_F(Autostart, ValuesThatCannotBeSaidFaithfullyGetNoEntry) {
    const std::string quoted = "\"" + program_ + "\"";
    const std::pair<const char*, std::string> cases[] = {
        {"Line\nBreak", quoted},          // a control character in the name
        {"Tab", quoted + " /P \"a\tb\""}, // or in an argument
    };
    for (const auto& [name, data] : cases)
        ASSERT_EQ(SetRun(name, data), ERROR_SUCCESS) << name;
    EXPECT_TRUE(Entries().empty());
}

// The entry is valid to the desktop's validator, and GLib's launcher hands the program exactly the
// arguments of the Run value, shell characters, quotes, backslashes, percent signs and the code page's
// letters included (the last as UTF-8).
TEST_F(Autostart, TheDesktopRunsTheEntryWithTheRunValuesArguments) {
    env_.Set("ORB_CODEPAGE", "1252");
    const std::string value = "C:\\Program Files\\Orb $x\\N_ORBIC1.EXE /P \"Caf\xE9 `id` $(id) 100%\" "
                              "/A \"C:\\WINDOWS\\x.tmp\" /J \"a\\\"b\" ;rm";
    ASSERT_EQ(SetRun("Caf\xE9", value), ERROR_SUCCESS);
    const auto files = Entries();
    ASSERT_EQ(files.size(), 1u);
    const orbtest::ProgramRun check =
        orbtest::RunProgram("/usr/bin/desktop-file-validate", {files[0].string()});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    EXPECT_EQ(check.out, "");
    EXPECT_EQ(Key(Read(files[0]), "Name"), "Caf\xC3\xA9");
    // env(1) starts the program with ORB_ROOT; the recorder writes the arguments it was given.
    const std::vector<std::string> expected = {
        "/P", "Caf\xC3\xA9 `id` $(id) 100%", "/A", "C:\\WINDOWS\\x.tmp", "/J", "a\"b", ";rm"};
    EXPECT_EQ(Launch(files[0]), expected);
}

} // namespace
} // namespace host::registry
