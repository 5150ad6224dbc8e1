// What a window of this process keeps: rectangles, visibility, enabled state, activation and focus,
// Z order, relations, searches, data slots and classes.
#include "host/window/tests/WindowTestSupport.h"

#include "host/base/LastError.h"

#include <cstdint>

namespace host::windowtest {
namespace {

using WindowState = WindowTest;

// One window style and the frame it must get. The name becomes part of the test's name, so it has
// to be letters, digits or underscores.
struct FrameCase {
    const char* name;
    DWORD style;
    DWORD exStyle;
    // Four widths rather than a rectangle: how far the client area lies inside each edge of the
    // window.
    RECT insets; // left, top, right, bottom
};

class Frames : public WindowTest, public ::testing::WithParamInterface<FrameCase> {};

// Checks the frame from both sides: from window to client area, then back with AdjustWindowRectEx.
// For OverlappedWindow the client area is 300 - 4 - 4 = 292 by 200 - 23 - 4 = 173, with its corner
// at (104, 73) on the screen.
TEST_P(Frames, ClientAreaLiesInsideTheFrameAndCaption) {
    const auto& c = GetParam();
    // Created directly because Make fixes the position and takes no extended style.
    HWND w = CreateWindowExA(c.exStyle, RecordingClass, "", c.style, 100, 50, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    RECT window{};
    RECT client{};
    ASSERT_TRUE(GetWindowRect(w, &window));
    ASSERT_TRUE(GetClientRect(w, &client));
    EXPECT_EQ(window.left, 100);
    EXPECT_EQ(window.top, 50);
    EXPECT_EQ(window.right, 400);
    EXPECT_EQ(window.bottom, 250);
    // A client rectangle starts at (0, 0), so right and bottom are its width and height.
    EXPECT_EQ(client.right, 300 - c.insets.left - c.insets.right);
    EXPECT_EQ(client.bottom, 200 - c.insets.top - c.insets.bottom);
    POINT origin{0, 0};
    ASSERT_TRUE(ClientToScreen(w, &origin));
    EXPECT_EQ(origin.x, 100 + c.insets.left);
    EXPECT_EQ(origin.y, 50 + c.insets.top);
    ASSERT_TRUE(ScreenToClient(w, &origin));
    EXPECT_EQ(origin.x, 0);
    EXPECT_EQ(origin.y, 0);
    // The rectangle grows outwards from (0, 0), so its corner turns negative and only the size is
    // compared. For OverlappedWindow it runs from -4 to 296 and from -23 to 177, which is 300 by
    // 200 again. FALSE means no menu bar.
    RECT adjusted{0, 0, client.right, client.bottom};
    AdjustWindowRectEx(&adjusted, c.style, FALSE, c.exStyle);
    EXPECT_EQ(adjusted.right - adjusted.left, 300);
    EXPECT_EQ(adjusted.bottom - adjusted.top, 200);
}

// The first two cases both have 19 pixels of caption above the frame: 23 - 4 with the sizing
// border, 22 - 3 without it.
INSTANTIATE_TEST_SUITE_P(
    Styles, Frames,
    ::testing::Values(FrameCase{"OverlappedWindow", WS_OVERLAPPEDWINDOW, 0, {4, 23, 4, 4}},
                      FrameCase{"CaptionOnly", WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, {3, 22, 3, 3}},
                      FrameCase{"DialogFrame", WS_POPUP | WS_DLGFRAME, WS_EX_DLGMODALFRAME, {3, 3, 3, 3}},
                      FrameCase{"ThinBorder", WS_POPUP | WS_BORDER, 0, {1, 1, 1, 1}},
                      FrameCase{"ClientEdge", WS_POPUP, WS_EX_CLIENTEDGE, {2, 2, 2, 2}},
                      FrameCase{"Bare", WS_POPUP, 0, {0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// The parent's border of 1 puts its client area at (101, 101), so a child at (10, 20) lies at
// (111, 121) on the screen and ends at 111 + 50 = 161.
TEST_F(WindowState, ChildPositionsAreInTheParentsClientArea) {
    HWND parent = CreateWindowExA(0, RecordingClass, "", WS_POPUP | WS_BORDER, 100, 100, 400, 300, nullptr,
                                  nullptr, nullptr, nullptr);
    HWND child = Make(WS_CHILD, parent, 9);
    // Make already placed the child at (10, 20), so only the size changes here; WM_MOVE is
    // expected all the same.
    ASSERT_TRUE(MoveWindow(child, 10, 20, 50, 40, TRUE));
    RECT r{};
    GetWindowRect(child, &r);
    EXPECT_EQ(r.left, 111);
    EXPECT_EQ(r.top, 121);
    EXPECT_EQ(r.right, 161);
    // The child has no frame, so its client area starts at its window corner: 111 + 5 and 121 + 5.
    POINT p{5, 5};
    ClientToScreen(child, &p);
    EXPECT_EQ(p.x, 116);
    EXPECT_EQ(p.y, 126);
    // MoveWindow reached the window through WM_WINDOWPOSCHANGED, WM_MOVE and WM_SIZE.
    auto seen =
        Journal::Instance().Numbers(child, {WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE});
    // Creating the child may have recorded messages of these kinds too, so only the last four are
    // compared.
    EXPECT_EQ(std::vector<UINT>(seen.end() - 4, seen.end()),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_SIZE, WM_MOVE}));
    EXPECT_EQ(GetParent(child), parent);
    // For a child window, the menu argument of CreateWindowExA holds the control id, which is how
    // Make passes it.
    EXPECT_EQ(GetDlgCtrlID(child), 9);
    EXPECT_EQ(GetDlgItem(parent, 9), child);
    EXPECT_EQ(GetDlgItem(parent, 8), nullptr);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), child);
    EXPECT_TRUE(IsChild(parent, child));
}

TEST_F(WindowState, ShowHideAndMinimiseFollowTheCommands) {
    HWND w = Make();
    HWND child = Make(WS_CHILD | WS_VISIBLE, w, 1);
    EXPECT_FALSE(IsWindowVisible(child)); // its parent is hidden
    Journal::Instance().Take();
    // ShowWindow answers whether the window was visible before, not whether the call worked: first
    // FALSE, then TRUE.
    EXPECT_FALSE(ShowWindow(w, SW_SHOW));
    EXPECT_TRUE(ShowWindow(w, SW_SHOW));
    // Showing a window that is already visible sends no second WM_SHOWWINDOW.
    EXPECT_EQ(Journal::Instance().Numbers(w, {WM_SHOWWINDOW}).size(), 1u);
    // The child had WS_VISIBLE all along; it counts as visible once its parent is too.
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(GetActiveWindow(), w);

    RECT before{};
    GetWindowRect(w, &before);
    ShowWindow(w, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(w));
    RECT parked{};
    GetWindowRect(w, &parked);
    // A minimised window is parked far off the screen, so its rectangle is no use for restoring;
    // the earlier one has to be remembered apart from it.
    EXPECT_EQ(parked.left, -32000);
    ShowWindow(w, SW_RESTORE);
    EXPECT_FALSE(IsIconic(w));
    RECT after{};
    GetWindowRect(w, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.bottom, before.bottom);
    ShowWindow(w, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(w));
    GetWindowRect(w, &after);
    EXPECT_EQ(after.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_TRUE(ShowWindow(w, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(w));
    // No other top-level window was made here, so nothing takes over the activation.
    EXPECT_EQ(GetActiveWindow(), nullptr);
}

TEST_F(WindowState, EnableAnswersThePreviousStateAndDisablingTakesTheFocus) {
    HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND edit = Make(WS_CHILD | WS_VISIBLE, w, 1);
    SetFocus(edit);
    EXPECT_EQ(GetFocus(), edit);
    Journal::Instance().Take();
    // EnableWindow answers whether the window was disabled before, so the first call gives FALSE
    // and the repeated one TRUE.
    EXPECT_FALSE(EnableWindow(edit, FALSE));
    EXPECT_TRUE(EnableWindow(edit, FALSE));
    EXPECT_FALSE(IsWindowEnabled(edit));
    // The focus goes to no window, not up to the parent.
    EXPECT_EQ(GetFocus(), nullptr);
    // The focus leaves before the window is told it is disabled. A single WM_ENABLE in the list
    // also shows that the repeated call sent nothing.
    EXPECT_EQ(Journal::Instance().Numbers(edit, {WM_KILLFOCUS, WM_ENABLE}),
              (std::vector<UINT>{WM_KILLFOCUS, WM_ENABLE}));
    EXPECT_TRUE(EnableWindow(edit, TRUE));
    EXPECT_TRUE(IsWindowEnabled(edit));
}

TEST_F(WindowState, ActivationAndFocusMoveWithTheirMessages) {
    HWND a = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND b = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), b); // the default handling of WM_ACTIVATE gives it the focus
    Journal::Instance().Take();
    // SetActiveWindow answers the window that was active before.
    EXPECT_EQ(SetActiveWindow(a), b);
    // Each window's messages are checked separately, so the order between the two windows is left
    // open.
    EXPECT_EQ(Journal::Instance().Numbers(b, {WM_ACTIVATE, WM_KILLFOCUS}),
              (std::vector<UINT>{WM_ACTIVATE, WM_KILLFOCUS}));
    EXPECT_EQ(Journal::Instance().Numbers(a, {WM_ACTIVATE, WM_SETFOCUS}),
              (std::vector<UINT>{WM_ACTIVATE, WM_SETFOCUS}));
    EXPECT_EQ(GetFocus(), a);
    // Focus on a child of the other window activates that window.
    HWND child = Make(WS_CHILD | WS_VISIBLE, b, 3);
    // SetFocus answers the previous focus, so null would mean a failure or that no window had it.
    EXPECT_NE(SetFocus(child), nullptr);
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetFocus(), child);
    EXPECT_TRUE(SetForegroundWindow(a));
    EXPECT_EQ(GetForegroundWindow(), a);
    DestroyWindow(a);
    // The other window is still there and visible, but it is not made the foreground window in its
    // place.
    EXPECT_EQ(GetForegroundWindow(), nullptr);
}

// Collects the windows EnumWindows gives, of the windows a test made.
std::vector<HWND> ZOrder(std::vector<HWND> mine) {
    // The callback must be a plain function pointer and so cannot capture; this carries the filter
    // and the result through its LPARAM.
    struct Walk {
        std::vector<HWND> mine;
        std::vector<HWND> order;
    } walk{std::move(mine), {}};
    // EnumWindows goes from the top down, so the first entry is the topmost window.
    EnumWindows(
        [](HWND hwnd, LPARAM p) {
            auto* w = reinterpret_cast<Walk*>(p);
            // The desktop may hold windows the test did not make; without this filter they would
            // turn up in the order.
            if (std::find(w->mine.begin(), w->mine.end(), hwnd) != w->mine.end())
                w->order.push_back(hwnd);
            // TRUE goes on to the next window; FALSE would end the walk.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
    return walk.order;
}

TEST_F(WindowState, ZOrderFollowsCreationRaisingAndTopmost) {
    HWND a = Make();
    HWND b = Make();
    HWND c = Make();
    // A new top-level window goes on top, so the order is the reverse of creation.
    EXPECT_EQ(ZOrder({a, b, c}), (std::vector<HWND>{c, b, a}));
    // With SWP_NOMOVE and SWP_NOSIZE the four zeros are ignored and only the order changes.
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(ZOrder({a, b, c}), (std::vector<HWND>{a, c, b}));
    SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_TRUE(GetWindowLongA(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
    // HWND_TOP raises a window only within its own group, so this one passes a but not the topmost
    // b.
    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(ZOrder({a, b, c}), (std::vector<HWND>{b, c, a})); // topmost stays above
    // Two steps: the window first leaves the topmost group, then goes below everything, giving c,
    // a, b.
    SetWindowPos(b, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(ZOrder({a, b, c}), (std::vector<HWND>{c, a, b}));
    // A window given as the second argument is the one to go directly beneath, so b moves between
    // c and a.
    SetWindowPos(b, c, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(ZOrder({a, b, c}), (std::vector<HWND>{c, b, a}));
    // GW_HWNDNEXT goes down the order and GW_HWNDPREV goes up.
    EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), c);
}

TEST_F(WindowState, ChildrenKeepCreationOrderAndMoveInIt) {
    HWND parent = Make();
    HWND first = Make(WS_CHILD, parent, 1);
    HWND second = Make(WS_CHILD, parent, 2);
    HWND third = Make(WS_CHILD, parent, 3);
    // Unlike top-level windows, a new child goes behind its siblings, so the first one made stays
    // in front.
    EXPECT_EQ(GetWindow(parent, GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    // Raising the third moves it ahead of the other two, which keep their order.
    SetWindowPos(third, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    std::vector<HWND> order;
    EnumChildWindows(
        parent,
        [](HWND hwnd, LPARAM p) {
            reinterpret_cast<std::vector<HWND>*>(p)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&order));
    EXPECT_EQ(order, (std::vector<HWND>{third, first, second}));
    EXPECT_EQ(FindWindowExA(parent, nullptr, RecordingClass, nullptr), third);
    // The search starts behind the child given, so passing the last hit finds the next one.
    EXPECT_EQ(FindWindowExA(parent, third, RecordingClass, nullptr), first);
}

TEST_F(WindowState, FindWindowMatchesClassAndTitleWithoutCase) {
    HWND a = Make(WS_OVERLAPPED, nullptr, 0, "Printer Status");
    HWND b = Make(WS_OVERLAPPED, nullptr, 0, "Other");
    EXPECT_EQ(FindWindowA("orbtestrecorder", "printer status"), a);
    EXPECT_EQ(FindWindowA(nullptr, "OTHER"), b);
    EXPECT_EQ(FindWindowA(RecordingClass, nullptr), b); // the top one
    // Starting behind the upper window skips it and reaches the lower one of the same class.
    EXPECT_EQ(FindWindowExA(nullptr, b, RecordingClass, nullptr), a);
    // The whole title has to match; the beginning of "Printer Status" is not enough.
    EXPECT_EQ(FindWindowA(RecordingClass, "Printer"), nullptr);
    WNDCLASSA info{};
    ASSERT_TRUE(GetClassInfoA(nullptr, RecordingClass, &info));
    EXPECT_EQ(info.cbWndExtra, 32);
}

TEST_F(WindowState, IconsSetAreKeptAndAnsweredEachInItsSize) {
    HWND w = Make();
    // Made-up numbers stand in for icons: they are only stored and compared, never drawn.
    auto icon = [](std::uintptr_t n) { return reinterpret_cast<HICON>(n); };
    auto set = [&](WPARAM size, std::uintptr_t n) {
        return reinterpret_cast<std::uintptr_t>(
            reinterpret_cast<HICON>(SendMessageA(w, WM_SETICON, size, reinterpret_cast<LPARAM>(icon(n)))));
    };
    auto get = [&](WPARAM size) { return static_cast<std::uintptr_t>(SendMessageA(w, WM_GETICON, size, 0)); };
    EXPECT_EQ(get(ICON_SMALL), 0u);
    EXPECT_EQ(set(ICON_SMALL, 0x10), 0u); // WM_SETICON answers the icon it replaces
    EXPECT_EQ(set(ICON_BIG, 0x20), 0u);
    // Only the small icon is replaced; the big one set before must survive, as the last check
    // shows.
    EXPECT_EQ(set(ICON_SMALL, 0x11), 0x10u);
    EXPECT_EQ(get(ICON_SMALL), 0x11u);
    EXPECT_EQ(get(ICON_BIG), 0x20u);
}

TEST_F(WindowState, WindowLongsKeepTheirSlotsAndRefuseOthers) {
    HWND w = Make(WS_POPUP);
    struct Case {
        int index;
        // The slots must not overlap, since each is expected to be 0 before it is set. The last
        // one takes bytes 24 to 31 and ends exactly at the 32 extra bytes.
        LONG_PTR value;
    } cases[] = {{GWLP_USERDATA, 0x1234}, {GWLP_ID, 77}, {DWLP_USER, 0x55AA}, {0, 9}, {24, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(SetWindowLongPtrA(w, c.index, c.value), 0) << c.index;
        EXPECT_EQ(GetWindowLongPtrA(w, c.index), c.value) << c.index;
    }
    // A slot may rightly hold 0, so only the last error tells a refusal from a value; it is
    // cleared first so that an older error cannot pass for this one.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrA(w, 25), 0); // 25 + 8 bytes runs past the 32 extra bytes
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    // Four bytes from 28 end at 32 and so still fit; they belong to the 8-byte -1 stored at 24,
    // whose bits are all set.
    EXPECT_EQ(GetWindowLongA(w, 28), -1); // the low half of the value at 24 was written whole
    Journal::Instance().Take();
    // SetWindowLongA answers the old style, and the change is announced to the window before and
    // after it is made.
    LONG old = SetWindowLongA(w, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_BORDER));
    EXPECT_EQ(static_cast<DWORD>(old), WS_POPUP);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), WS_POPUP | WS_BORDER);
    EXPECT_EQ(Journal::Instance().Numbers(w, {WM_STYLECHANGING, WM_STYLECHANGED}),
              (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
}

TEST_F(WindowState, ClassesAreUniqueByNameAndStayWhileTheyHaveWindows) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "OrbTestOnce";
    ATOM atom = RegisterClassA(&wc);
    ASSERT_NE(atom, 0);
    // The same name in other letters counts as the same class, so registering it again is refused.
    wc.lpszClassName = "ORBTESTONCE";
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
    // The atom stands in for the class name; the name read back is spelled as it was first
    // registered.
    HWND w = CreateWindowExA(0, MAKEINTATOM(atom), "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    char name[32];
    GetClassNameA(w, name, sizeof name);
    EXPECT_STREQ(name, "OrbTestOnce");
    // The class is refused removal while a window of it exists; once that window is destroyed the
    // same call works.
    EXPECT_FALSE(UnregisterClassA("OrbTestOnce", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(w);
    EXPECT_TRUE(UnregisterClassA("OrbTestOnce", nullptr));
    // The class is gone by now, which gives a different error from the one for a class still in
    // use.
    EXPECT_FALSE(UnregisterClassA("OrbTestOnce", nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST_F(WindowState, HandlesAreUniqueAndGoneWindowsAreNoWindows) {
    HWND a = Make();
    HWND b = Make();
    EXPECT_NE(a, b);
    // Handles are also passed around as 32-bit numbers, as HwndFromValue takes them, so the upper
    // half must be empty.
    EXPECT_LE(reinterpret_cast<UINT_PTR>(a), 0xFFFFFFFFu);
    DestroyWindow(a);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_FALSE(IsWindow(nullptr));
    HWND c = Make();
    // A new window does not get the handle just freed, so an old copy of that handle cannot
    // suddenly name it.
    EXPECT_NE(c, a);
    // Starts non-empty, so that the last check shows the buffer was emptied and not just left
    // alone.
    char text[8] = "x";
    EXPECT_EQ(GetWindowTextA(a, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

} // namespace
} // namespace host::windowtest
