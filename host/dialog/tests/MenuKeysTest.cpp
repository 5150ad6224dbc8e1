// The demo program's system menu driven by orbui's keys from another process: on an X server of the
// test's own, where the menu waits for them, and headless, where it is dismissed at once.
#include "host/display/tests/XvfbServer.h"
#include "host/window/UserTypes.h"
#include "testing/RunProgram.h"
#include "testing/TempRoot.h"
#include "tools/orbui/tests/DemoProcess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string Hex(host::HWND hwnd) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", host::HwndValue(hwnd));
    return text;
}

// Whether orbui lists a visible menu window (class "#32768") in the session; waits in steps of 20 ms up
// to 10 s, as a loaded machine may take seconds to show it.
bool MenuShows() {
    for (int i = 0; i < 500; ++i) {
        if (orbtest::RunProgram(ORBUI_PROGRAM, {"list"}).out.find("\t#32768\t\tvisible\t") !=
            std::string::npos)
            return true;
        usleep(20000);
    }
    return false;
}

TEST(MenuKeys, OrbuiKeysChooseFromTheSystemMenuOnTheDisplay) {
    orbtest::TempRoot root;
    displaytest::XvfbServer server;
    if (!server.running())
        GTEST_SKIP() << "no Xvfb could be started";
    setenv("DISPLAY", server.display().c_str(), 1);
    unsetenv("ORB_DISPLAY");
    orbuitest::DemoProcess demo({"--menu"});
    unsetenv("DISPLAY");
    ASSERT_NE(demo.hwnd(), nullptr);
    ASSERT_TRUE(MenuShows());
    // Move, a separator, Close: two Downs go over the separator to Close, which closes the dialog as
    // Cancel does.
    ASSERT_EQ(orbtest::RunProgram(ORBUI_PROGRAM, {"key", Hex(demo.hwnd()), "down", "down", "enter"}).exitCode,
              0);
    EXPECT_EQ(demo.ReadLine(10000), "menu");
    ASSERT_EQ(demo.ReadLine(10000), "command 2 0"); // else the demo is still running: ended by its id
    EXPECT_EQ(demo.Wait(), 0);
}

TEST(MenuKeys, HeadlessTheMenuIsDismissedAndKeysGoToTheDialog) {
    orbtest::TempRoot root;
    setenv("ORB_DISPLAY", "none", 1);
    orbuitest::DemoProcess demo({"--menu"});
    unsetenv("ORB_DISPLAY");
    ASSERT_NE(demo.hwnd(), nullptr);
    EXPECT_EQ(demo.ReadLine(10000), "menu");
    EXPECT_EQ(orbtest::RunProgram(ORBUI_PROGRAM, {"key", Hex(demo.hwnd()), "escape"}).exitCode, 0);
    ASSERT_EQ(demo.ReadLine(10000), "command 2 0"); // else the demo is still running: ended by its id
    EXPECT_EQ(demo.Wait(), 0);
}

} // namespace
