// The screen of a display test: an Xvfb of the test's own, with openbox on it when asked, a connection
// to look at it, and the user's mouse and keyboard through XTEST (real pointer and key events).
#pragma once

// GoogleTest before Xlib: Xlib's macros (None, Bool ...) would break its templates.
#include <gtest/gtest.h>

#include "OpenboxManager.h"
#include "XvfbServer.h"
#include "host/window/WindowApi.h"
#include "testing/TempRoot.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace displaytest {

// Waits for what other processes do on the display go in steps of 20 ms, up to 10 s.
inline constexpr int kSettleSteps = 500;

class DesktopScreen : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!server.running())
            GTEST_SKIP() << "no Xvfb could be started";
        if (GetParam()) {
            manager = std::make_unique<OpenboxManager>(server.display(), root.path());
            if (!manager->running())
                GTEST_SKIP() << "openbox could not be started";
        }
        setenv("DISPLAY", server.display().c_str(), 1);
        unsetenv("ORB_DISPLAY");
        x = XOpenDisplay(server.display().c_str());
        ASSERT_NE(x, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(x, &event, &error, &major, &minor));
    }
    void TearDown() override {
        if (x != nullptr)
            XCloseDisplay(x);
        unsetenv("DISPLAY");
    }

    // A property of 32-bit items of an X window (empty when it has none).
    std::vector<unsigned long> Longs(::Window w, const char* name) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> values;
        if (XGetWindowProperty(x, w, XInternAtom(x, name, False), 0, 1 << 16, False, AnyPropertyType, &type,
                               &format, &items, &left, &data) == Success &&
            data != nullptr) {
            if (format == 32)
                values.assign(reinterpret_cast<unsigned long*>(data),
                              reinterpret_cast<unsigned long*>(data) + items);
            XFree(data);
        }
        return values;
    }
    std::string Text(::Window w, const char* name) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        std::string text;
        if (XGetWindowProperty(x, w, XInternAtom(x, name, False), 0, 1 << 16, False, AnyPropertyType, &type,
                               &format, &items, &left, &data) == Success &&
            data != nullptr) {
            if (format == 8)
                text.assign(reinterpret_cast<char*>(data), items);
            XFree(data);
        }
        return text;
    }

    // The X window that shows a host window: the one of its process at its place (waits for it).
    ::Window XWindowOf(host::HWND hwnd) {
        host::DWORD pid = 0;
        host::GetWindowThreadProcessId(hwnd, &pid);
        for (int i = 0; i < kSettleSteps; ++i) {
            host::RECT r{};
            host::GetWindowRect(hwnd, &r);
            if (::Window w = Find(DefaultRootWindow(x), pid, r))
                return w;
            usleep(20000);
        }
        return 0;
    }

    // Waits until the X input focus is on an X window of the process that owns this host window.
    bool FocusSettlesOnProcessOf(host::HWND hwnd) {
        host::DWORD pid = 0;
        host::GetWindowThreadProcessId(hwnd, &pid);
        for (int i = 0; i < kSettleSteps; ++i) {
            ::Window focus = 0;
            int revert = 0;
            XGetInputFocus(x, &focus, &revert);
            auto owner = focus > PointerRoot ? Longs(focus, "_NET_WM_PID") : std::vector<unsigned long>{};
            if (!owner.empty() && owner[0] == pid)
                return true;
            usleep(20000);
        }
        return false;
    }

    // A click of a mouse button at a screen point.
    void Click(int rootX, int rootY, unsigned button = 1) {
        XTestFakeMotionEvent(x, -1, rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(x, button, True, CurrentTime);
        XTestFakeButtonEvent(x, button, False, CurrentTime);
        XSync(x, False);
    }
    // Keys held down in order and let go in the other order (Alt_L then space: Alt+Space).
    void Chord(const std::vector<KeySym>& keys) {
        for (KeySym k : keys)
            XTestFakeKeyEvent(x, XKeysymToKeycode(x, k), True, CurrentTime);
        for (auto k = keys.rbegin(); k != keys.rend(); ++k)
            XTestFakeKeyEvent(x, XKeysymToKeycode(x, *k), False, CurrentTime);
        XSync(x, False);
    }

    orbtest::TempRoot root;
    XvfbServer server;
    std::unique_ptr<OpenboxManager> manager;
    Display* x = nullptr;

private:
    ::Window Find(::Window parent, host::DWORD pid, const host::RECT& r) {
        ::Window rootWindow = 0, up = 0, *children = nullptr;
        unsigned count = 0;
        ::Window found = 0;
        if (!XQueryTree(x, parent, &rootWindow, &up, &children, &count))
            return 0;
        for (unsigned i = 0; i < count && found == 0; ++i) {
            ::Window w = children[i];
            XWindowAttributes a{};
            int rx = 0, ry = 0;
            ::Window child = 0;
            auto owner = Longs(w, "_NET_WM_PID");
            if (!owner.empty() && owner[0] == pid && XGetWindowAttributes(x, w, &a) &&
                a.map_state == IsViewable &&
                XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &rx, &ry, &child) && rx == r.left &&
                ry == r.top && a.width == r.right - r.left && a.height == r.bottom - r.top)
                found = w;
            else
                found = Find(w, pid, r);
        }
        XFree(children);
        return found;
    }
};

} // namespace displaytest
