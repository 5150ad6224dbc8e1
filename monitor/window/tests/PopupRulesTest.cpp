// When the status window pops up, stays hidden, hides again or sounds, driven status by status as the
// status thread hands them over, against the notification settings of a real target entry.
#include "WindowFixture.h"

#include "host/base/Paths.h"
#include "host/base/Profile.h"
#include "host/registry/Registry.h"
#include "monitor/startup/CRegistryKey.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <string>
#include <vector>

namespace {

using host::DWORD;
using windowtest::WindowFixture;

// One step of a run: a status from the printer (status, warning bits), or the user's Close.
struct Step {
    int status; // 0: the user closes (acknowledges) the window
    int warningBits;
    int typeAfter; // the dialog type the window shows afterwards
};
// Status 0 is reserved for the user's Close, so a table row cannot feed a real status of 0.
// CloseStep(1) means: close, then expect type 1, the hidden form.
constexpr Step CloseStep(int typeAfter) {
    return {0, 0, typeAfter};
}

// The steps of a case run in order on one window, so the type expected after a step depends on the
// steps before it as well as on its own status. Inserting or moving a step can change the
// expectations that follow it.
struct PopupCase {
    const char* name;
    int startMode;
    std::vector<std::pair<DWORD, DWORD>> notifySettings; // notification type, setting
    std::vector<Step> steps;
};

class PopupRules : public WindowFixture, public ::testing::WithParamInterface<PopupCase> {};

TEST_P(PopupRules, TypeAfterEachStep) {
    // The settings are in the target entry before the window opens, so the first status is already
    // judged by them.
    for (auto [type, setting] : GetParam().notifySettings)
        target.SetNotify(type, setting);
    Open(GetParam().startMode);
    int index = 0;
    for (const Step& step : GetParam().steps) {
        if (step.status == 0)
            Close();
        else
            Feed({.status = static_cast<host::WORD>(step.status),
                  .warningBits = static_cast<host::WORD>(step.warningBits)});
        // std::hex stays in force for the rest of the message, so the step and the status have to
        // be written before it to come out in decimal. The index starts at 0 and counts Close
        // steps too.
        EXPECT_EQ(Type(), step.typeAfter) << "step " << index << " (status " << step.status << ", bits 0x"
                                          << std::hex << step.warningBits << ")";
        ++index;
    }
    // Pump returns true once the run has ended. Hiding the window or closing it in these cases
    // must not do that.
    EXPECT_FALSE(Pump()) << "the window did not end";
}

// Type 1 is hidden, 2 the compact popup, 3 the expanded window. Traced for the second case: 0x20
// pops up and is closed, the same 0x20 stays hidden, 0x60 adds bit 0x40 and pops up, and after
// that Close 0x20 brings nothing new. In the third case type 7 is set to 0, and the added 0x40
// leaves the window hidden.
const PopupCase kPopupCases[] = {
    {"AnErrorPopsUpOnceUntilAnotherStatusCame",
     COrbDialog::kStartHidden,
     {},
     {{4008, 0, 2}, CloseStep(1), {4008, 0, 1}, {4008, 0, 1}, {1000, 0, 1}, {4008, 0, 2}}},
    {"AClosedConsumablesWarningComesBackOnlyForANewNotifiedBit",
     COrbDialog::kStartHidden,
     {{9, 1}, {7, 1}},
     {{2571, 0x20, 2}, CloseStep(1), {2571, 0x20, 1}, {2571, 0x60, 2}, CloseStep(1), {2571, 0x20, 1}}},
    {"ANewBitOfATypeSwitchedOffStaysHidden",
     COrbDialog::kStartHidden,
     {{9, 1}, {7, 0}},
     {{2571, 0x20, 2}, CloseStep(1), {2571, 0x60, 1}}},
    {"AStatusNotToBeNotifiedNeverShows",
     COrbDialog::kStartHidden,
     {{4, 0}},
     {{2004, 0, 1}, {1000, 0, 1}, {2004, 0, 1}}},
    {"TheStatusWindowStaysExpandedWhateverComes",
     COrbDialog::kStartExpanded,
     {{9, 1}, {7, 1}},
     {{1000, 0, 3}, {4008, 0, 3}, {2571, 0x20, 3}, {1000, 0, 3}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, PopupRules, ::testing::ValuesIn(kPopupCases),
                         [](const auto& info) { return std::string(info.param.name); });

class PopupSnapshots : public WindowFixture {};

// A closed warning is compared bit by bit with the next one. After 0x60 was closed, 0x20 is no
// news, but it has to reduce the remembered bits to 0x20. If they stayed at 0x60, the return of
// bit 0x40 in the last step would look already acknowledged and the window would stay hidden.
TEST_F(PopupSnapshots, FewerWarningBitsGiveBothSnapshotsTheReducedState) {
    target.SetNotify(9, 1);
    target.SetNotify(7, 1);
    Open(COrbDialog::kStartHidden);
    Feed({.status = 2571, .warningBits = 0x60});
    ASSERT_EQ(Type(), 2);
    Close();
    ASSERT_TRUE(dialog->m_pClosingStatus);
    EXPECT_EQ(dialog->m_pClosingStatus->record.warningBits, 0x60);
    Feed({.status = 2571, .warningBits = 0x20});
    EXPECT_EQ(Type(), 1);
    ASSERT_TRUE(dialog->m_pClosingStatus);
    ASSERT_TRUE(dialog->m_pNotifiedStatus);
    EXPECT_EQ(dialog->m_pClosingStatus->record.warningBits, 0x20);
    EXPECT_EQ(dialog->m_pNotifiedStatus->record.warningBits, 0x20);
    // The bit that went away and comes back is new again.
    Feed({.status = 2571, .warningBits = 0x60});
    EXPECT_EQ(Type(), 2);
}

// Setting 2 limits the popup to once a day. Closing stores today's date together with the closed
// bits (0x20), and status 1000 sets both values back to 0, which lifts the limit before the day is
// over.
TEST_F(PopupSnapshots, OnceADayLimitHoldsUntilTheConsumablesRecover) {
    target.SetNotify(9, 2);
    target.SetNotify(7, 2);
    Open(COrbDialog::kStartHidden);
    Feed({.status = 2571, .warningBits = 0x20});
    ASSERT_EQ(Type(), 2);
    Close();
    CRegistryKey notify(host::HKEY_CURRENT_USER, target.notifyPath.c_str());
    EXPECT_EQ(notify.ReadDword("PopupLimit_Date"), TodayAsLimitDate());
    EXPECT_EQ(notify.ReadDword("ConsumablesLow_Bit"), 0x20u);

    Feed({.status = 2571, .warningBits = 0x20});
    EXPECT_EQ(Type(), 1) << "closed today: not again today";
    Feed({.status = 1000});
    // The fallback 99 tells a stored 0 from a value that is absent: the recovery must write zeros,
    // not leave the entry without them.
    EXPECT_EQ(notify.ReadDword("PopupLimit_Date", 99), 0u) << "the consumables recovered";
    EXPECT_EQ(notify.ReadDword("ConsumablesLow_Bit", 99), 0u);
    Feed({.status = 2571, .warningBits = 0x40});
    EXPECT_EQ(Type(), 2) << "the next warning pops up the same day";
}

TEST_F(PopupSnapshots, SoundsPlayOnlyInMonitorModeAndOnlyForWhatIsNew) {
    target.SetSound(1);
    Open(COrbDialog::kStartHidden);
    ASSERT_TRUE(dialog->m_pSoundPlayer) << "the resource library has the sounds";
    Feed({.status = 4008});
    Feed({.status = 4008});
    Close();
    Feed({.status = 4008});
    const std::vector<std::string> afterError = SoundLog();
    // The log accumulates over the run. Three feeds of 4008 with a Close between them give one
    // entry. Status 1000 adds none but makes the next 4008 new, hence 2 at the end.
    ASSERT_EQ(afterError.size(), 1u) << "one sound for the new error, none for its repetitions";
    Feed({.status = 1000});
    Feed({.status = 4008});
    EXPECT_EQ(SoundLog().size(), 2u);
}

// The order 4008, 1000, 4008 would give two sounds in a window started hidden. Started expanded,
// the same statuses give none, although the sound setting is on.
TEST_F(PopupSnapshots, NoSoundInStatusWindowMode) {
    target.SetSound(1);
    Open(COrbDialog::kStartExpanded);
    Feed({.status = 4008});
    Feed({.status = 1000});
    Feed({.status = 4008});
    EXPECT_TRUE(SoundLog().empty());
    EXPECT_FALSE(dialog->m_pNotifiedStatus) << "outside Monitor mode the notified snapshot stays empty";
}

// DecideDialogType takes 1 as "stay hidden" and 0 as "end". A pending stopper turns the 0 into 1,
// so a run does not end while a user's command is unanswered. Once the stopper is cancelled,
// applying type 0 ends the run with code 2.
TEST_F(PopupSnapshots, MonitorModeEndsWhenNothingIsShownAndTheControllerLetsGo) {
    Open(COrbDialog::kStartHidden);
    Feed({.status = 1000});
    ASSERT_FALSE(Pump());
    EXPECT_EQ(dialog->DecideDialogType(1), 1);
    EXPECT_EQ(dialog->DecideDialogType(0), 0);
    // The stopper is given the current status, which exists here because status 1000 was fed
    // first.
    dialog->m_Stopper.SetStopper(CStatusStopper::kAfterWindowCommand, dialog->m_pCurrentStatus.get());
    EXPECT_EQ(dialog->DecideDialogType(0), 1) << "a command of the user is still waiting for the printer";
    dialog->m_Stopper.CancelStopper();
    EXPECT_TRUE(dialog->ApplyDialogType(0));
    EXPECT_TRUE(Pump());
    EXPECT_EQ(quitCode, 2);
}

TEST_F(PopupSnapshots, AnEndWaitsForTheDetailDialogToClose) {
    Open(COrbDialog::kStartHidden);
    Feed({.status = 4008});
    ASSERT_EQ(Type(), 2);
    // The controller lets go at the next status, which arrives while the jam's pages are open: the
    // pages close first (their own loop ends with 1), and the window ends (2) at the decision taken
    // once they have closed. Ending at once would have ended the pages' loop in their place.
    monitor->m_bMonitorMode = 0;
    // The block is put straight into the thread's store and announced by a posted message. Posting
    // matters: the message stays queued until the loop of the detail pages fetches it, so the
    // status arrives while they are open. A sent message would be handled before the button is
    // even pressed.
    const std::vector<host::BYTE> ready = statustest::MakeStatusBlock({.status = 1000});
    std::memcpy(thread.m_pStoredBlock.get(), ready.data(), ready.size());
    host::PostMessageA(window, WM_STT_GET_STATUS, 0, 0);
    // This call returns after the pages have closed, so the checks below see the state after the
    // delayed decision.
    host::SendMessageA(window, host::WM_COMMAND, IDC_TROUBLE_SHOOT_BTN, 0);
    EXPECT_EQ(bands.status->statuses.back(), 1000u) << "the status came while the pages were open";
    EXPECT_TRUE(Pump());
    EXPECT_EQ(quitCode, 2);
}

// A trouble-shooting entry that names an installed help page opens it with the desktop's program.
TEST_F(PopupSnapshots, ATroubleShootingHelpPageOpensWithTheShell) {
    CRegistryKey(host::HKEY_CLASSES_ROOT, ".HTM", 1).WriteString("", "htmlfile");
    // The profile entry names a bare file, so the folder has to come from InstallPath: C:\Drv and
    // JAM.HTM give the path expected at the end. Entry 2 is looked up under its number padded to
    // three digits, TSF002.
    CRegistryKey(host::HKEY_LOCAL_MACHINE, profile.m_szDriverKey, 1).WriteString("InstallPath", "C:\\Drv");
    std::ofstream(host::ResolvePath("C:\\Drv\\JAM.HTM")) << "<html></html>";
    // The jam (4008) has detail entry 2.
    host::WritePrivateProfileStringA("English", "TSF002", "JAM.HTM", profile.m_szProfilePath);
    thread.m_StatusInfo.SetProfileFile(profile.m_szProfilePath);
    const std::string opened = root.path() + "/opened.txt";
    // The opener is replaced by a program that writes down what it was asked to open, so no real
    // browser starts and the path can be compared.
    environment.Set("ORB_SHELL_OPENER", RECORDING_OPENER);
    environment.Set("ORB_OPENED_FILE", opened.c_str());
    Open(COrbDialog::kStartHidden);
    Feed({.status = 4008});
    host::SendMessageA(window, host::WM_COMMAND, IDC_TROUBLE_SHOOT_BTN, 0);
    // The opener may write its file after the command has returned, so the test polls for up to
    // 500 times 20 ms, 10 seconds. If the file never comes, the line read below stays empty and
    // the comparison fails.
    for (int i = 0; i < 500 && !std::filesystem::exists(opened); ++i)
        usleep(20000);
    std::ifstream in(opened);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, host::ResolvePath("C:\\Drv\\JAM.HTM"));
}

} // namespace
