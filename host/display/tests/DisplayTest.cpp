// The demo dialog on an X server of the test's own: shown with the pixels host drew, clicked with the
// mouse, typed into and moved by its caption.
#include "host/display/Display.h"
#include "DemoContent.h"
#include "XvfbServer.h"
#include "host/base/GlobalMemory.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/Clipboard.h"
#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"
#include "testing/RunProgram.h"
#include "testing/TempRoot.h"
#include "tools/orbui/tests/DemoProcess.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

// Waits for what other processes do on the display go in steps of 20 ms, up to 10 s: a loaded machine
// (the sanitizer trees run beside the others) may take seconds; a fault never settles.
constexpr int kSettleSteps = 500;

// The X window showing a host window: the top-level window at its place (the server has no window
// manager, so the windows are the root's children).
::Window XWindowAt(Display* x, int rootX, int rootY) {
    ::Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
    unsigned count = 0;
    ::Window found = 0;
    if (XQueryTree(x, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable && a.x <= rootX &&
                rootX < a.x + a.width && a.y <= rootY && rootY < a.y + a.height)
                found = children[i];
        }
        XFree(children);
    }
    return found;
}

// One button 1 event at a point of the window, with the modifier and button state held.
void SendButtonEvent(Display* x, ::Window w, int type, int cx, int cy, unsigned state = 0) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = x;
    e.xbutton.window = w;
    e.xbutton.x = cx;
    e.xbutton.y = cy;
    e.xbutton.state = state;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = True;
    XSendEvent(x, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    XFlush(x);
}

void SendButton(Display* x, ::Window w, int cx, int cy) {
    SendButtonEvent(x, w, ButtonPress, cx, cy);
    SendButtonEvent(x, w, ButtonRelease, cx, cy, Button1Mask);
}

// The pointer moved to a screen point with the state held.
void SendMotion(Display* x, ::Window w, int rootX, int rootY, unsigned state) {
    XEvent e{};
    e.xmotion.type = MotionNotify;
    e.xmotion.display = x;
    e.xmotion.window = w;
    e.xmotion.x_root = rootX;
    e.xmotion.y_root = rootY;
    e.xmotion.state = state;
    e.xmotion.same_screen = True;
    XSendEvent(x, w, True, PointerMotionMask, &e);
    XFlush(x);
}

void SendKey(Display* x, ::Window w, KeySym keysym, unsigned state = 0) {
    for (int type : {KeyPress, KeyRelease}) {
        XEvent e{};
        e.xkey.type = type;
        e.xkey.display = x;
        e.xkey.window = w;
        e.xkey.keycode = XKeysymToKeycode(x, keysym);
        e.xkey.state = state;
        e.xkey.same_screen = True;
        XSendEvent(x, w, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
    XFlush(x);
}

// A point of the demo dialog given in its dialog units (360 x 150), relative to its X window.
host::POINT OnDemoDialog(host::HWND dialog, int unitsX, int unitsY) {
    host::RECT r{}, client{};
    host::GetWindowRect(dialog, &r);
    host::GetClientRect(dialog, &client);
    host::POINT origin{0, 0};
    host::ClientToScreen(dialog, &origin);
    return host::POINT{static_cast<int>(origin.x - r.left + client.right * unitsX / 360),
                       static_cast<int>(origin.y - r.top + client.bottom * unitsY / 150)};
}

// The X windows on the root, lowest first.
std::vector<::Window> StackingOrder(Display* x) {
    ::Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
    unsigned count = 0;
    std::vector<::Window> order;
    if (XQueryTree(x, root, &root, &parent, &children, &count)) {
        order.assign(children, children + count);
        XFree(children);
    }
    return order;
}

// Whether the X window `upper` lies above `lower`, waiting (bounded) for the presenters to settle.
bool SettlesAbove(Display* x, ::Window upper, ::Window lower) {
    for (int i = 0; i < kSettleSteps; ++i) {
        auto order = StackingOrder(x);
        auto u = std::find(order.begin(), order.end(), upper),
             l = std::find(order.begin(), order.end(), lower);
        if (u != order.end() && l != order.end() && u > l)
            return true;
        usleep(20000);
    }
    return false;
}

bool MarkedTopmost(Display* x, ::Window w) {
    Atom state = XInternAtom(x, "_NET_WM_STATE", False), above = XInternAtom(x, "_NET_WM_STATE_ABOVE", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    bool marked = false;
    if (XGetWindowProperty(x, w, state, 0, 16, False, XA_ATOM, &type, &format, &items, &left, &data) ==
            Success &&
        data != nullptr) {
        for (unsigned long k = 0; k < items; ++k)
            marked = marked || reinterpret_cast<unsigned long*>(data)[k] == above;
        XFree(data);
    }
    return marked;
}

// The viewable X windows at a screen place, lowest first.
std::vector<::Window> XWindowsAt(Display* x, int left, int top) {
    std::vector<::Window> found;
    for (::Window w : StackingOrder(x)) {
        XWindowAttributes a;
        if (XGetWindowAttributes(x, w, &a) && a.map_state == IsViewable && a.x == left && a.y == top)
            found.push_back(w);
    }
    return found;
}

// The clipboard's text once it is not `before` any more (bounded wait: the program copies when it
// takes the keys).
std::string ClipboardTextOtherThan(const std::string& before) {
    std::string text = before;
    for (int i = 0; i < kSettleSteps && text == before; ++i) {
        if (host::OpenClipboard(nullptr)) {
            if (host::HANDLE data = host::GetClipboardData(host::CF_TEXT)) {
                text = static_cast<const char*>(host::GlobalLock(data));
                host::GlobalUnlock(data);
            }
            host::CloseClipboard();
        }
        if (text == before)
            usleep(20000);
    }
    return text;
}

// Each test has a root and an X server of its own; the programs it starts show their windows there, and
// `x` is the test's own connection to look at them.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server.running())
            GTEST_SKIP() << "no Xvfb could be started";
        setenv("DISPLAY", server.display().c_str(), 1);
        unsetenv("ORB_DISPLAY");
        x = XOpenDisplay(server.display().c_str());
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override {
        if (x != nullptr)
            XCloseDisplay(x);
        unsetenv("DISPLAY");
    }

    orbtest::TempRoot root;
    displaytest::XvfbServer server;
    Display* x = nullptr;
};

TEST_F(DisplayTest, DemoDialogOnAnXServer) {
    orbuitest::DemoProcess demo;
    ASSERT_NE(demo.hwnd(), nullptr);
    std::string h;
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", host::HwndValue(demo.hwnd()));
        h = text;
    }
    // orbui's click reaches the program as on a headless desktop.
    ASSERT_EQ(orbtest::RunProgram(ORBUI_PROGRAM, {"click", h, std::to_string(IDC_SOUND)}).exitCode, 0);
    EXPECT_EQ(demo.ReadLine(10000), "command " + std::to_string(IDC_SOUND) + " 0");

    host::RECT r{};
    ASSERT_TRUE(host::GetWindowRect(demo.hwnd(), &r));
    ::Window w = XWindowAt(x, r.left + 5, r.top + 5);
    ASSERT_NE(w, 0u);
    XWindowAttributes a;
    XGetWindowAttributes(x, w, &a);
    EXPECT_EQ(a.width, r.right - r.left);
    EXPECT_EQ(a.height, r.bottom - r.top);

    // The X window shows what host drew: the snapshot's pixels.
    std::string picture = root.path() + "/shown.png";
    ASSERT_EQ(orbtest::RunProgram(ORBUI_PROGRAM, {"snapshot", h, picture}).exitCode, 0);
    XImage* shown = XGetImage(x, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
    ASSERT_NE(shown, nullptr);
    // The caption's left end (active: dark blue) and the dialog face in the client area.
    EXPECT_EQ(XGetPixel(shown, 4, 4) & 0xFFFFFF, 0x0A246Au);
    EXPECT_EQ(XGetPixel(shown, 8, 30) & 0xFFFFFF, 0xD4D0C8u);
    XDestroyImage(shown);

    // A mouse click on the Help button (at 7..57 dialog units across, 125..139 down).
    host::POINT help = OnDemoDialog(demo.hwnd(), 32, 132);
    SendButton(x, w, help.x, help.y);
    EXPECT_EQ(demo.ReadLine(10000), "command 1009 0");
    // A click on the list view's third row (the list starts 7 units down; below its header, rows of
    // about 17 pixels) selects that item.
    host::POINT list = OnDemoDialog(demo.hwnd(), 250, 7);
    SendButton(x, w, list.x, list.y + 64);
    EXPECT_EQ(demo.ReadLine(10000), "selected 1013 2");

    // Moving by the caption: the window follows the pointer (the window manager sends WM_MOVE).
    XEvent press{};
    press.xbutton.type = ButtonPress;
    press.xbutton.window = w;
    press.xbutton.x = 60;
    press.xbutton.y = 8;
    press.xbutton.button = Button1;
    XSendEvent(x, w, True, ButtonPressMask, &press);
    XEvent motion{};
    motion.xmotion.type = MotionNotify;
    motion.xmotion.window = w;
    motion.xmotion.x_root = r.left + 60 + 40;
    motion.xmotion.y_root = r.top + 8 + 30;
    XSendEvent(x, w, True, PointerMotionMask, &motion);
    XEvent release = press;
    release.xbutton.type = ButtonRelease;
    XSendEvent(x, w, True, ButtonReleaseMask, &release);
    XFlush(x);
    host::RECT moved{};
    for (int i = 0; i < kSettleSteps; ++i) {
        host::GetWindowRect(demo.hwnd(), &moved);
        if (moved.left == r.left + 40)
            break;
        usleep(20000);
    }
    EXPECT_EQ(moved.left, r.left + 40);
    EXPECT_EQ(moved.top, r.top + 30);

    // Escape typed on the X window is Cancel.
    SendKey(x, w, XK_Escape);
    EXPECT_EQ(demo.ReadLine(10000), "command 2 0");
    EXPECT_EQ(demo.Wait(), 0);
}

TEST_F(DisplayTest, MessageBoxIsARealBoxOnTheDisplay) {
    orbuitest::DemoProcess demo({"--messagebox"});
    ASSERT_NE(demo.hwnd(), nullptr);
    char own[16];
    std::snprintf(own, sizeof own, "0x%08X", host::HwndValue(demo.hwnd()));
    // The box: the other dialog of the program, on top.
    std::string box;
    for (int i = 0; i < kSettleSteps && box.empty(); ++i) {
        std::string list = orbtest::RunProgram(ORBUI_PROGRAM, {"list"}).out;
        std::size_t at = 0;
        while (at < list.size()) {
            std::size_t end = list.find('\n', at);
            std::string line = list.substr(at, end - at);
            if (line.find("\t#32770\tPrinter status\tvisible") != std::string::npos &&
                line.rfind(own, 0) != 0)
                box = line.substr(0, line.find('\t'));
            at = end == std::string::npos ? list.size() : end + 1;
        }
        if (box.empty())
            usleep(20000);
    }
    ASSERT_FALSE(box.empty());
    std::string picture = root.path() + "/box.png";
    EXPECT_EQ(orbtest::RunProgram(ORBUI_PROGRAM, {"snapshot", box, picture}).exitCode, 0);
    // Cancel answers IDCANCEL; the line of the headless box was written too.
    ASSERT_EQ(orbtest::RunProgram(ORBUI_PROGRAM, {"click", box, "2"}).exitCode, 0);
    EXPECT_EQ(demo.ReadLine(10000), "messagebox 2");
    std::ifstream log(root.path() + "/run/messagebox.log");
    std::string line;
    std::getline(log, line);
    EXPECT_EQ(line, "Printer status: The toner is low. Order a new cartridge?");
    EXPECT_EQ(orbtest::RunProgram(ORBUI_PROGRAM, {"key", own, "escape"}).exitCode, 0);
    EXPECT_EQ(demo.ReadLine(10000), "command 2 0");
    EXPECT_EQ(demo.Wait(), 0);
}

// Topmost windows stay above ordinary ones on the X server, whichever process raised what; a window
// that is no longer topmost loses the mark; the foreground window has the X input focus.
TEST_F(DisplayTest, TopmostWindowsStayAboveOrdinaryOnes) {
    orbuitest::DemoProcess topmost({"--topmost"});
    ASSERT_NE(topmost.hwnd(), nullptr);
    // The same dialog in another process, at the same place, shown later and made the foreground.
    orbuitest::DemoProcess ordinary;
    ASSERT_NE(ordinary.hwnd(), nullptr);
    host::RECT r{};
    ASSERT_TRUE(host::GetWindowRect(ordinary.hwnd(), &r));
    ::Window xTopmost = 0, xOrdinary = 0;
    for (int i = 0; i < kSettleSteps && (xTopmost == 0 || xOrdinary == 0); ++i) {
        xTopmost = xOrdinary = 0;
        for (::Window w : XWindowsAt(x, r.left, r.top))
            (MarkedTopmost(x, w) ? xTopmost : xOrdinary) = w;
        usleep(20000);
    }
    ASSERT_NE(xTopmost, 0u);
    ASSERT_NE(xOrdinary, 0u);
    EXPECT_TRUE(SettlesAbove(x, xTopmost, xOrdinary));

    // A click on the ordinary dialog's Help button makes it the foreground window and raises it: the
    // topmost one comes back above it.
    host::POINT help = OnDemoDialog(ordinary.hwnd(), 32, 132);
    SendButton(x, xOrdinary, help.x, help.y);
    EXPECT_EQ(ordinary.ReadLine(10000), "command 1009 0");
    EXPECT_EQ(host::GetForegroundWindow(), ordinary.hwnd());
    EXPECT_TRUE(SettlesAbove(x, xTopmost, xOrdinary));
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    EXPECT_EQ(focus, xOrdinary);

    // No longer topmost: the mark goes, and the foreground window rises above it.
    ASSERT_TRUE(host::SetWindowPos(topmost.hwnd(), host::HWND_NOTOPMOST, 0, 0, 0, 0,
                                   host::SWP_NOMOVE | host::SWP_NOSIZE | host::SWP_NOACTIVATE));
    XSync(x, False);
    EXPECT_FALSE(MarkedTopmost(x, xTopmost));
    ASSERT_TRUE(host::SetForegroundWindow(ordinary.hwnd()));
    EXPECT_TRUE(SettlesAbove(x, xOrdinary, xTopmost));

    for (auto* demo : {&topmost, &ordinary}) {
        char h[16];
        std::snprintf(h, sizeof h, "0x%08X", host::HwndValue(demo->hwnd()));
        EXPECT_EQ(orbtest::RunProgram(ORBUI_PROGRAM, {"key", h, "escape"}).exitCode, 0);
        EXPECT_EQ(demo->ReadLine(10000), "command 2 0");
        EXPECT_EQ(demo->Wait(), 0);
    }
}

// Text selected with the pointer and copied with Ctrl+C on the display reaches the session's clipboard;
// Ctrl+A there selects the whole note.
TEST_F(DisplayTest, TextSelectedAndCopiedOnTheDisplayReachesTheClipboard) {
    orbuitest::DemoProcess demo;
    ASSERT_NE(demo.hwnd(), nullptr);
    host::RECT r{};
    ASSERT_TRUE(host::GetWindowRect(demo.hwnd(), &r));
    ::Window w = 0;
    for (int i = 0; i < kSettleSteps && w == 0; ++i) {
        w = XWindowAt(x, r.left + 5, r.top + 5);
        if (w == 0)
            usleep(20000);
    }
    ASSERT_NE(w, 0u);
    // A drag along the note's first line (the rich edit starts at 220, 70 dialog units).
    host::POINT from = OnDemoDialog(demo.hwnd(), 222, 72), to = OnDemoDialog(demo.hwnd(), 290, 73);
    SendButtonEvent(x, w, ButtonPress, from.x, from.y);
    SendMotion(x, w, r.left + to.x, r.top + to.y, Button1Mask);
    SendButtonEvent(x, w, ButtonRelease, to.x, to.y, Button1Mask);
    SendKey(x, w, XK_c, ControlMask);
    const std::string note = demo::EnglishContent().note;
    std::string dragged = ClipboardTextOtherThan("");
    EXPECT_FALSE(dragged.empty());
    EXPECT_LT(dragged.size(), note.size());
    EXPECT_EQ(note.rfind(dragged, 0), 0u) << dragged; // the start of the note
    SendKey(x, w, XK_a, ControlMask);
    SendKey(x, w, XK_c, ControlMask);
    EXPECT_EQ(ClipboardTextOtherThan(dragged), note);

    SendKey(x, w, XK_Escape);
    EXPECT_EQ(demo.ReadLine(10000), "command 2 0");
    EXPECT_EQ(demo.Wait(), 0);
}

} // namespace
