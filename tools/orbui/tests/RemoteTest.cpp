// orbui driving the demo dialog of another process: clicks, keys and snapshots, headless and on an X
// server of its own.
#include "DemoProcess.h"
#include "host/base/LastError.h"
#include "host/window/WindowApi.h"
#include "testing/RunProgram.h"
#include "testing/TempRoot.h"
#include "tools/orbui/RemoteCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// The demo dialog's control ids (host/dialog/tests/fixtures/DemoDialog.h).
constexpr int IDC_SOUND = 1005;
constexpr int IDC_HELPBTN = 1009;

orbtest::ProgramRun Orbui(const std::vector<std::string>& args) {
    return orbtest::RunProgram(ORBUI_PROGRAM, args);
}

std::string Hex(host::HWND hwnd) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", host::HwndValue(hwnd));
    return text;
}

bool IsPng(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char magic[4] = {};
    file.read(magic, 4);
    return magic[1] == 'P' && magic[2] == 'N' && magic[3] == 'G';
}

TEST(OrbuiRemote, ClicksKeysAndSnapshotsTheDemoDialog) {
    orbtest::TempRoot root;
    orbuitest::DemoProcess demo;
    ASSERT_NE(demo.hwnd(), nullptr);
    std::string h = Hex(demo.hwnd());

    // A click on a check box and on a button: the program hears BN_CLICKED from each, as from a mouse.
    ASSERT_EQ(Orbui({"click", h, std::to_string(IDC_SOUND)}).exitCode, 0);
    EXPECT_EQ(demo.ReadLine(10000), "command " + std::to_string(IDC_SOUND) + " 0");
    ASSERT_EQ(Orbui({"click", h, std::to_string(IDC_HELPBTN)}).exitCode, 0);
    EXPECT_EQ(demo.ReadLine(10000), "command " + std::to_string(IDC_HELPBTN) + " 0");
    auto missing = Orbui({"click", h, "4242"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "orbui: click: no visible control 4242 that takes input\n");

    // Keys: the focus is on the Help button after its click; Shift+Tab goes back over the list view, the
    // owner-drawn button and the two radio buttons to the check box, and Space clicks it.
    ASSERT_EQ(
        Orbui({"key", h, "shift+tab", "shift+tab", "shift+tab", "shift+tab", "shift+tab", "space"}).exitCode,
        0);
    EXPECT_EQ(demo.ReadLine(10000), "command " + std::to_string(IDC_SOUND) + " 0");

    // The dialog's controls are found from this process too, and read as any window of the session.
    host::HWND sound = host::GetDlgItem(demo.hwnd(), IDC_SOUND);
    ASSERT_NE(sound, nullptr);
    char text[32] = {};
    EXPECT_EQ(host::GetWindowTextA(sound, text, sizeof text), 11);
    EXPECT_STREQ(text, "Play &sound");
    host::SetLastError(0);
    EXPECT_EQ(host::GetDlgItem(demo.hwnd(), 4242), nullptr);
    EXPECT_EQ(host::GetLastError(), static_cast<host::DWORD>(host::ERROR_CONTROL_ID_NOT_FOUND));

    std::string picture = root.path() + "/demo.png";
    ASSERT_EQ(Orbui({"snapshot", h, picture}).exitCode, 0);
    EXPECT_TRUE(IsPng(picture));

    EXPECT_EQ(Orbui({"key", h, "escape"}).exitCode, 0);
    EXPECT_EQ(demo.ReadLine(10000), "command 2 0");
    EXPECT_EQ(demo.Wait(), 0);
}

TEST(OrbuiRemote, KeyNames) {
    constexpr unsigned Shift = 1, Control = 2, Alt = 4;
    struct Case {
        const char* name;
        bool ok;
        unsigned vk;
        unsigned modifiers;
    } cases[] = {{"tab", true, 0x09, 0},
                 {"SHIFT+TAB", true, 0x09, Shift},
                 {"Enter", true, 0x0D, 0},
                 {"esc", true, 0x1B, 0},
                 {"down", true, 0x28, 0},
                 {"65", true, 65, 0},
                 {"ctrl+c", true, 'C', Control},
                 {"Shift+Ctrl+Z", true, 'Z', Shift | Control},
                 {"ctrl+shift+a", true, 'A', Shift | Control},
                 {"alt+space", true, 0x20, Alt},
                 {"Alt+F4", true, 0x73, Alt},
                 {"f1", true, 0x70, 0},
                 {"F12", true, 0x7B, 0},
                 {"F13", false, 0, 0},
                 {"F0", false, 0, 0},
                 {"shift+", false, 0, 0},
                 {"ctrl+", false, 0, 0},
                 {"F13X", false, 0, 0},
                 {"300", false, 0, 0}};
    for (const auto& c : cases) {
        unsigned vk = 0, modifiers = 0;
        EXPECT_EQ(orbui::ParseKey(c.name, &vk, &modifiers), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(vk, c.vk) << c.name;
            EXPECT_EQ(modifiers, c.modifiers) << c.name;
        }
    }
}

} // namespace
