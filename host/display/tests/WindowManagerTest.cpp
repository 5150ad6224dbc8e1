// Top-level windows as openbox knows them: managed, with their class, UTF-8 title, process, icon,
// protocols and hints; closed, moved, minimised and stacked through the window manager.
#include "tools/orbui/tests/DemoProcess.h"

#include "DesktopScreen.h"

#include "host/window/WindowApi.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using displaytest::kSettleSteps;

// Starts the demo as a process of its own and checks from a second X connection what openbox and
// the X server tell of its windows: properties, place, stacking and answers to messages. Each test
// takes the X window behind the demo's HWND, acts on it through client messages, XTEST or host
// calls, and reads the outcome back. The window manager and the demo act in their own time, so a
// result that may come late is polled for up to kSettleSteps turns of 20 ms. ASSERT guards what
// later steps depend on, EXPECT the rest. A demo that is not closed by its test is killed at the
// end.
class WindowManagerTest : public displaytest::DesktopScreen {
protected:
    bool Contains(const std::vector<unsigned long>& list, unsigned long value) {
        return std::find(list.begin(), list.end(), value) != list.end();
    }
    Atom Intern(const char* name) { return XInternAtom(x, name, False); }
    // Requests to the window manager go to the root window, with the window they concern named
    // inside the event. The two masks make the server deliver it to the client that holds
    // SubstructureRedirect on the root, which is the window manager. The flush matters because
    // nothing here waits for a reply.
    void ToRoot(::Window w, const char* type, long a, long b = 0, long c = 0) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = Intern(type);
        e.xclient.format = 32;
        e.xclient.data.l[0] = a;
        e.xclient.data.l[1] = b;
        e.xclient.data.l[2] = c;
        XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(x);
    }
    // Whether `upper` settles above `lower` in the window manager's stacking order.
    bool SettlesAbove(::Window upper, ::Window lower) {
        for (int i = 0; i < kSettleSteps; ++i) {
            // This list runs from bottom to top, so the later position is the higher window. Both
            // must be found before they are compared: a missing `upper` would be end(), which lies
            // behind everything and would pass as above.
            auto order = Longs(DefaultRootWindow(x), "_NET_CLIENT_LIST_STACKING");
            auto u = std::find(order.begin(), order.end(), upper),
                 l = std::find(order.begin(), order.end(), lower);
            if (u != order.end() && l != order.end() && u > l)
                return true;
            usleep(20000);
        }
        return false;
    }
    // A window of another client (this test's connection), managed and given the focus by openbox.
    ::Window OtherClientOver(const host::RECT& r) {
        ::Window w = XCreateSimpleWindow(x, DefaultRootWindow(x), r.left, r.top, 300, 200, 0, 0, 0xFFFFFF);
        XMapWindow(x, w);
        XFlush(x);
        // The activation request below is for a window openbox already manages, so its appearance
        // in the client list is awaited first.
        for (int i = 0; i < kSettleSteps && !Contains(Longs(DefaultRootWindow(x), "_NET_CLIENT_LIST"), w);
             ++i)
            usleep(20000);
        // Source 2 marks the request as a pager's, that is the user's own wish, rather than an
        // application pushing itself forward.
        ToRoot(w, "_NET_ACTIVE_WINDOW", 2, CurrentTime);
        // The activation may still be under way here; the caller polls for its effect and destroys
        // the window when done.
        return w;
    }
};

TEST_P(WindowManagerTest, TheWindowIsTheWindowManagersWithWhatItNeeds) {
    // The variable is set only while this demo starts, so the demos of other tests do not see it.
    setenv("ORB_CODEPAGE", "932", 1);
    orbuitest::DemoProcess demo({"--japanese", "--icon"});
    unsetenv("ORB_CODEPAGE");
    ASSERT_NE(demo.hwnd(), nullptr);
    ::Window w = XWindowOf(demo.hwnd());
    ASSERT_NE(w, 0u);
    host::DWORD pid = 0;
    host::GetWindowThreadProcessId(demo.hwnd(), &pid);
    for (int i = 0; i < kSettleSteps && !Contains(Longs(DefaultRootWindow(x), "_NET_CLIENT_LIST"), w); ++i)
        usleep(20000);
    EXPECT_TRUE(Contains(Longs(DefaultRootWindow(x), "_NET_CLIENT_LIST"), w));
    // WM_CLASS is two strings, each with its closing null. The explicit length, 2 * (16 + 1) = 34,
    // keeps both nulls in the comparison.
    EXPECT_EQ(Text(w, "WM_CLASS"), std::string("host_dialog_demo\0host_dialog_demo\0", 34));
    EXPECT_EQ(Text(w, "_NET_WM_NAME"), "\u30d7\u30ea\u30f3\u30bf\u306e\u72b6\u614b"); // プリンタの状態
    EXPECT_EQ(Longs(w, "_NET_WM_PID"), std::vector<unsigned long>{pid});
    char machine[256] = {};
    gethostname(machine, sizeof machine - 1);
    EXPECT_EQ(Text(w, "WM_CLIENT_MACHINE"), machine);
    auto protocols = Longs(w, "WM_PROTOCOLS");
    EXPECT_TRUE(Contains(protocols, Intern("WM_DELETE_WINDOW")));
    EXPECT_TRUE(Contains(protocols, Intern("_NET_WM_PING")));
    EXPECT_TRUE(Contains(protocols, Intern("WM_TAKE_FOCUS")));
    EXPECT_EQ(Longs(w, "_NET_WM_WINDOW_TYPE"),
              std::vector<unsigned long>{Intern("_NET_WM_WINDOW_TYPE_DIALOG")});
    auto motif = Longs(w, "_MOTIF_WM_HINTS");
    // The five items are flags, functions, decorations, input mode and status, so index 2 is the
    // decorations; the size is asserted before indexing.
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_EQ(motif[2], 0u); // no decorations: host draws the frame
    // The icon in both sizes, opaque where the icon is drawn (Xlib hands 32-bit items out as longs).
    auto icon = Longs(w, "_NET_WM_ICON");
    // Each picture is its width, its height and then its pixels: 2 + 256 items for 16 x 16 and 2 +
    // 1024 for 32 x 32, 1284 in all. The second width therefore stands at index 258.
    ASSERT_EQ(icon.size(), 2 + 16 * 16 + 2 + 32 * 32u);
    EXPECT_EQ(icon[0], 16u);
    EXPECT_EQ(icon[1], 16u);
    EXPECT_EQ(icon[2 + 256], 32u);
    EXPECT_TRUE(std::any_of(icon.begin() + 2, icon.begin() + 258,
                            [](unsigned long p) { return ((p & 0xFFFFFFFFu) >> 24) == 255; }));
    // A dialog without a sizing frame keeps its size.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(x, w, &hints, &supplied));
    // USPosition declares the place to be the user's choice, which a window manager is expected to
    // keep instead of placing the window itself.
    EXPECT_TRUE(hints.flags & USPosition);
    EXPECT_TRUE((hints.flags & PMinSize) && (hints.flags & PMaxSize));
    EXPECT_EQ(hints.min_width, hints.max_width);
    EXPECT_EQ(hints.min_height, hints.max_height);

    // A place the program sets holds under the window manager.
    ASSERT_TRUE(host::SetWindowPos(demo.hwnd(), nullptr, 210, 160, 0, 0,
                                   host::SWP_NOSIZE | host::SWP_NOZORDER | host::SWP_NOACTIVATE));
    int rx = -1, ry = -1;
    for (int i = 0; i < kSettleSteps && (rx != 210 || ry != 160); ++i) {
        ::Window child = 0;
        // Translating the window's own (0, 0) to the root gives its place on the screen even when
        // it sits inside a frame window, where its x and y would be relative to that frame.
        XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &rx, &ry, &child);
        usleep(20000);
    }
    EXPECT_EQ(rx, 210);
    EXPECT_EQ(ry, 160);

    // A caption drag is the window manager's move; the program hears the new place.
    host::RECT before{};
    host::GetWindowRect(demo.hwnd(), &before);
    XTestFakeMotionEvent(x, -1, before.left + 150, before.top + 10, CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XSync(x, False);
    // The pause leaves time for the press to become a move before the pointer goes on.
    usleep(200000);
    // Four steps of 15 and 10 pixels carry the pointer 60 to the right and 40 down, the
    // differences expected of the window below.
    for (int step = 1; step <= 4; ++step) {
        XTestFakeMotionEvent(x, -1, before.left + 150 + 15 * step, before.top + 10 + 10 * step, CurrentTime);
        XSync(x, False);
        usleep(50000);
    }
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    XSync(x, False);
    host::RECT after = before;
    for (int i = 0; i < kSettleSteps && after.left == before.left; ++i) {
        host::GetWindowRect(demo.hwnd(), &after);
        usleep(20000);
    }
    EXPECT_EQ(after.left - before.left, 60);
    EXPECT_EQ(after.top - before.top, 40);

    // Minimised through the window manager: the program hears SC_MINIMIZE and is minimised.
    ToRoot(w, "WM_CHANGE_STATE", IconicState);
    for (int i = 0; i < kSettleSteps && !host::IsIconic(demo.hwnd()); ++i)
        usleep(20000);
    EXPECT_TRUE(host::IsIconic(demo.hwnd()));
    demo.Kill();
}

TEST_P(WindowManagerTest, ClosingThroughTheWindowManagerEndsInClose) {
    orbuitest::DemoProcess demo;
    ASSERT_NE(demo.hwnd(), nullptr);
    ::Window w = XWindowOf(demo.hwnd());
    ASSERT_NE(w, 0u);
    // Here the time comes first and the source second, the reverse of _NET_ACTIVE_WINDOW.
    ToRoot(w, "_NET_CLOSE_WINDOW", CurrentTime, 2);
    EXPECT_EQ(demo.ReadLine(10000), "command 2 0"); // WM_CLOSE: the dialog's Cancel
    // There is no Kill in this test: the close request itself has to end the demo.
    EXPECT_EQ(demo.Wait(), 0);
}

TEST_P(WindowManagerTest, AMessageBoxIsTransientForItsDialog) {
    orbuitest::DemoProcess demo({"--messagebox"});
    ASSERT_NE(demo.hwnd(), nullptr);
    ::Window dialog = XWindowOf(demo.hwnd());
    ASSERT_NE(dialog, 0u);
    ::Window box = 0;
    for (int i = 0; i < kSettleSteps && box == 0; ++i) {
        // The box is recognised from outside, as a managed window whose transient hint names the
        // dialog. Without that hint `box` stays 0 and the assertion below fails.
        for (unsigned long c : Longs(DefaultRootWindow(x), "_NET_CLIENT_LIST")) {
            ::Window owner = 0;
            if (c != dialog && XGetTransientForHint(x, c, &owner) && owner == dialog)
                box = c;
        }
        usleep(20000);
    }
    ASSERT_NE(box, 0u);
    EXPECT_EQ(Longs(box, "_NET_WM_WINDOW_TYPE"),
              std::vector<unsigned long>{Intern("_NET_WM_WINDOW_TYPE_DIALOG")});
    demo.Kill();
}

TEST_P(WindowManagerTest, TopmostAndPoppedUpWindowsRiseAboveAnotherClients) {
    orbuitest::DemoProcess topmost({"--topmost"});
    orbuitest::DemoProcess ordinary;
    ASSERT_NE(topmost.hwnd(), nullptr);
    ASSERT_NE(ordinary.hwnd(), nullptr);
    ::Window top = XWindowOf(topmost.hwnd()), plain = XWindowOf(ordinary.hwnd());
    ASSERT_NE(top, 0u);
    ASSERT_NE(plain, 0u);
    host::RECT r{};
    host::GetWindowRect(ordinary.hwnd(), &r);
    // Another client's window, raised by the window manager, covers the ordinary dialog but not the
    // topmost one.
    ::Window other = OtherClientOver(r);
    // Together the two checks give plain, other, top from the bottom up. The first also proves
    // that the ordinary dialog was covered, so its later rise is a real change.
    EXPECT_TRUE(SettlesAbove(other, plain));
    EXPECT_TRUE(SettlesAbove(top, other));
    // The program brings its window to the front (a status window popping up): it rises above.
    ASSERT_TRUE(host::SetForegroundWindow(ordinary.hwnd()));
    EXPECT_TRUE(SettlesAbove(plain, other));
    // This window belongs to the test's connection, so ending the demos would not remove it.
    XDestroyWindow(x, other);
    topmost.Kill();
    ordinary.Kill();
}

TEST_P(WindowManagerTest, PingsAreAnsweredAndPopupMenusStayOverrideRedirect) {
    orbuitest::DemoProcess demo({"--menu"});
    ASSERT_NE(demo.hwnd(), nullptr);
    ::Window w = XWindowOf(demo.hwnd());
    ASSERT_NE(w, 0u);
    // _NET_WM_PING: the answer comes back to the root with the window named.
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    // Events on the root are selected before the ping goes out, or a quick answer would be missed.
    XEvent ping{};
    ping.xclient.type = ClientMessage;
    ping.xclient.window = w;
    ping.xclient.message_type = Intern("WM_PROTOCOLS");
    ping.xclient.format = 32;
    ping.xclient.data.l[0] = static_cast<long>(Intern("_NET_WM_PING"));
    // An arbitrary time stamp; the answer has to carry it back unchanged, which ties it to this
    // ping.
    ping.xclient.data.l[1] = 4242;
    ping.xclient.data.l[2] = static_cast<long>(w);
    // With an empty event mask the server delivers the message to the client that created the
    // window.
    XSendEvent(x, w, False, NoEventMask, &ping);
    XFlush(x);
    bool answered = false;
    for (int i = 0; i < kSettleSteps && !answered; ++i) {
        // Other events of the root's children come through the same queue and are read past. The
        // answer is the ping itself with its window changed to the root and its data kept.
        while (!answered && XPending(x) > 0) {
            XEvent e;
            XNextEvent(x, &e);
            answered = e.type == ClientMessage && e.xclient.window == DefaultRootWindow(x) &&
                       static_cast<Atom>(e.xclient.data.l[0]) == Intern("_NET_WM_PING") &&
                       e.xclient.data.l[1] == 4242 && static_cast<::Window>(e.xclient.data.l[2]) == w;
        }
        if (!answered)
            usleep(20000);
    }
    EXPECT_TRUE(answered);
    // The system menu the demo tracks is no window of the window manager's.
    host::HWND menu = nullptr;
    for (int i = 0; i < kSettleSteps && menu == nullptr; ++i) {
        // The menu lives in the demo's process, so it is looked up by class name; #32768 is the
        // class of popup menus on Windows.
        menu = host::FindWindowA("#32768", nullptr);
        if (menu == nullptr)
            usleep(20000);
    }
    ASSERT_NE(menu, nullptr);
    host::RECT r{};
    host::GetWindowRect(menu, &r);
    bool overrideRedirect = false;
    for (int i = 0; i < kSettleSteps && !overrideRedirect; ++i) {
        ::Window rootWindow = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        // An override-redirect window is not in the window manager's lists, so the root's children
        // are searched for a visible one at the menu's top left corner.
        XQueryTree(x, DefaultRootWindow(x), &rootWindow, &parent, &children, &count);
        for (unsigned k = 0; k < count; ++k) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(x, children[k], &a) && a.map_state == IsViewable && a.x == r.left &&
                a.y == r.top && a.override_redirect)
                overrideRedirect = true;
        }
        // Every XQueryTree call allocates a new list, so it is freed in each turn.
        XFree(children);
        if (!overrideRedirect)
            usleep(20000);
    }
    EXPECT_TRUE(overrideRedirect);
    XWindowAttributes dialog{};
    ASSERT_TRUE(XGetWindowAttributes(x, w, &dialog));
    EXPECT_FALSE(dialog.override_redirect);
    demo.Kill();
}

// Only the openbox variant is run, because the tests read root properties that a window manager
// maintains.
INSTANTIATE_TEST_SUITE_P(Openbox, WindowManagerTest, ::testing::Values(true),
                         [](const ::testing::TestParamInfo<bool>&) { return "UnderOpenbox"; });

} // namespace
