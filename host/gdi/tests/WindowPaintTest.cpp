// Painting windows: WM_PAINT from the queue, invalid areas, frames and captions, snapshots.
#include "host/gdi/WindowPaint.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Rects.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

using namespace host;

// Drives a real window through creation, queue dispatch and painting, then judges the result by
// two kinds of evidence: the order in which paint messages reached the window procedure, and
// pixels read back from device contexts. PaintingProc appends to this shared list, and the fixture
// empties it before it creates each test's window, so the messages of creation count too. A test
// that cares only about later messages pumps once, clears the list and then acts.
std::vector<UINT> seen;

// Notes a message before handling it, so messages sent from inside BeginPaint land in the list
// after the WM_PAINT that caused them.
LRESULT PaintingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT || msg == WM_ERASEBKGND || msg == WM_NCPAINT)
        seen.push_back(msg);
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        // BeginPaint also validates the window. Without it WM_PAINT would come back on each turn
        // of Pump.
        HDC dc = BeginPaint(hwnd, &ps);
        // Right and bottom are exclusive: x 10 to 29 and y 10 to 19 turn red, so (10, 10) is red
        // while (5, 5) keeps the background.
        RECT r{10, 10, 30, 20};
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        FillRect(dc, &r, red);
        DeleteObject(red);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // The frame and the background are left to the default procedure, which erases with the class
    // brush.
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class WindowPaint : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = PaintingProc;
        // A class brush may be a system colour index plus one; the one keeps colour index 0 apart
        // from a null brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_WINDOW + 1));
        wc.lpszClassName = "PaintTest";
        RegisterClassA(&wc);
        seen.clear();
        hwnd = CreateWindowExA(0, "PaintTest", "Paint test",
                               WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 50, 60, 200, 120,
                               nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(hwnd, nullptr);
    }
    void TearDown() override {
        // The window goes first, since a class with living windows cannot be unregistered.
        DestroyWindow(hwnd);
        UnregisterClassA("PaintTest", nullptr);
    }
    // Dispatches what the queue has, WM_PAINT included, until it is empty.
    void Pump() {
        MSG msg;
        // The limit of 100 ends the loop even if a window stays invalid and WM_PAINT keeps being
        // produced.
        for (int i = 0; i < 100 && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
            DispatchMessageA(&msg);
    }
    COLORREF ClientPixel(int x, int y) {
        HDC dc = GetDC(hwnd);
        COLORREF c = GetPixel(dc, x, y);
        ReleaseDC(hwnd, dc);
        return c;
    }
    orbtest::TempRoot root;
    HWND hwnd = nullptr;
};

TEST_F(WindowPaint, ShownWindowGetsFramePaintAndBackgroundFromTheQueue) {
    Pump();
    ASSERT_EQ(seen, (std::vector<UINT>{WM_PAINT, WM_NCPAINT, WM_ERASEBKGND}));
    EXPECT_EQ(ClientPixel(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(ClientPixel(5, 5), GetSysColor(COLOR_WINDOW));
    // Painted and validated: the queue stays quiet.
    seen.clear();
    Pump();
    EXPECT_TRUE(seen.empty());
    RECT update;
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
}

TEST_F(WindowPaint, InvalidateRectGivesOnePaintForSeveralCalls) {
    Pump();
    seen.clear();
    RECT a{0, 0, 5, 5}, b{20, 20, 40, 30};
    // Both calls pass FALSE for erasing, so no WM_ERASEBKGND may follow. The update rectangle
    // encloses both areas: left 0 from the first, right 40 from the second.
    InvalidateRect(hwnd, &a, FALSE);
    InvalidateRect(hwnd, &b, FALSE);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_EQ(update.left, 0);
    EXPECT_EQ(update.right, 40);
    Pump();
    EXPECT_EQ(seen, (std::vector<UINT>{WM_PAINT}));
    seen.clear();
    InvalidateRect(hwnd, nullptr, TRUE);
    // UpdateWindow sends WM_PAINT straight to the procedure, so no Pump is needed before the
    // check.
    UpdateWindow(hwnd);
    EXPECT_EQ(seen, (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
}

TEST_F(WindowPaint, CaptionAndFrameAreDrawnInTheClassicLook) {
    Pump();
    // A window DC counts from the window's outer corner, so for a 200 by 120 window the last pixel
    // is (199, 119).
    HDC dc = GetWindowDC(hwnd);
    // The raised dialog frame, then the caption (active: dark blue at its left end).
    EXPECT_EQ(GetPixel(dc, 0, 0), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(GetPixel(dc, 1, 1), GetSysColor(COLOR_3DHILIGHT));
    EXPECT_EQ(GetPixel(dc, 199, 119), GetSysColor(COLOR_3DDKSHADOW));
    SetActiveWindow(hwnd);
    Pump();
    ReleaseDC(hwnd, dc);
    dc = GetWindowDC(hwnd);
    EXPECT_EQ(GetPixel(dc, 3, 3), GetSysColor(COLOR_ACTIVECAPTION));
    // The close box: a raised button face near the right end of the caption.
    RECT window;
    GetWindowRect(hwnd, &window);
    // Works out to x = 187, and the row below to y = 7, both measured from the window's corner.
    int closeX = 200 - 3 - 2 - 8;
    EXPECT_EQ(GetPixel(dc, closeX, 3 + 2 + 2), GetSysColor(COLOR_3DFACE));
    ReleaseDC(hwnd, dc);
}

TEST_F(WindowPaint, HatchesStartAtTheClientAreasCorner) {
    Pump();
    HDC dc = GetDC(hwnd);
    HBRUSH hatch = CreateHatchBrush(HS_VERTICAL, RGB(255, 0, 0));
    SetBkColor(dc, RGB(0, 0, 255));
    RECT r{0, 0, 20, 4};
    FillRect(dc, &r, hatch);
    // The pattern repeats every 8 pixels: columns 0, 8 and 16 are red, and the gaps show the
    // background colour set above.
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(GetPixel(dc, x, 2), x % 8 == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255)) << x;
    ReleaseDC(hwnd, dc);
    DeleteObject(hatch);
}

TEST_F(WindowPaint, SnapshotWritesThePng) {
    std::string path = root.path() + "/window.png";
    ASSERT_TRUE(SnapshotWindowToPng(hwnd, path));
    std::ifstream file(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    // The height field ends at byte 23, so the reads below need at least 24 bytes.
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes[1], 'P');
    EXPECT_EQ(bytes[2], 'N');
    // The IHDR chunk: width and height, big-endian.
    auto be32 = [&](std::size_t at) {
        return (bytes[at] << 24) | (bytes[at + 1] << 16) | (bytes[at + 2] << 8) | bytes[at + 3];
    };
    EXPECT_EQ(be32(16), 200);
    EXPECT_EQ(be32(20), 120);
    // A directory that does not exist makes the snapshot fail; it is not created on the way.
    EXPECT_FALSE(SnapshotWindowToPng(hwnd, root.path() + "/missing/dir/x.png"));
}

} // namespace
