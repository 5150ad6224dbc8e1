// The preferences dialog's help as a user meets it on a display (Xvfb, without and with openbox), with a
// real mouse and keyboard (XTEST): F1 on the notification list, a right click on the tray icon chooser
// and its "What's This?" menu, the caption's ? then a click on a control, and the Help button's topic.
#include "host/display/tests/DesktopScreen.h"

#include "host/gdi/FramePainter.h"
#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"
#include "testing/ChildProcess.h"
#include "testing/ProcessWindows.h"
#include "testing/RunProgram.h"

#include <X11/keysym.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using displaytest::DesktopScreen;
constexpr int kWaitMs = 20000;

class PreferencesOnDisplay : public DesktopScreen {
protected:
    void SetUp() override {
        DesktopScreen::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const orbtest::ProgramRun install = orbtest::RunProgram(INSTALL_DEMO, {root.path(), BUILD_DIRECTORY});
        ASSERT_EQ(install.exitCode, 0) << install.err;
        setenv("ORB_SHELL_OPENER", RECORDING_OPENER, 1);
        setenv("ORB_OPENED_FILE", opened.c_str(), 1);
        orbmon = std::make_unique<orbtest::ChildProcess>(ORBMON_PROGRAM,
                                                         std::vector<std::string>{"/E", "/P", "Demo Printer"});
        dialog = orbtest::WaitForProcessWindow(
            static_cast<host::DWORD>(orbmon->pid()),
            [](host::HWND window, const std::string& title) {
                return host::IsWindowVisible(window) && title == "Monitoring Preferences : Demo Printer";
            },
            kWaitMs);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(FocusSettlesOnProcessOf(dialog));
    }
    void TearDown() override {
        unsetenv("ORB_SHELL_OPENER");
        unsetenv("ORB_OPENED_FILE");
        orbmon.reset();
        DesktopScreen::TearDown();
    }
    // The middle of a control of the dialog, on the screen.
    host::POINT Middle(int id) {
        host::RECT r{};
        host::GetWindowRect(host::GetDlgItem(dialog, id), &r);
        return host::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The text of orbmon's visible window of a class once it shows ("" when none does).
    std::string ShownText(const char* className, int waitMs = kWaitMs) {
        host::HWND shown = orbtest::WaitForProcessWindow(
            static_cast<host::DWORD>(orbmon->pid()),
            [&](host::HWND window, const std::string&) {
                char name[64] = {};
                host::GetClassNameA(window, name, sizeof name);
                return host::IsWindowVisible(window) && std::string(name) == className;
            },
            waitMs);
        char text[1024] = {};
        if (shown != nullptr)
            host::GetWindowTextA(shown, text, sizeof text);
        return text;
    }
    // Lets what the last input set going (a window manager's focus, a new window) settle first.
    static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }
    // The screen as the user sees it, kept in $PREFS_SNAPSHOTS/NAME.png when that is set (docs/).
    void Picture(const char* name) {
        if (const char* keep = std::getenv("PREFS_SNAPSHOTS")) {
            Settle();
            orbtest::RunProgram(SCREEN_PICTURE, {std::string(keep) + "/" + name + (GetParam() ? "-openbox" : "") + ".png"});
        }
    }
    bool Gone(const char* className) {
        for (int i = 0; i < displaytest::kSettleSteps; ++i) {
            if (host::FindWindowA(className, nullptr) == nullptr)
                return true;
            usleep(20000);
        }
        return false;
    }

    std::string opened = root.path() + "/opened.txt";
    std::unique_ptr<orbtest::ChildProcess> orbmon;
    host::HWND dialog = nullptr;
};

TEST_P(PreferencesOnDisplay, HelpComesAsAUserAsksForIt) {
    // F1 on the notification list.
    host::POINT list = Middle(200);
    Click(list.x, list.y);
    ASSERT_TRUE(FocusSettlesOnProcessOf(dialog));
    Settle();
    Chord({XK_F1});
    EXPECT_EQ(ShownText("HostHelpPopup").rfind("Choose which events bring up the status window", 0), 0u);
    Picture("preferences-whats-this");
    Chord({XK_Escape});
    EXPECT_TRUE(Gone("HostHelpPopup")) << "the next key closes the popup";

    // A right click on the tray icon chooser offers "What's This?"; choosing it shows the text. A window
    // manager busy with the focus it hands out may still take the very first click on a new menu for
    // itself: the user then clicks again.
    std::string text;
    for (int attempt = 0; attempt < 2 && text.empty(); ++attempt) {
        host::POINT chooser = Middle(205);
        Settle();
        Click(chooser.x, chooser.y, 3);
        const host::HWND menu = orbtest::WaitForProcessWindow(
            static_cast<host::DWORD>(orbmon->pid()),
            [](host::HWND window, const std::string&) {
                char name[16] = {};
                host::GetClassNameA(window, name, sizeof name);
                return host::IsWindowVisible(window) && std::string(name) == "#32768";
            },
            kWaitMs);
        ASSERT_NE(menu, nullptr);
        // Its one item, chosen with the mouse.
        host::RECT item{};
        host::GetWindowRect(menu, &item);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        Click(item.left + 20, item.top + 10);
        text = ShownText("HostHelpPopup", 5000);
        if (text.empty())
            Gone("#32768");
    }
    EXPECT_EQ(text.rfind("Shows an icon for this printer", 0), 0u) << text;
    Chord({XK_Escape});
    ASSERT_TRUE(Gone("HostHelpPopup"));

    // The caption's ?, then a click on the shared-printer box: its text, and the box is not ticked.
    host::RECT window{};
    host::GetWindowRect(dialog, &window);
    const host::RECT question = host::HelpBoxRect(dialog);
    ASSERT_LT(question.left, question.right) << "the dialog's caption has the ? button";
    Click(window.left + (question.left + question.right) / 2, window.top + (question.top + question.bottom) / 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    host::POINT share = Middle(208);
    Settle();
    Click(share.x, share.y);
    EXPECT_NE(ShownText("HostHelpPopup").find("Only an administrator can change this."), std::string::npos);
    Chord({XK_Escape});
    ASSERT_TRUE(Gone("HostHelpPopup"));

    // The Help button opens the dialog's topic in the desktop's browser.
    host::POINT helpButton = Middle(9);
    Settle();
    Click(helpButton.x, helpButton.y);
    for (int i = 0; i < displaytest::kSettleSteps && !std::filesystem::exists(opened); ++i)
        usleep(20000);
    std::ifstream in(opened);
    std::string topic;
    std::getline(in, topic);
    EXPECT_TRUE(topic.ends_with("N_ORBENV1-3000.htm")) << topic;
}

INSTANTIATE_TEST_SUITE_P(Desktops, PreferencesOnDisplay, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "UnderOpenbox" : "PlainX"; });

} // namespace
