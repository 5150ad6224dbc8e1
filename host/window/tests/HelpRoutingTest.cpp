// Asking for help and for context menus as Windows routes them: F1 (WM_KEYF1, then WM_HELP for the focus),
// the right button (WM_CONTEXTMENU at the pointer), unhandled requests going up to the parent, and the
// caption's "?" mode, whose next click asks the window clicked instead of reaching it.
#include "host/window/tests/WindowTestSupport.h"

#include "host/window/KeyInput.h"
#include "host/window/KeyState.h"

namespace host::windowtest {
namespace {


// The WM_HELP a window got, copied while it was sent (its lParam lives only during the send).
struct HelpAsked {
    HWND at = nullptr;
    int controlId = -1;
    HWND item = nullptr;
    POINT point{};
    int count = 0;
};
HelpAsked help;

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Journal::Instance().Add({hwnd, msg, wParam, lParam});
    if (msg == WM_HELP) {
        const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
        help = {hwnd, info->iCtrlId, static_cast<HWND>(info->hItemHandle), info->MousePos, help.count + 1};
        return TRUE;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class HelpRoutingTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "OrbTestHelpParent";
        RegisterClassA(&wc);
        help = {};
        parent = CreateWindowExA(0, "OrbTestHelpParent", "p", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
        child = Make(WS_CHILD | WS_VISIBLE, parent, 205);
    }
    HWND parent = nullptr, child = nullptr;
};

TEST_F(HelpRoutingTest, F1AsksTheFocusForHelpAndTheParentAnswers) {
    SetFocus(child);
    QueueKeyInput(child, VK_F1, true);
    QueueKeyInput(child, VK_F1, false);
    Pump();
    Pump();
    EXPECT_EQ(help.count, 1);
    EXPECT_EQ(help.at, parent) << "the child left WM_HELP to its default handling, which sent it up";
    EXPECT_EQ(help.controlId, 205);
    EXPECT_EQ(help.item, child);
    EXPECT_EQ(Journal::Instance().Numbers(child, {WM_KEYF1, WM_HELP}), (std::vector<UINT>{WM_KEYF1, WM_HELP}));
}

TEST_F(HelpRoutingTest, TheRightButtonAsksForTheContextMenuAtThePointer) {
    PostMessageA(child, WM_RBUTTONDOWN, MK_RBUTTON, MAKELONG(5, 7));
    PostMessageA(child, WM_RBUTTONUP, 0, MAKELONG(5, 7));
    Pump();
    POINT expected{5, 7};
    ClientToScreen(child, &expected);
    bool asked = false;
    for (const Seen& seen : Journal::Instance().Take())
        if (seen.hwnd == parent && seen.message == WM_CONTEXTMENU) {
            asked = true;
            EXPECT_EQ(reinterpret_cast<HWND>(seen.wParam), child) << "the window clicked";
            EXPECT_EQ(static_cast<SHORT>(LOWORD(seen.lParam)), expected.x);
            EXPECT_EQ(static_cast<SHORT>(HIWORD(seen.lParam)), expected.y);
        }
    EXPECT_TRUE(asked);
}

TEST_F(HelpRoutingTest, AfterTheCaptionsQuestionMarkTheNextClickAsksForHelpInstead) {
    SendMessageA(parent, WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
    PostMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(12, 3));
    PostMessageA(child, WM_LBUTTONUP, 0, MAKELONG(12, 3));
    Pump();
    EXPECT_EQ(help.count, 1);
    EXPECT_EQ(help.item, child);
    POINT expected{12, 3};
    ClientToScreen(child, &expected);
    EXPECT_EQ(help.point.x, expected.x);
    EXPECT_EQ(help.point.y, expected.y);
    EXPECT_TRUE(Journal::Instance().Numbers(child, {WM_LBUTTONDOWN, WM_LBUTTONUP}).empty())
        << "the click that asked for help is not the window's";
    // The mode lasts one click; a key ends it without asking.
    PostMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(12, 3));
    Pump();
    EXPECT_EQ(Journal::Instance().Numbers(child, {WM_LBUTTONDOWN}).size(), 1u);
    SendMessageA(parent, WM_SYSCOMMAND, SC_CONTEXTHELP, 0);
    PostMessageA(child, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageA(child, WM_LBUTTONDOWN, MK_LBUTTON, MAKELONG(12, 3));
    Pump();
    EXPECT_EQ(help.count, 1);
    EXPECT_EQ(Journal::Instance().Numbers(child, {WM_LBUTTONDOWN}).size(), 2u);
}

} // namespace
} // namespace host::windowtest
