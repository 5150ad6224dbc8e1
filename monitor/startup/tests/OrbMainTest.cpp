// orbmon run as its own process in a small installation, as a user or the print path starts it.
#include "StartupFixture.h"
#include "host/base/Handle.h"
#include "host/kernel/Process.h"
#include "host/kernel/Wait.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>

namespace {

class OrbMainTest : public StartupFixture {
protected:
    void SetUp() override {
        WriteFile("C:\\Orb\\NV5000.INI", "[Language]\r\nEnglish=9,1\r\n[English]\r\nResDll=ORBEN.DLL\r\n"
                                         "[NV-5000]\r\nITEMNUM=1\r\nITEM001=1\r\n");
        Copy(ORB_RESOURCE_EN, "C:\\Orb\\ORBEN.DLL");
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

    static void Copy(const char* from, const char* to) {
        std::ifstream in(from, std::ios::binary);
        ASSERT_TRUE(in.good()) << from;
        WriteFile(to, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    }

    // Runs orbmon with the exact text behind its name and answers its exit code.
    static host::DWORD RunOrbmon(const std::string& arguments) {
        std::string commandLine = std::string("\"") + ORB_ORBMON_PATH + "\" " + arguments;
        host::STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        host::PROCESS_INFORMATION process = {};
        if (!host::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, 0, 0, nullptr, nullptr,
                                  &startup, &process))
            return 0xFFFFFFFF;
        host::UniqueHandle processHandle(process.hProcess);
        host::UniqueHandle threadHandle(process.hThread);
        if (host::WaitForSingleObject(process.hProcess, 30000) != host::WAIT_OBJECT_0) {
            host::TerminateProcess(process.hProcess, 1);
            return 0xFFFFFFFE;
        }
        host::DWORD code = 0;
        host::GetExitCodeProcess(process.hProcess, &code);
        return code;
    }

    std::string ReadRootFile(const std::string& name, std::size_t lines = 0) {
        std::string text;
        for (int i = 0; i < 100; ++i) {
            std::ifstream in(root.path() + "/" + name, std::ios::binary);
            text.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return text;
    }
};

TEST_F(OrbMainTest, EmptyCommandLineEndsSilentlyWithCodeZero) {
    EXPECT_EQ(RunOrbmon(""), 0u);
    EXPECT_EQ(ReadRootFile("run/messagebox.log"), "");
}

TEST_F(OrbMainTest, HelperLaunchHandsTheOptionsOverInACommandFile) {
    EXPECT_EQ(RunOrbmon("/R /P \"Demo Printer\""), 0u);
    const std::string log = ReadRootFile("helper.log", 4);
    // The helper got the command file (by name, in the temporary directory), read it and deleted it.
    EXPECT_NE(log.find("start: \"C:\\Orb\\N_ORBIC1.EXE\" /F \"N_L"), std::string::npos) << log;
    EXPECT_NE(log.find(".tmp\" /R\n"), std::string::npos) << log;
    EXPECT_NE(log.find("file: /P \"Demo Printer\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find("file: /D \"NORVA NV-5000\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find("file: /M \"NV-5000\"\n"), std::string::npos) << log;
    EXPECT_NE(log.find("file: /R\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("file: missing"), std::string::npos) << log;
}

TEST_F(OrbMainTest, HelperLaunchWithoutAModelWarns) {
    AddPrinter("Foreign", "LPT1:", "Other Driver");
    EXPECT_EQ(RunOrbmon("/R /P \"Foreign\""), 0u);
    EXPECT_EQ(ReadRootFile("run/messagebox.log"), "NORVA Orbwatch 3: Invalid Parameter.\n");
}

TEST_F(OrbMainTest, StatusWindowModeSetsUpTheTargetEntry) {
    EXPECT_EQ(RunOrbmon("/P12 \"Demo Printer\""), 0u);
    EXPECT_EQ(GetString(host::HKEY_CURRENT_USER,
                        "software\\NORVA\\ORB3\\ORBData\\NVLTarget\\P0000000000000000", "Name"),
              "Demo Printer");
    EXPECT_EQ(ReadRootFile("run/messagebox.log"), "");
}

TEST_F(OrbMainTest, MissingResourceLibraryIsReported) {
    host::DeleteFileA("C:\\Orb\\ORBEN.DLL");
    EXPECT_EQ(RunOrbmon("/P \"Demo Printer\""), 0u);
    EXPECT_EQ(ReadRootFile("run/messagebox.log"),
              "NORVA Orbwatch 3: No information is available for this printer.\n");
}

TEST_F(OrbMainTest, CleanupPrunesTargetsOfRemovedPrinters) {
    EXPECT_EQ(RunOrbmon("/P \"Demo Printer\""), 0u);
    RemovePrinter("Demo Printer");
    EXPECT_EQ(RunOrbmon("/U /M \"NV-5000\""), 0u);
    EXPECT_EQ(GetString(host::HKEY_CURRENT_USER,
                        "software\\NORVA\\ORB3\\ORBData\\NVLTarget\\P0000000000000000", "Name"),
              "<missing>");
}

} // namespace
