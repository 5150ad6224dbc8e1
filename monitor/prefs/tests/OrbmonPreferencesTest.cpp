// orbmon started in its preferences mode (/E) on a demo installation, as a process: the dialog of
// "Demo Printer", and what OK and Cancel leave behind in the target entry, the Run key and the helper.
#include "monitor/startup/CRegistryKey.h"
#include "monitor/startup/ResidentHelper.h"
#include "monitor/startup/TargetEntries.h"

#include "host/dialog/RemoteControl.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageBox.h"
#include "host/window/WindowApi.h"
#include "testing/ChildProcess.h"
#include "testing/ProcessWindows.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// The upper limit in milliseconds for finding the dialog and for the helper's log; either wait
// ends as soon as its condition holds.
constexpr int kWaitMs = 30000;

// Each test runs orbmon as a child process on an installation made in its own root, drives the
// dialog from outside by messages, and reads the registry and the helper's log after the child has
// ended.
class OrbmonPreferences : public ::testing::Test {
protected:
    void SetUp() override {
        environment.Set("ORB_DISPLAY", "none");
        const orbtest::ProgramRun install = orbtest::RunProgram(INSTALL_DEMO, {root.path(), BUILD_DIRECTORY});
        ASSERT_EQ(install.exitCode, 0) << install.err;
    }

    // orbmon in the preferences mode for "Demo Printer"; killed by its process id when it outlives the test.
    static std::unique_ptr<orbtest::ChildProcess> Start() {
        return std::make_unique<orbtest::ChildProcess>(ORBMON_PROGRAM,
                                                       std::vector<std::string>{"/E", "/P", "Demo Printer"});
    }
    // The shown preferences dialog of process pid, null when it never comes.
    static host::HWND FindDialog(host::DWORD pid) {
        // The title names the printer, and asking for visibility keeps a dialog still being set up
        // from being taken too early.
        return orbtest::WaitForProcessWindow(
            pid,
            [](host::HWND window, const std::string& title) {
                return host::IsWindowVisible(window) && title == "Monitoring Preferences : Demo Printer";
            },
            kWaitMs);
    }
    // Pictures are an extra: an answer other than 1 skips the copy without failing the test, and a
    // copy is kept only when PREFS_SNAPSHOTS names a directory.
    void Snapshot(host::HWND dialog, const char* name) {
        if (host::SendMessageA(dialog, host::WM_HOST_SNAPSHOT, 1, 0) != 1)
            return;
        if (const char* keep = std::getenv("PREFS_SNAPSHOTS"))
            std::filesystem::copy_file(host::SnapshotPath(1), std::string(keep) + "/" + name + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
    }
    // The key name is worked out by GetTargetKey from printer, port and model, so the tests need
    // not spell it out.
    static std::string TargetKey() {
        char key[260] = {};
        GetTargetKey("Demo Printer", "SIM1:", "NV-5000", key, sizeof key);
        return key;
    }
    static std::string RunValue() {
        return CRegistryKey(host::HKEY_CURRENT_USER, kRunKey).ReadString("Demo Printer", "<none>");
    }
    // The helper's log once it has logged a command file's last line.
    std::string HelperLog(bool waitForFile) const {
        std::string text;
        // The helper may still be writing after orbmon has ended, so its log is read again every
        // 20 ms, at most 1500 times. The "/M" line comes last, so a "/R" line would already be
        // there. After the limit the text read so far is returned and the caller's checks decide.
        for (int waited = 0; waited < kWaitMs; waited += 20) {
            std::ifstream in(root.path() + "/helper.log", std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
            if (!waitForFile || text.find("file: /M \"NV-5000\"") != std::string::npos)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return text;
    }

    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
};

TEST_F(OrbmonPreferences, OkKeepsTheChoicesRegistersTheHelperAndStartsIt) {
    auto orbmon = Start();
    ASSERT_TRUE(orbmon->started());
    const host::HWND dialog = FindDialog(static_cast<host::DWORD>(orbmon->pid()));
    ASSERT_NE(dialog, nullptr);
    Snapshot(dialog, "orbmon-preferences");
    EXPECT_EQ(host::SendMessageA(dialog, host::WM_HOST_CLICK, host::IDOK, 0), 1);
    EXPECT_EQ(orbmon->Wait(), 0);
    const std::string value = RunValue();
    EXPECT_NE(value.find("N_ORBIC1.EXE /A \""), std::string::npos) << value;
    // The default 9 is neither 0 nor 1, so a value that was never written cannot pass for a
    // choice.
    EXPECT_EQ(CRegistryKey(host::HKEY_CURRENT_USER, TargetKey().c_str()).ReadDword("TrayIconEnable", 9), 1u);
    const std::string log = HelperLog(true);
    EXPECT_NE(log.find("start: "), std::string::npos) << log;
    EXPECT_EQ(log.find("file: /R"), std::string::npos) << log;
}

TEST_F(OrbmonPreferences, WithoutATrayIconOkRemovesTheRunEntryAndTheHelperIsToldSo) {
    // An entry is put there first, so that its absence afterwards proves a removal.
    CRegistryKey(host::HKEY_CURRENT_USER, kRunKey, 1).WriteString("Demo Printer", "old entry");
    auto orbmon = Start();
    const host::HWND dialog = FindDialog(static_cast<host::DWORD>(orbmon->pid()));
    ASSERT_NE(dialog, nullptr);
    // The tray icon box starts checked from the profile's default, so one click turns it off.
    EXPECT_EQ(host::SendMessageA(dialog, host::WM_HOST_CLICK, 206, 0), 1);
    EXPECT_EQ(host::SendMessageA(dialog, host::WM_HOST_CLICK, host::IDOK, 0), 1);
    EXPECT_EQ(orbmon->Wait(), 0);
    EXPECT_EQ(RunValue(), "<none>");
    EXPECT_EQ(CRegistryKey(host::HKEY_CURRENT_USER, TargetKey().c_str()).ReadDword("TrayIconEnable", 9), 0u);
    EXPECT_NE(HelperLog(true).find("file: /R"), std::string::npos);
}

TEST_F(OrbmonPreferences, CancelEndsWithoutTouchingTheRunKeyOrTheHelper) {
    auto orbmon = Start();
    const host::HWND dialog = FindDialog(static_cast<host::DWORD>(orbmon->pid()));
    ASSERT_NE(dialog, nullptr);
    // The change made before Cancel gives it something to discard; TrayIconEnable must still read
    // 1 below.
    EXPECT_EQ(host::SendMessageA(dialog, host::WM_HOST_CLICK, 206, 0), 1);
    EXPECT_EQ(host::SendMessageA(dialog, host::WM_HOST_CLICK, host::IDCANCEL, 0), 1);
    // The process ends with 0 here too, although RunPreferences answers 1 for Cancel, so its exit
    // code does not tell OK from Cancel.
    EXPECT_EQ(orbmon->Wait(), 0);
    EXPECT_EQ(RunValue(), "<none>");
    EXPECT_EQ(CRegistryKey(host::HKEY_CURRENT_USER, TargetKey().c_str()).ReadDword("TrayIconEnable", 9), 1u)
        << "the profile's default, taken when the dialog opened";
    // There is no last line to wait for when the helper was not started, so the log is read just
    // once.
    EXPECT_EQ(HelperLog(false), "");
}

} // namespace
