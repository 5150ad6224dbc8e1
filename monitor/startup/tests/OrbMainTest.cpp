// orbmon run as its own process: in a small installation as a user or the print path starts it, and in
// the demo installation as from a shell.
#include "InstanceChildProcess.h"
#include "StartupFixture.h"
#include "host/base/Handle.h"
#include "host/kernel/Process.h"
#include "host/kernel/Wait.h"
#include "host/window/WindowApi.h"
#include "testing/ChildProcess.h"
#include "testing/ProcessWindows.h"
#include "testing/ProgramProcess.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnvironment.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// Runs orbmon with the exact text behind its name and answers its exit code.
host::DWORD RunOrbmon(const std::string& arguments) {
    const auto orbmon = orbtest::ProgramProcess::Start(ORB_ORBMON_PATH, arguments);
    if (!orbmon->started())
        return 0xFFFFFFFF;
    const long long code = orbmon->WaitForEnd(30000); // a copy that does not end is ended with the object
    return code == -2 ? 0xFFFFFFFE : static_cast<host::DWORD>(code);
}

// A file of the installation root, read once it has at least `lines` lines (programs that orbmon
// starts write theirs after it has ended).
std::string ReadRootFile(const std::string& root, const std::string& name, std::size_t lines = 0) {
    std::string text;
    // Up to 100 reads with 50 ms between them give a slow writer about five seconds. After that
    // the text read last is returned as it is, and the caller's comparison fails and shows it.
    for (int i = 0; i < 100; ++i) {
        std::ifstream in(root + "/" + name, std::ios::binary);
        text.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Counting line ends means a last line still being written does not count. With `lines` at
        // 0 the first read is enough, and a file that does not exist gives an empty text at once.
        if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return text;
}

class OrbMainTest : public StartupFixture {
protected:
    // Lays the trail orbmon follows from a printer name: the spooler gives the driver, the
    // driver's key gives model and install directory, and the Profile key gives the model's
    // profile. The names have to agree across these steps, or the lookups in the tests below end
    // early.
    void SetUp() override {
        // The [Language] entry names the section to use, here [English], and that section's ResDll
        // names the library copied next to the profile.
        WriteFile("C:\\Orb\\NV5000.INI", "[Language]\r\nEnglish=9,1\r\n[English]\r\nResDll=ORBEN.DLL\r\n"
                                         "[NV-5000]\r\nITEMNUM=1\r\nITEM001=1\r\n");
        Copy(ORB_RESOURCE_EN, "C:\\Orb\\ORBEN.DLL");
        // The copy is written as an ordinary file without execute permission, so the mode has to
        // be set before orbmon can start it.
        Copy(ORB_HELPER_PATH, "C:\\Orb\\N_ORBIC1.EXE");
        ::chmod(host::ResolvePath("C:\\Orb\\N_ORBIC1.EXE").c_str(), 0755);
        SetString(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Profile", "NV-5000",
                  "C:\\Orb\\NV5000.INI");
        SetString(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Driver\\NORVA NV-5000", "ModelID",
                  "NV-5000");
        SetString(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Driver\\NORVA NV-5000", "InstallPath",
                  "C:\\Orb");
        AddPrinter("Demo Printer", "SIM1:", "NORVA NV-5000");
    }

    // A source that cannot be read is a fatal failure, which returns from this function only. The
    // rest of SetUp still runs, but GoogleTest then skips the test body.
    static void Copy(const char* from, const char* to) {
        std::ifstream in(from, std::ios::binary);
        ASSERT_TRUE(in.good()) << from;
        WriteFile(to, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }
};

TEST_F(OrbMainTest, EmptyCommandLineEndsSilentlyWithCodeZero) {
    EXPECT_EQ(RunOrbmon(""), 0u);
    // No message box means no log file or an empty one; both read as an empty text.
    EXPECT_EQ(ReadRootFile(root.path(), "run/messagebox.log"), "");
}

TEST_F(OrbMainTest, HelperLaunchHandsTheOptionsOverInACommandFile) {
    // Just /R and /P are given here. The /D and /M lines expected below are therefore values
    // orbmon looked up through the printer's driver.
    EXPECT_EQ(RunOrbmon("/R /P \"Demo Printer\""), 0u);
    const std::string log = ReadRootFile(root.path(), "helper.log", 4);
    // The helper got the command file (by name, in the temporary directory), read it and deleted it.
    EXPECT_NE(log.find("start: \"C:\\Orb\\N_ORBIC1.EXE\" /F \"N_L"), std::string::npos) << log;
    // The command file's name ends the /F argument, and /R follows it on the helper's own command
    // line. The same option is expected once more inside the file.
    EXPECT_NE(log.find(".tmp\" /R\n"), std::string::npos) << log;
    EXPECT_NE(log.find("file: /P \"Demo Printer\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find("file: /D \"NORVA NV-5000\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find("file: /M \"NV-5000\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find("file: /R\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("file: missing"), std::string::npos) << log;
}

TEST_F(OrbMainTest, HelperLaunchWithoutAModelWarns) {
    // SetUp makes no key for "Other Driver", so the printer exists but no model can be found for
    // it.
    AddPrinter("Foreign", "LPT1:", "Other Driver");
    EXPECT_EQ(RunOrbmon("/R /P \"Foreign\""), 0u);
    // The exit code is 0 here too, so the logged box is what tells this case from a good launch.
    // Comparing the whole file also proves that there was just one box.
    EXPECT_EQ(ReadRootFile(root.path(), "run/messagebox.log"), "NORVA Orbwatch 3: Invalid Parameter.\n");
}

TEST_F(OrbMainTest, StatusWindowModeSetsUpTheTargetEntry) {
    EXPECT_EQ(RunOrbmon("/P12 \"Demo Printer\""), 0u);
    // The sixteen zeros are entry index 0, the first one given out. The entry was written by the
    // orbmon process and is read here after that process has ended.
    EXPECT_EQ(GetString(host::HKEY_CURRENT_USER,
                        "software\\NORVA\\ORB3\\ORBData\\NVLTarget\\P0000000000000000", "Name"),
              "Demo Printer");
    EXPECT_EQ(ReadRootFile(root.path(), "run/messagebox.log"), "");
}

TEST_F(OrbMainTest, MissingResourceLibraryIsReported) {
    // The profile still names the library in ResDll, so the lookup gets as far as the file itself
    // before it fails.
    host::DeleteFileA("C:\\Orb\\ORBEN.DLL");
    EXPECT_EQ(RunOrbmon("/P \"Demo Printer\""), 0u);
    EXPECT_EQ(ReadRootFile(root.path(), "run/messagebox.log"),
              "NORVA Orbwatch 3: No information is available for this printer.\n");
}

TEST_F(OrbMainTest, CleanupPrunesTargetsOfRemovedPrinters) {
    // This first run creates the target entry. Without it the final check would pass even if the
    // cleanup did nothing.
    EXPECT_EQ(RunOrbmon("/P \"Demo Printer\""), 0u);
    // The printer has to be gone before the /U run, because an entry is pruned when its printer no
    // longer exists.
    RemovePrinter("Demo Printer");
    EXPECT_EQ(RunOrbmon("/U /M \"NV-5000\""), 0u);
    // "<missing>" is the default GetString hands back when the value cannot be read.
    EXPECT_EQ(GetString(host::HKEY_CURRENT_USER,
                        "software\\NORVA\\ORB3\\ORBData\\NVLTarget\\P0000000000000000", "Name"),
              "<missing>");
}

// orbmon run as from a shell (its arguments joined back into the command line) in the installation that
// resources/demo/install-demo lays out for `./orb demo`.
class OrbMainDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Child processes inherit the environment, so both variables must be set before the
        // installer or orbmon is started.
        env.Set("ORB_ROOT", demo.c_str());
        env.Set("ORB_DISPLAY", "none"); // a message box is logged, not shown
        const orbtest::ProgramRun install = orbtest::RunProgram(ORB_INSTALL_DEMO, {demo, ORB_BUILD_DIR});
        ASSERT_EQ(install.exitCode, 0) << install.out << install.err;
    }

    // Each element is one argument as a shell would pass it, so "Demo Printer" goes in without
    // quotes of its own. The quotes in the command file come from the programs.
    static orbtest::ProgramRun Orbmon(const std::vector<std::string>& arguments) {
        return orbtest::RunProgram(ORB_ORBMON_PATH, arguments);
    }

    orbtest::TempRoot root;
    // Members are initialised in the order they are declared, so root must stay above this line,
    // which reads its path.
    const std::string demo = root.path() + "/demo";
    orbtest::ScopedEnvironment env;
};

TEST_F(OrbMainDemoTest, EmptyCommandLineEndsSilently) {
    const orbtest::ProgramRun run = Orbmon({});
    EXPECT_EQ(run.exitCode, 0);
    // Joining both streams lets one comparison show that neither received any output.
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(ReadRootFile(demo, "run/messagebox.log"), "");
}

TEST_F(OrbMainDemoTest, HelperLaunchHandsTheInstalledHelperACommandFile) {
    const orbtest::ProgramRun run = Orbmon({"/R", "/P", "Demo Printer"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out + run.err, "");
    // Driver, port and model come from the spooler and the driver's key.
    const std::string log = ReadRootFile(demo, "helper.log", 6);
    // rfind with position 0 can match at the very beginning only, so this is a prefix test: the
    // start line must come first in the log.
    EXPECT_EQ(log.rfind("start: \"C:\\Program Files\\NORVA\\ORB3\\N_ORBIC1.EXE\" /F \"N_L", 0), 0u) << log;
    // The start line and the five file lines make up the six lines waited for above. Each text is
    // searched on its own, so their order in the command file is left open.
    for (const char* line : {".tmp\" /R\n", "file: /P \"Demo Printer\"\n", "file: /D \"NORVA NV-5000\"\n",
                             "file: /O \"SIM1:\"\n", "file: /M \"NV-5000\"\n", "file: /R\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
    EXPECT_EQ(ReadRootFile(demo, "run/messagebox.log"), "");
}

TEST_F(OrbMainDemoTest, CleanupClosesTheCopiesThatServeThePrinter) {
    // Three children cover the cases: one serves the printer by name, one is tied to it just
    // through the mapping, and one belongs to another printer and must survive.
    InstanceChild served("Demo Printer", "alice");
    InstanceChild mapped("Mapped", "alice"); // named in another program's mapping for the printer's port
    InstanceChild other("Other Printer", "alice");
    int registered = -1;
    host::HWND servedWindow = nullptr, mappedWindow = nullptr, otherWindow = nullptr;
    // Each child must report its window before orbmon runs, or the cleanup could look for windows
    // that do not exist yet.
    ASSERT_TRUE(served.Ready(registered, servedWindow));
    ASSERT_TRUE(mapped.Ready(registered, mappedWindow));
    ASSERT_TRUE(other.Ready(registered, otherWindow));
    // The mapping's name is a prefix followed by the port, SIM1: for the demo printer, and its
    // content leads to the window of `mapped`. The handle is held to the end of the test because a
    // named mapping disappears with its last handle.
    host::UniqueHandle mapping = MakeMapping("N_ORBS_SIM1:", Word(mappedWindow));
    ASSERT_TRUE(mapping);

    const orbtest::ProgramRun run = Orbmon({"/U", "/P", "Demo Printer"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out + run.err, "");
    EXPECT_EQ(ReadRootFile(demo, "run/messagebox.log"), "");
    EXPECT_EQ(served.Line(), "closed");
    EXPECT_EQ(mapped.Line(), "closed");
    // This guards against a cleanup that closes too much: the unrelated copy must still have its
    // window.
    EXPECT_TRUE(host::IsWindow(otherWindow));
    // The model is known, so the helper is started for cleanup as well.
    const std::string log = ReadRootFile(demo, "helper.log", 6);
    EXPECT_NE(log.find("file: /U\n"), std::string::npos) << log;
}

// Every mode typed in bash as a user would, against the demo installation with a printer whose name has
// no blank. What orbmon took from the line shows in the helper's log, in the trace log or in its window.
struct TypedStart {
    const char* name;
    const char* typed; // behind the program name, in bash ($1 is a command file of the root)
    const char* file;  // the root's file that shows it
    const char* shows;
    bool commandFileKept;
};

void PrintTo(const TypedStart& c, std::ostream* out) {
    *out << c.name;
}

class OrbMainShellTest : public OrbMainDemoTest, public ::testing::WithParamInterface<TypedStart> {
protected:
    void SetUp() override {
        OrbMainDemoTest::SetUp();
        host::PRINTER_INFO_2A info = {};
        info.pPrinterName = const_cast<char*>("Laser");
        info.pPortName = const_cast<char*>("SIM1:");
        info.pDriverName = const_cast<char*>("NORVA NV-5000");
        host::HANDLE printer = host::AddPrinterA(nullptr, 2, reinterpret_cast<host::LPBYTE>(&info));
        ASSERT_NE(printer, nullptr);
        host::ClosePrinter(printer);
        CRegistryKey(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3", 1).WriteDword("log", 1);
        CRegistryKey(host::HKEY_CURRENT_USER, "software\\Microsoft\\Windows\\CurrentVersion\\Run", 1)
            .WriteString("Laser", "C:\\Program Files\\NORVA\\ORB3\\N_ORBIC1.EXE /A \"restarted.tmp\"");
        std::ofstream(commandFile, std::ios::binary) << "/P \"Laser\"\r\n/R\r\n";
    }
    const std::string commandFile = demo + "/typed.tmp";
};

TEST_P(OrbMainShellTest, TheTypedLineReachesTheMode) {
    const TypedStart& c = GetParam();
    orbtest::ChildProcess orbmon("/bin/bash",
                                 {"-c", std::string("exec \"$0\" ") + c.typed, ORB_ORBMON_PATH, commandFile});
    ASSERT_TRUE(orbmon.started());
    std::string text;
    for (int i = 0; i < 300 && text.find(c.shows) == std::string::npos; ++i) {
        if (std::string(c.file) == "window") {
            const host::HWND window = orbtest::WaitForProcessWindow(
                static_cast<host::DWORD>(orbmon.pid()),
                [](host::HWND w, const std::string& title) {
                    return host::IsWindowVisible(w) && title.ends_with(" : Laser");
                },
                100);
            text = window != nullptr ? "status window : Laser" : "";
        } else {
            text = ReadRootFile(demo, c.file);
        }
        if (text.find(c.shows) == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_NE(text.find(c.shows), std::string::npos) << c.typed << "\n" << text;
    EXPECT_EQ(std::ifstream(commandFile).good(), c.commandFileKept);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, OrbMainShellTest,
    ::testing::Values(
        TypedStart{"StatusWindow", "/P Laser", "window", "status window : Laser", true},
        TypedStart{"MonitorMode", "/P Laser /MON", "drive_c/ORB3.LOG", "It is called as Monitor mode.", true},
        TypedStart{"Preferences", "/E /P 'Laser'", "drive_c/ORB3.LOG", "COrbEnvDlg::OnInitDialog", true},
        TypedStart{"HelperLaunch", "/R /P Laser", "helper.log", "file: /P \"Laser\"\n", true},
        TypedStart{"Cleanup", "/U /M \"NV-5000\"", "helper.log", "file: /M \"NV-5000\"\n", true},
        TypedStart{"HelperRestart", "/C", "helper.log", "N_ORBIC1.EXE /A \"restarted.tmp\"\n", true},
        TypedStart{"CommandFileTaken", "/F \"$1\"", "helper.log", "file: /P \"Laser\"\n", false},
        TypedStart{"CommandFileKept", "/A $1", "helper.log", "file: /P \"Laser\"\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
