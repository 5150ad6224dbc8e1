// The preferences dialog's help: the Help button opens the dialog's topic, WM_HELP shows a control's
// "What's This?" text, WM_CONTEXTMENU offers the one-item menu first, and a missing help file shows
// nothing.
#include "PreferencesFixture.h"

#include "host/help/WinHelp.h"

namespace {

class PreferencesHelp : public PreferencesFixture {
protected:
    void SetUp() override {
        PreferencesFixture::SetUp();
        environment.Set("ORB_SHELL_OPENER", RECORDING_OPENER);
        environment.Set("ORB_OPENED_FILE", opened.c_str());
    }
    void InstallHelpFile() { std::filesystem::copy_file(HELP_FILE, root.path() + "/drive_c/ORB/N_ORBENV1.HLP"); }
    // The path the opener was given, once it ran.
    std::string Opened() {
        for (int i = 0; i < 500 && !std::filesystem::exists(opened); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(opened);
        std::string line;
        std::getline(in, line);
        return line;
    }
    std::string HelpLog() const {
        std::ifstream in(root.path() + "/run/help.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The text of this process's "What's This?" popup, empty when none shows.
    static std::string PopupText() {
        host::HWND popup = host::FindWindowA("HostHelpPopup", nullptr);
        char text[1024] = {};
        if (popup != nullptr && host::IsWindowVisible(popup))
            host::GetWindowTextA(popup, text, sizeof text);
        return text;
    }
    // WM_HELP as the system sends it for a control.
    static void AskHelpOn(host::HWND dialog, int control) {
        host::HELPINFO info{};
        info.cbSize = sizeof info;
        info.iContextType = host::HELPINFO_WINDOW;
        info.iCtrlId = control;
        info.hItemHandle = host::GetDlgItem(dialog, control);
        host::SendMessageA(dialog, host::WM_HELP, 0, reinterpret_cast<host::LPARAM>(&info));
    }

    std::string opened = root.path() + "/opened.txt";
};

TEST_F(PreferencesHelp, HelpButtonOpensTheDialogsTopicAndWhatsThisShowsEachControlsText) {
    InstallHelpFile();
    std::string notifyText, shareText, afterMenu;
    EXPECT_EQ(Run([&](COrbEnvDlg&, host::HWND dialog) {
                  Click(dialog, 9);
                  AskHelpOn(dialog, 200);
                  notifyText = PopupText();
                  AskHelpOn(dialog, 208);
                  shareText = PopupText();
                  host::WinHelpA(dialog, nullptr, host::HELP_QUIT, 0);
                  // Headless nobody chooses from the menu: it is dismissed and no popup shows.
                  host::SendMessageA(dialog, host::WM_CONTEXTMENU,
                                     reinterpret_cast<host::WPARAM>(host::GetDlgItem(dialog, 205)), 0);
                  afterMenu = PopupText();
                  Click(dialog, host::IDCANCEL);
              }),
              1);
    const std::string topic = Opened();
    EXPECT_TRUE(topic.ends_with("N_ORBENV1-3000.htm")) << topic;
    std::ifstream page(topic);
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(page), {}).find("<title>Monitoring Preferences</title>"),
              std::string::npos);
    EXPECT_EQ(notifyText.rfind("Choose which events bring up the status window", 0), 0u) << notifyText;
    EXPECT_NE(shareText.find("Only an administrator"), std::string::npos) << shareText;
    EXPECT_EQ(afterMenu, "");
    EXPECT_NE(HelpLog().find(": 10 "), std::string::npos) << "the context menu was asked for\n" << HelpLog();
}

TEST_F(PreferencesHelp, WithoutItsHelpFileTheDialogShowsNothingAndGoesOn) {
    std::string popup;
    EXPECT_EQ(Run([&](COrbEnvDlg&, host::HWND dialog) {
                  Click(dialog, 9);
                  AskHelpOn(dialog, 200);
                  popup = PopupText();
                  Click(dialog, host::IDOK);
              }),
              0);
    EXPECT_EQ(popup, "");
    EXPECT_FALSE(std::filesystem::exists(opened));
    EXPECT_NE(HelpLog().find("no help file"), std::string::npos);
}

} // namespace
