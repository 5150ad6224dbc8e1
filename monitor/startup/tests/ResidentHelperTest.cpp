// Tests of the resident helper: found and remembered, its Run entries restarted, cleanup.
#include "monitor/startup/ResidentHelper.h"

#include "StartupFixture.h"
#include "monitor/startup/CCommandLine.h"

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

// The helper stand-in built beside this test; it logs each start to $ORB_ROOT/helper.log.
const char* const kHelperBinary = ORB_HELPER_PATH;

// Runs the helper search, the restart of Run entries and the cleanup against a small installation
// in the fixture's root, with registry values that tie one driver to its model and install
// directory. The tests call the functions directly and then look at what they leave behind:
// registry values, command files and the log that started helpers write. Those helpers are
// separate processes, so the log is polled instead of being read once.
class ResidentHelperTest : public StartupFixture {
protected:
    void SetUp() override {
        WriteFile("C:\\Orb\\model.ini", "[Language]\r\nEnglish=9,1\r\n[English]\r\nResDll=orben.dll\r\n");
        // The install directory holds the helper program.
        std::ifstream in(kHelperBinary, std::ios::binary);
        WriteFile("C:\\Orb\\N_ORBIC1.EXE",
                  std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        ::chmod(host::ResolvePath("C:\\Orb\\N_ORBIC1.EXE").c_str(), 0755);
        SetString(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Profile", "Model-1",
                  "C:\\Orb\\model.ini");
        SetString(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Driver\\NORVA Demo", "ModelID",
                  "Model-1");
        // The path ends in a backslash here, yet the path found later must hold just one before
        // the program name.
        SetString(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Driver\\NORVA Demo", "InstallPath",
                  "C:\\Orb\\");
    }

    // The helper log once it has `lines` lines (helpers run as separate processes).
    std::string HelperLog(std::size_t lines) {
        std::string text;
        // Waits about 5 seconds at most (100 rounds of 50 ms), then returns whatever is there, so
        // a helper that never started shows up as a failed comparison and not as a hang.
        for (int i = 0; i < 100; ++i) {
            std::ifstream in(root.path() + "/helper.log", std::ios::binary);
            text.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Counting newlines leaves out a last line that is still being written. A log that
            // does not exist yet reads as empty text.
            if (static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) >= lines)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return text;
    }
};

TEST_F(ResidentHelperTest, HelperIsFoundInTheInstallDirectoryAndRemembered) {
    char path[host::MAX_PATH] = {};
    ASSERT_EQ(FindHelperProgram(path, sizeof path, "NORVA Demo", "Model-1"), 1);
    EXPECT_STREQ(path, "C:\\Orb\\N_ORBIC1.EXE");
    // Nothing in the setup writes this value, so finding it shows that the search stored its
    // result under the driver's key.
    EXPECT_EQ(GetString(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Driver\\NORVA Demo", "N_SICN"),
              "C:\\Orb\\N_ORBIC1.EXE");
    EXPECT_EQ(LocateProgram(path, sizeof path, "N_SENV", nullptr, "NORVA Demo", "Model-1"), 0);
    char value[host::MAX_PATH] = {};
    EXPECT_EQ(ReadDriverValue(value, sizeof value, "ModelID", "", "Unknown"), 0);
}

TEST_F(ResidentHelperTest, RunEntriesOfTheHelperAreStartedAgain) {
    AddPrinter("Demo Printer", "SIM1:");
    AddPrinter("Other Printer", "SIM2:");
    const std::string run = kRunKey;
    // The value's name is the printer and its data the command line, which must reach the helper
    // unchanged, quotes included.
    SetString(host::HKEY_CURRENT_USER, run, "Demo Printer", "C:\\Orb\\N_ORBIC1.EXE /A \"x.tmp\" /R");
    // Not the helper's path: passed over, as are printers that do not exist.
    SetString(host::HKEY_CURRENT_USER, run, "Other Printer", "C:\\Orb\\other.exe /R");
    // This entry does hold the helper's path, so only the missing printer can keep it from
    // starting.
    SetString(host::HKEY_CURRENT_USER, run, "No Printer", "C:\\Orb\\N_ORBIC1.EXE /gone");
    RestartResidentHelpers();
    const std::string log = HelperLog(1);
    // The whole log is compared, so a start logged by then for either of the other entries fails
    // the test too.
    EXPECT_EQ(log, "start: C:\\Orb\\N_ORBIC1.EXE /A \"x.tmp\" /R\n");
}

// Under "Program Files" the Run value's program path holds blanks without quotes, as the entry is
// written; the helper still starts with the value as its command line.
TEST_F(ResidentHelperTest, ARunEntryWhosePathHasBlanksStartsTheHelper) {
    std::ifstream in(kHelperBinary, std::ios::binary);
    WriteFile("C:\\Program Files\\Orb\\N_ORBIC1.EXE",
              std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    ::chmod(host::ResolvePath("C:\\Program Files\\Orb\\N_ORBIC1.EXE").c_str(), 0755);
    // Replaces the install path from SetUp, so the helper's path is the one the Run entry begins
    // with. The copy in C:\Orb stays but is no longer in the install directory.
    SetString(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Driver\\NORVA Demo", "InstallPath",
              "C:\\Program Files\\Orb\\");
    AddPrinter("Demo Printer", "SIM1:");
    SetString(host::HKEY_CURRENT_USER, kRunKey, "Demo Printer",
              "C:\\Program Files\\Orb\\N_ORBIC1.EXE /A \"x.tmp\" /R");
    RestartResidentHelpers();
    EXPECT_EQ(HelperLog(1), "start: C:\\Program Files\\Orb\\N_ORBIC1.EXE /A \"x.tmp\" /R\n");
}

TEST_F(ResidentHelperTest, CleanupRemovesOnlyTheModelsCommandFilesAndRunValues) {
    const std::string run = kRunKey;
    CCommandLine a;
    // The call leaves the file's name and directory in the object, and the checks below need both.
    ASSERT_EQ(a.MakeRunCommandFile("Printer A", "LPT1:", "Model-A"), 1);
    CCommandLine b;
    ASSERT_EQ(b.MakeRunCommandFile("Printer B", "LPT2:", "Model-B"), 1);
    // The Run value names the command file without its directory, in the argument of /A.
    SetString(host::HKEY_CURRENT_USER, run, "Printer A",
              (std::string("N_ORBIC1.EXE /A \"") + a.m_szFileName + "\"").c_str());
    SetString(host::HKEY_CURRENT_USER, run, "Printer B",
              (std::string("N_ORBIC1.EXE /A \"") + b.m_szFileName + "\"").c_str());
    ASSERT_EQ(RemoveStaleCommandFiles("Model-A"), 1);
    // Directory and name are joined without a separator, so the directory has to end in one.
    EXPECT_FALSE(Exists(std::string(a.m_szCommandFileDir) + a.m_szFileName));
    EXPECT_TRUE(Exists(std::string(b.m_szCommandFileDir) + b.m_szFileName));
    EXPECT_EQ(GetString(host::HKEY_CURRENT_USER, run, "Printer A"), "<missing>");
    EXPECT_NE(GetString(host::HKEY_CURRENT_USER, run, "Printer B"), "<missing>");
}

} // namespace
