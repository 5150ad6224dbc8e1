// The preferences dialog's hand-over of the shared-printer monitoring: to the sharing agent's control
// library when the driver names one (outside/relay), else to the communication library's setup program
// (outside/setup), the dialog waiting for the answer in both cases.
#include "PreferencesFixture.h"

namespace {

using host::HWND;

constexpr const char* kAgentKey = "Software\\NORVA\\TWAPI\\Agent";

class PreferencesShare : public PreferencesFixture {
protected:
    static std::string Calls() {
        return CRegistryKey(host::HKEY_LOCAL_MACHINE, kAgentKey).ReadString("Calls");
    }
    static void UseRelay() {
        CRegistryKey driver(host::HKEY_LOCAL_MACHINE, kDriverKey, 1);
        driver.WriteDword("RelayType", 1);
        driver.WriteString("RelayControlDll", ORB_RELAY_LIBRARY);
    }
    // The shared-printer box as the dialog opened, then clicked, and OK.
    int ToggleShareAndOk(bool* checkedAtStart) {
        return Run([checkedAtStart](COrbEnvDlg&, HWND dialog) {
            *checkedAtStart = host::IsDlgButtonChecked(dialog, 208) == host::BST_CHECKED;
            Click(dialog, 208);
            Click(dialog, host::IDOK);
        });
    }
};

TEST_F(PreferencesShare, WithAControlLibraryOkSwitchesTheAgentAndWaitsForItsAnswer) {
    UseRelay();
    bool checked = true;
    EXPECT_EQ(ToggleShareAndOk(&checked), 0) << "the dialog ended with 1 once the control thread answered";
    EXPECT_FALSE(checked);
    EXPECT_NE(Calls().find("StartRelay"), std::string::npos) << Calls();
    // Opened again, the running agent shows in the box; switched off, the agent is uninstalled.
    EXPECT_EQ(ToggleShareAndOk(&checked), 0);
    EXPECT_TRUE(checked);
    EXPECT_NE(Calls().find("UninstallRelay"), std::string::npos) << Calls();
}

TEST_F(PreferencesShare, WithoutOneAChangeStartsTheSetupProgramAndTheDialogEndsOnItsMessage) {
    // The setup program where the communication library's setup recorded its directory.
    std::filesystem::create_directories(root.path() + "/drive_c/TW");
    std::filesystem::copy_file(ORB_SETUP_PROGRAM, root.path() + "/drive_c/TW/twapiset.exe");
    CRegistryKey(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\TWAPIInfo", 1).WriteString("InstallDir", "C:\\TW");
    bool checked = true;
    EXPECT_EQ(ToggleShareAndOk(&checked), 0);
    EXPECT_FALSE(checked);
    const std::string commandLine =
        CRegistryKey(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\eTWAPI\\Setup").ReadString("CommandLine");
    EXPECT_NE(commandLine.find("/Act=Ch /TWP=A:NC /Ret=WM:"), std::string::npos) << commandLine;
    EXPECT_NE(commandLine.find(" /Agt=On"), std::string::npos) << commandLine;
    EXPECT_EQ(commandLine.find("/EMS"), std::string::npos) << "the service box is hidden here";
}

} // namespace
