// WinHelpA over the preferences dialog's real help file: topics go to the desktop's opener (or host's
// help window), control texts to "What's This?" popups, and whatever is missing is answered FALSE with
// nothing shown.
#include "host/help/WinHelp.h"

#include "host/base/CodePage.h"
#include "host/base/Paths.h"
#include "host/dialog/Controls.h"
#include "host/help/HelpFile.h"
#include "host/kernel/Process.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace host;

// The dialog's control/help-id table, as the preferences dialog passes it.
const DWORD kPairs[] = {200, 0x3005, 205, 0x3010, 208, 0x3015, 999, 0x3999, 0, 0};

// A missing file gives an empty string, so a test fails on its content check and shows what it
// read.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The visible windows of a class in this process.
std::vector<HWND> WindowsOfClass(const char* className) {
    // The callback is a plain function pointer and cannot capture, so the wanted name and the
    // results travel to it through the LPARAM.
    struct Search {
        const char* name;
        std::vector<HWND> found;
    } search{className, {}};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            char name[64] = {};
            GetClassNameA(window, name, sizeof name);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            // The process check leaves out windows of the same class that belong to other
            // programs, such as tests running side by side.
            if (process == GetCurrentProcessId() && std::string(name) == s.name && IsWindowVisible(window))
                s.found.push_back(window);
            // TRUE keeps the enumeration going, so further windows of the class are counted as
            // well.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The help windows keep their text as window text, so this reads what they show without looking at
// pixels.
std::string TextOf(HWND window) {
    char text[4096] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// Gives each test a parent window with three controls and an opener that leaves the path it was
// given in a file. Tests call WinHelpA and then look at three places: the opened page through
// OpenedPath, the help windows through WindowsOfClass, and the outcome through HelpLog.
class WinHelp : public ::testing::Test {
protected:
    void SetUp() override {
        environment.Set("ORB_SHELL_OPENER", RECORDING_OPENER);
        environment.Set("ORB_OPENED_FILE", opened.c_str());
        // The "Static" class must exist before the controls below are created from it.
        RegisterStandardControls();
        WNDCLASSA parent{};
        parent.lpfnWndProc = DefWindowProcA;
        parent.lpszClassName = "HelpTestDialog";
        RegisterClassA(&parent);
        dialog = CreateWindowExA(0, "HelpTestDialog", "Preferences", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                                 nullptr, nullptr, nullptr);
        // For a child window the menu argument carries the control id. 200 and 208 stand in
        // kPairs, and the third control's 300 does not.
        list = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 10, 200, 60, dialog,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(200)), nullptr, nullptr);
        box = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 80, 200, 20, dialog,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(208)), nullptr, nullptr);
        stray = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 110, 200, 20, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(300)), nullptr, nullptr);
    }
    void TearDown() override {
        // Closing a popup must leave the control it explained alive.
        ASSERT_TRUE(IsWindow(list));
        // Closes what a test left open, so that the next test does not count it.
        WinHelpA(dialog, HELP_FILE, HELP_QUIT, 0);
        DestroyWindow(dialog);
    }
    // The path the opener was given, once it ran.
    std::string OpenedPath() {
        // The opener runs as a process of its own and may finish after WinHelpA has returned. The
        // wait is at most 500 times 20 ms, which is 10 seconds.
        for (int i = 0; i < 500 && !std::filesystem::exists(opened); ++i)
            usleep(20000);
        std::string path = ReadFile(opened);
        // Only the first line is the path; without a line break the whole text is taken.
        return path.substr(0, path.find('\n'));
    }
    std::string HelpLog() { return ReadFile(root.path() + "/run/help.log"); }

    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
    // Built from the temporary root, so it must stay declared after it: members are initialised in
    // the order of their declaration.
    std::string opened = root.path() + "/opened.txt";
    HWND dialog = nullptr, list = nullptr, box = nullptr, stray = nullptr;
};

TEST_F(WinHelp, AContextOpensItsTopicInTheDesktopsBrowser) {
    ASSERT_TRUE(WinHelpA(dialog, HELP_FILE, HELP_CONTEXT, 0x3000));
    // Reads the page that the opener was pointed at, which checks the path and the content
    // together.
    const std::string page = ReadFile(OpenedPath());
    EXPECT_NE(page.find("<title>Monitoring Preferences</title>"), std::string::npos) << page;
    EXPECT_NE(page.find("charset=\"utf-8\""), std::string::npos);
    // The contents are topic 1.
    std::filesystem::remove(opened);
    // The earlier record is gone by now, so OpenedPath waits for the new one instead of reading
    // the old path. HELP_FINDER ignores its data and asks for topic 1.
    ASSERT_TRUE(WinHelpA(dialog, HELP_FILE, HELP_FINDER, 0));
    EXPECT_NE(ReadFile(OpenedPath()).find("Monitoring Preferences: Help"), std::string::npos);
}

TEST_F(WinHelp, WithoutABrowserTheTopicShowsInHostsHelpWindow) {
    // An opener that does not exist makes ShellExecuteA fail, which leads to the help window.
    environment.Set("ORB_SHELL_OPENER", (root.path() + "/no-such-opener").c_str());
    ASSERT_TRUE(WinHelpA(dialog, HELP_FILE, HELP_CONTEXT, 0x3010));
    const auto windows = WindowsOfClass("HostHelpTopic");
    ASSERT_EQ(windows.size(), 1u);
    const std::string text = TextOf(windows[0]);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("Tray icon", 0), 0u) << text; // the title line first, markup dropped
    EXPECT_NE(text.find("Check Show an icon to have"), std::string::npos) << text;
    EXPECT_EQ(text.find('<'), std::string::npos) << text;
    EXPECT_NE(HelpLog().find("shown in the help window"), std::string::npos);
    // HELP_QUIT closes it.
    WinHelpA(dialog, HELP_FILE, HELP_QUIT, 0);
    // WM_DESTROY is handled within the HELP_QUIT call, so no messages need pumping before the
    // check.
    EXPECT_TRUE(WindowsOfClass("HostHelpTopic").empty());
}

TEST_F(WinHelp, WhatsThisShowsTheControlsTextInAPopupThatTheNextKeyCloses) {
    // The list's id 200 leads to help id 0x3005 in the table, and that string is the popup's text.
    ASSERT_TRUE(WinHelpA(list, HELP_FILE, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kPairs))) << HelpLog();
    auto popups = WindowsOfClass("HostHelpPopup");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(TextOf(popups[0]).rfind("Choose which events bring up the status window", 0), 0u);
    RECT control{}, popup{};
    GetWindowRect(list, &control);
    GetWindowRect(popups[0], &popup);
    // The list ends at 100 + 10 + 60 = 170 on the screen and the popup is placed 2 below, at 172,
    // if the screen has the room.
    EXPECT_GE(popup.top, control.bottom) << "the popup stands below the control";
    // The popup needs the focus for the next key to reach it.
    EXPECT_EQ(GetFocus(), popups[0]);
    // SendMessageA returns after the window procedure has run, so the popup is already destroyed
    // at the next check. Escape is not special here; another key would close it too.
    SendMessageA(popups[0], WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(IsWindow(popups[0]));
    // Another control, another text.
    ASSERT_TRUE(WinHelpA(box, HELP_FILE, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kPairs)));
    popups = WindowsOfClass("HostHelpPopup");
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_NE(TextOf(popups[0]).find("Only an administrator can change this."), std::string::npos);
}

TEST_F(WinHelp, JapaneseTextsComeInTheSystemCodePage) {
    // Both are set before the request, because the text is looked up and converted while WinHelpA
    // runs. 932 is the Japanese code page and 0x0411 the Japanese language id.
    environment.Set("ORB_CODEPAGE", "932");
    environment.Set("ORB_LANGID", "0x0411");
    ASSERT_TRUE(WinHelpA(box, HELP_FILE, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kPairs)));
    const auto popups = WindowsOfClass("HostHelpPopup");
    ASSERT_EQ(popups.size(), 1u);
    // The window text is in code page 932 and the expected literal in UTF-8, so the text is
    // converted before the comparison.
    EXPECT_EQ(AcpToUtf8(TextOf(popups[0])).rfind("共有エージェントが", 0), 0u) << AcpToUtf8(TextOf(popups[0]));
}

TEST_F(WinHelp, WhatIsMissingIsAnsweredFalseWithNothingShown) {
    // Each case fails at a different step, from opening the file to finding the command, and each
    // must answer FALSE.
    struct Case {
        const char* what;
        HWND window;
        const char* file;
        UINT command;
        ULONG_PTR data;
    } const cases[] = {
        {"no help file", dialog, "C:\\NOWHERE\\N_ORBENV1.HLP", HELP_CONTEXT, 0x3000},
        {"no such topic", dialog, HELP_FILE, HELP_CONTEXT, 0x3999},
        {"a context beyond resource ids", dialog, HELP_FILE, HELP_CONTEXT, 0x12345678},
        {"a control without an entry", stray, HELP_FILE, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kPairs)},
        {"an entry without a text", nullptr, HELP_FILE, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kPairs)},
        {"no table", list, HELP_FILE, HELP_WM_HELP, 0},
        {"no window", nullptr, HELP_FILE, HELP_WM_HELP, reinterpret_cast<ULONG_PTR>(kPairs)},
        {"a command not offered", dialog, HELP_FILE, 0x0105, 0},
    };
    // A control whose help id has no text in the file.
    HWND unknown = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 140, 200, 20, dialog,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(999)), nullptr, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is built before this control exists, so its row holds a null window and the
        // real one is put in here by the row's name. Its id 999 maps to 0x3999, which has no text.
        HWND window = std::string(c.what) == "an entry without a text" ? unknown : c.window;
        EXPECT_FALSE(WinHelpA(window, c.file, c.command, c.data));
        // Checked after each case, so that a window left behind is blamed on the case that made
        // it.
        EXPECT_TRUE(WindowsOfClass("HostHelpPopup").empty());
        EXPECT_TRUE(WindowsOfClass("HostHelpTopic").empty());
    }
    // The topic cases fail before a page is written, so the opener must never have been started.
    EXPECT_FALSE(std::filesystem::exists(opened)) << "nothing was opened";
    EXPECT_NE(HelpLog().find("no such topic"), std::string::npos);
}

// Needs no fixture, since the conversion works on strings alone.
TEST(HelpText, TopicsAreShownAsTheirText) {
    // The title and style are hidden along with the head. "</h1><p>" makes one line break, the
    // line feed and two blanks before "word" become one space, and each list item starts a line
    // with "- ".
    EXPECT_EQ(help::TextOfHtml("<html><head><title>T</title><style>b{}</style></head><body><h1>Title</h1>"
                               "<p>A <b>bold</b>\n  word &amp; more.</p><ul><li>one</li><li>two</li></ul></body>"),
              "Title\nA bold word & more.\n- one\n- two");
    // The blank before the tag is only pending when the conversion stops, so it is never written.
    EXPECT_EQ(help::TextOfHtml("text <unclosed"), "text");
    EXPECT_EQ(help::TextOfHtml(""), "");
}

} // namespace
