// The demo dialog driven by a user's mouse and keyboard (XTEST), on a plain X server and under openbox:
// disabled windows take nothing, Alt goes with the keys, the program's own loop sees them.
#include "tools/orbui/tests/DemoProcess.h"

#include "DesktopScreen.h"

#include "host/window/WindowApi.h"

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace {

using displaytest::DesktopScreen;

// One thing the user does: a chord of keys, or a click at a point of the dialog (in its dialog units,
// 360 x 150) or of its caption (pixels from the window's top left).
struct Action {
    std::vector<KeySym> keys;
    int unitsX = -1, unitsY = -1;
    int captionX = -1;
    unsigned button = 1;
};

Action Keys(std::vector<KeySym> keys) {
    return Action{std::move(keys)};
}
Action ClickAt(int unitsX, int unitsY) {
    return Action{{}, unitsX, unitsY};
}
Action OnCaption(int x, unsigned button) {
    return Action{{}, -1, -1, x, button};
}

struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<Action> actions;
    std::vector<std::string> lines; // what the demo prints, in order
};

// The demo's Help button lies at (32, 132) in its dialog units; it is the dialog's command 1009, Cancel
// is 2, the accelerator Ctrl+Shift+S is 40003 (code 1).
const Case kCases[] = {
    {"a click on Help presses it", {}, {ClickAt(32, 132)}, {"command 1009 0"}},
    {"a click on the greyed Help does nothing",
     {"--grey"},
     {ClickAt(32, 132), Keys({XK_Escape})},
     {"command 2 0"}},
    {"a click on a dialog disabled by its message box does nothing and brings the box forward",
     {"--messagebox"},
     {ClickAt(32, 132), Keys({XK_Escape}), Keys({XK_Escape})},
     {"messagebox 2", "command 2 0"}},
    {"the program's accelerator sees Ctrl+Shift+S",
     {"--accelerators"},
     {Keys({XK_Control_L, XK_Shift_L, XK_s})},
     {"command 40003 1"}},
    {"Alt+H is the Help button's mnemonic", {}, {Keys({XK_Alt_L, XK_h})}, {"command 1009 0"}},
    {"the greyed button's mnemonic does nothing",
     {"--grey"},
     {Keys({XK_Alt_L, XK_h}), Keys({XK_Escape})},
     {"command 2 0"}},
    {"Alt+Space opens the system menu and its keys choose About",
     {"--about"},
     {Keys({XK_Alt_L, XK_space}), Keys({XK_a})},
     {"about"}},
    {"Alt+Space presses no button: the menu takes Escape",
     {},
     {Keys({XK_Alt_L, XK_space}), Keys({XK_Escape}), Keys({XK_Escape})},
     {"command 2 0"}},
    {"Alt+F4 closes as the system menu's Close does", {}, {Keys({XK_Alt_L, XK_F4})}, {"command 2 0"}},
    {"the caption's icon opens the system menu",
     {"--about", "--icon"},
     {OnCaption(10, 1), Keys({XK_a})},
     {"about"}},
    {"a right click on the caption opens the system menu",
     {"--about"},
     {OnCaption(120, 3), Keys({XK_a})},
     {"about"}},
};

TEST_P(DesktopScreen, UserInputReachesTheDemoAsOnWindows) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        orbuitest::DemoProcess demo(c.args);
        ASSERT_NE(demo.hwnd(), nullptr);
        ASSERT_NE(XWindowOf(demo.hwnd()), 0u);
        ASSERT_TRUE(FocusSettlesOnProcessOf(demo.hwnd()));
        if (c.args == std::vector<std::string>{"--messagebox"})
            for (int i = 0; i < displaytest::kSettleSteps && host::IsWindowEnabled(demo.hwnd()); ++i)
                usleep(20000);
        host::RECT r{}, client{};
        host::GetWindowRect(demo.hwnd(), &r);
        host::GetClientRect(demo.hwnd(), &client);
        host::POINT origin{0, 0};
        host::ClientToScreen(demo.hwnd(), &origin);
        for (const auto& a : c.actions) {
            if (!a.keys.empty())
                Chord(a.keys);
            else if (a.captionX >= 0)
                Click(r.left + a.captionX, r.top + 12, a.button);
            else
                Click(origin.x + client.right * a.unitsX / 360, origin.y + client.bottom * a.unitsY / 150,
                      a.button);
            usleep(100000); // the next thing is done once this one was seen, as a user sees it
        }
        bool all = true;
        for (const auto& line : c.lines) {
            std::string seen = demo.ReadLine(10000);
            EXPECT_EQ(seen, line);
            all = all && seen == line;
        }
        // Then Escape ends the demo (its Cancel), unless the case did.
        if (all && c.lines.back() != "command 2 0") {
            Chord({XK_Escape});
            all = demo.ReadLine(10000) == "command 2 0";
        }
        // It ends by itself once closed; one that missed what it should have seen is ended here.
        bool ended = false;
        for (int i = 0; all && i < displaytest::kSettleSteps && !ended; ++i) {
            ended = demo.Ended();
            if (!ended)
                usleep(20000);
        }
        EXPECT_TRUE(all);
        EXPECT_TRUE(ended);
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, DesktopScreen, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "UnderOpenbox" : "WithoutWindowManager";
                         });

} // namespace
