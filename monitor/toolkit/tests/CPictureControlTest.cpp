// The printer picture: bitmaps of the resource library, frames in turn and blinking overlays, read back
// from the control's pixels.
#include "ControlsDialog.h"

#include "monitor/toolkit/CPictureControl.h"

#include "host/window/MessageApi.h"

namespace {

using namespace host;
using toolkittest::ControlsDialog;

constexpr COLORREF kRed = RGB(200, 30, 40);
constexpr COLORREF kGreen = RGB(30, 180, 60);
constexpr COLORREF kBlue = RGB(20, 40, 210);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kMagenta = RGB(255, 0, 255);

class PictureControl : public ControlsDialog {
protected:
    void SetUp() override {
        ControlsDialog::SetUp();
        picture.Attach(Item(IDC_PICTURE));
        picture.SetDrawSize(40, 30);
    }
    COLORREF At(int x, int y) { return PixelOf(Item(IDC_PICTURE), x, y); }
    // One tick of the control's timer, as the message loop would dispatch it.
    void Tick() {
        SendMessageA(Item(IDC_PICTURE), WM_TIMER, CPictureControl::kTimerId, 0);
        Repaint();
    }
    // Whether the control's timer runs (asking stops it).
    bool TimerRuns() { return KillTimer(Item(IDC_PICTURE), CPictureControl::kTimerId) != FALSE; }

    CPictureControl picture;
};

TEST_F(PictureControl, PaintsEachKindOfBitmapAndTakesItsSize) {
    struct Case {
        int id;
        COLORREF colour;
        const char* paletteDisplay;
    } cases[] = {
        {IDB_RED, kRed, "0"},     // 256 colours
        {IDB_RED, kRed, "1"},     // 256 colours realised on an 8-bit palette display
        {IDB_GREEN, kGreen, "0"}, // 24 bits
        {IDB_BLUE, kBlue, "0"},   // BITMAPCOREHEADER, 16 colours
    };
    for (const auto& c : cases) {
        environment.Set("ORB_PALETTE_DISPLAY", c.paletteDisplay);
        picture.SetPicture(0);
        picture.SetPicture(c.id);
        Snapshot("picture");
        SCOPED_TRACE(testing::Message() << "picture " << c.id << " palette display " << c.paletteDisplay);
        RECT client{};
        GetClientRect(Item(IDC_PICTURE), &client);
        EXPECT_EQ(client.right, 40);
        EXPECT_EQ(client.bottom, 30);
        for (POINT p : {POINT{0, 0}, POINT{39, 0}, POINT{20, 15}, POINT{0, 29}, POINT{39, 29}})
            EXPECT_EQ(At(p.x, p.y), c.colour) << p.x << "," << p.y;
    }
}

TEST_F(PictureControl, AnIdThatIsNoBitmapKeepsWhatWasShown) {
    picture.SetPicture(IDB_GREEN);
    Repaint();
    ASSERT_EQ(At(10, 10), kGreen);
    picture.SetPicture(IDI_ORANGE); // an icon, not a bitmap
    Repaint();
    EXPECT_EQ(At(10, 10), kGreen);
    EXPECT_FALSE(GetUpdateRect(Item(IDC_PICTURE), nullptr, FALSE)); // validated all the same
    // The picture of another module is not found either.
    picture.SetModule(nullptr);
    profile.m_hResource = nullptr;
    picture.SetPicture(IDB_RED);
    Repaint();
    EXPECT_EQ(At(10, 10), kGreen);
}

TEST_F(PictureControl, OneFrameIsShownWithoutATimer) {
    const int one[] = {IDB_BLUE};
    EXPECT_EQ(picture.SetFrames(1, one), 1);
    Repaint();
    EXPECT_EQ(At(5, 5), kBlue);
    EXPECT_FALSE(TimerRuns());
    EXPECT_EQ(picture.SetFrames(0, one), 0);
    EXPECT_EQ(picture.SetFrames(2, nullptr), 0);
    EXPECT_EQ(picture.m_nPictureId, IDB_BLUE);
}

TEST_F(PictureControl, FramesFollowEachOtherInOrderAndWrap) {
    const int frames[] = {IDB_RED, IDB_GREEN, IDB_BLUE};
    EXPECT_EQ(picture.SetFrames(3, frames), 1);
    ASSERT_TRUE(TimerRuns()); // stopped here: the test ticks instead
    Repaint();
    EXPECT_EQ(At(5, 5), kRed);
    for (COLORREF expected : {kGreen, kBlue, kRed, kGreen}) {
        Tick();
        EXPECT_EQ(At(5, 5), expected);
    }
    // Another timer of the window changes nothing.
    SendMessageA(Item(IDC_PICTURE), WM_TIMER, 21, 0);
    Repaint();
    EXPECT_EQ(At(5, 5), kGreen);
    // A real tick of the control's timer steps the same way.
    SetTimer(Item(IDC_PICTURE), CPictureControl::kTimerId, 10, nullptr);
    MSG msg{};
    ASSERT_GT(GetMessageA(&msg, Item(IDC_PICTURE), WM_TIMER, WM_TIMER), 0);
    EXPECT_EQ(msg.wParam, CPictureControl::kTimerId);
    DispatchMessageA(&msg);
    Repaint();
    EXPECT_EQ(At(5, 5), kBlue);

    picture.StopFrames();
    EXPECT_FALSE(TimerRuns());
    EXPECT_EQ(picture.m_nTimerId, 0u);
    Tick();
    EXPECT_EQ(At(5, 5), kBlue);
}

TEST_F(PictureControl, OverlaysBlinkTogetherOverThePicture) {
    picture.SetPicture(IDB_GREEN);
    picture.SetModule(module);
    const UINT overlays[] = {IDI_OVERLAY_TOP_LEFT, IDI_OVERLAY_BOTTOM_RIGHT};
    EXPECT_EQ(picture.SetOverlays(overlays, 2), 1);
    ASSERT_TRUE(TimerRuns()); // stopped here: the test ticks instead
    Snapshot("overlays");
    struct Phase {
        COLORREF topLeft, bottomRight;
    } phases[] = {{kYellow, kMagenta}, {kGreen, kGreen}, {kYellow, kMagenta}};
    for (const auto& phase : phases) {
        EXPECT_EQ(At(5, 5), phase.topLeft);
        EXPECT_EQ(At(35, 25), phase.bottomRight);
        EXPECT_EQ(At(35, 5), kGreen); // where neither overlay covers the picture
        Tick();
    }
}

TEST_F(PictureControl, TheLatestCallDecidesWhetherTheTimerRuns) {
    picture.SetModule(module);
    const int frames[] = {IDB_RED, IDB_GREEN};
    const UINT none[] = {0, IDI_OVERLAY_TOP_LEFT};
    picture.SetFrames(2, frames);
    // A first overlay id of 0 stops the timer and draws none of the overlays.
    picture.SetOverlays(none, 2);
    Repaint();
    EXPECT_EQ(At(5, 5), kRed);
    EXPECT_FALSE(TimerRuns());
    const UINT one[] = {IDI_OVERLAY_TOP_LEFT};
    picture.SetOverlays(one, 1);
    picture.SetFrames(2, frames);
    EXPECT_TRUE(TimerRuns());
    // An overlay that does not load is not drawn; the others still blink.
    const UINT missing[] = {IDI_OVERLAY_TOP_LEFT, 4242, IDI_OVERLAY_BOTTOM_RIGHT};
    picture.SetOverlays(missing, 3);
    Repaint();
    EXPECT_EQ(At(5, 5), kYellow);
    EXPECT_EQ(At(35, 25), kMagenta);
}

} // namespace
