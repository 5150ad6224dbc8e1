// orbmon on a demo installation watching an IPP printer (ippeveprinter) added with orbspool discover:
// this computer's job prints, the printer's print command reports paper out, and the status window
// shows it with the printer's toner and trays (kept as a picture when WINDOW_SNAPSHOTS names a folder).
#include "outside/twapi/tests/IppPeer.h"

#include "resources/orbmon/orbres.h"

#include "host/base/Handle.h"
#include "host/dialog/RemoteControl.h"
#include "host/kernel/Process.h"
#include "host/kernel/Wait.h"
#include "host/registry/UniqueKey.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "testing/ProcessWindows.h"
#include "testing/ProgramProcess.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cups/cups.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

// Takes one print job through the installer, the IPP printer, orbspool and orbmon, and judges the
// outcome by the text orbmon puts in its window. The steps share one temporary root and build on
// each other: the printer must be running before discover is given its URI, and the driver setting
// is written before orbmon starts. After that the test only submits the job and waits for the
// title to pass through Ready, Printing and Paper Out, so a wait that runs out names the stage
// that failed.
constexpr int kWaitMs = 30000;

bool WaitUntil(const std::function<bool()>& done) {
    return orbtest::WaitUntil(done, kWaitMs, 50);
}

// The buffer starts zeroed, so a control that yields no text reads as an empty string and the
// polling simply goes on.
std::string Text(host::HWND window, int id) {
    char text[512] = {};
    host::GetWindowTextA(host::GetDlgItem(window, id), text, sizeof text);
    return text;
}

TEST(OrbmonIppPrinter, ThisComputersJobRunsOutOfPaperAndTheWindowShowsItWithTonerAndTrays) {
    orbtest::ScopedEnvironment environment;
    environment.Set("ORB_DISPLAY", "none");
    orbtest::TempRoot root;
    const orbtest::ProgramRun install = orbtest::RunProgram(INSTALL_DEMO, {root.path(), BUILD_DIRECTORY});
    ASSERT_EQ(install.exitCode, 0) << install.err;
    // Each job prints for a moment, then waits for paper until it is cancelled.
    twapitest::IppPeer printer(root.path(), "sleep 1\necho 'STATE: +media-empty-error' >&2\nsleep 60\n");
    ASSERT_TRUE(printer.running());
    const orbtest::ProgramRun added =
        orbtest::RunProgram(ORBSPOOL_PROGRAM, {"discover", "Office IPP", "--device", printer.Uri()});
    ASSERT_EQ(added.exitCode, 0) << added.err;
    EXPECT_EQ(added.out, "Laser 9000\n");
    {
        // The key lives only in this block and is gone before orbmon starts.
        host::UniqueKey driver;
        host::RegCreateKeyExA(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Driver\\Generic Laser 9000",
                              0, nullptr, 0, host::KEY_ALL_ACCESS, nullptr, driver.put(), nullptr);
        // The length 2 counts the digit and its terminating null.
        host::RegSetValueExA(driver.get(), "NetworkMonitoringTimer", 0, host::REG_SZ,
                             reinterpret_cast<const host::BYTE*>("1"), 2);
    }

    const auto orbmon = orbtest::ProgramProcess::Start(ORBMON_PROGRAM, "/P \"Office IPP\"");
    ASSERT_TRUE(orbmon->started());
    const host::HWND window = orbtest::WaitForProcessWindow(
        orbmon->pid(), [](host::HWND, const std::string& title) { return title.ends_with(" : Office IPP"); },
        kWaitMs);
    ASSERT_NE(window, nullptr);
    // Ready has to be seen before the job goes out, so that the next title change can be put down
    // to the job.
    EXPECT_TRUE(WaitUntil([&] { return Text(window, IDC_STATUS_TITLE) == "Ready"; }))
        << Text(window, IDC_STATUS_TITLE);

    ASSERT_GT(printer.PrintJob(cupsUser()), 0);
    // This state is short-lived: the print command sleeps one second and then reports the empty
    // media, so nothing slow may come between submitting the job and this wait.
    EXPECT_TRUE(WaitUntil([&] { return Text(window, IDC_STATUS_TITLE) == "Printing"; }))
        << "this computer's job: " << Text(window, IDC_STATUS_TITLE);
    EXPECT_TRUE(WaitUntil([&] { return Text(window, IDC_STATUS_TITLE) == "Paper Out: Tray 1"; }))
        << Text(window, IDC_STATUS_TITLE);
    // The half second after the click gives the window time to lay out and paint its details
    // before the picture is taken.
    host::SendMessageA(window, host::WM_COMMAND, IDC_DETAIL_BTN, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // The 7 numbers the picture, and SnapshotPath below must be given the same number to find the
    // file.
    ASSERT_EQ(host::SendMessageA(window, host::WM_HOST_SNAPSHOT, 7, 0), 1);
    if (const char* keep = std::getenv("WINDOW_SNAPSHOTS"))
        std::filesystem::copy_file(host::SnapshotPath(7), std::string(keep) + "/status-window-ipp.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

} // namespace
