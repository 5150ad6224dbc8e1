// The animated icon: the first icon at once, the others in turn on the control's timer.
#include "ControlsDialog.h"

#include "monitor/toolkit/CIconAnimator.h"

#include "host/gdi/Icons.h"
#include "host/gdi/ResourceImages.h"

namespace {

using namespace host;
using toolkittest::ControlsDialog;

constexpr COLORREF kOrange = RGB(240, 140, 20);
constexpr COLORREF kTeal = RGB(20, 150, 150);

// The fixture wraps the dialog's animated control and gives the animator the module its icon ids
// are loaded from. Tests drive the steps by hand, so no result hangs on the 500 ms or other
// interval of a real timer.
class IconAnimator : public ControlsDialog {
protected:
    void SetUp() override {
        ControlsDialog::SetUp();
        animator.Attach(Item(IDC_ANIMATED));
        animator.SetModule(module);
    }
    // STM_GETICON returns the handle the static control holds, so tests can compare handles as
    // well as pixels.
    HICON Shown() { return reinterpret_cast<HICON>(SendMessageA(Item(IDC_ANIMATED), STM_GETICON, 0, 0)); }
    COLORREF Colour() {
        Repaint();
        return PixelOf(Item(IDC_ANIMATED), 10, 10);
    }
    void Tick() { SendMessageA(Item(IDC_ANIMATED), WM_TIMER, CIconAnimator::kTimerId, 0); }
    // KillTimer succeeds only while the timer exists, so asking also stops it. Some tests call
    // this for that effect alone.
    bool TimerRuns() { return KillTimer(Item(IDC_ANIMATED), CIconAnimator::kTimerId) != FALSE; }

    CIconAnimator animator;
};

TEST_F(IconAnimator, OneIconIsTheSharedIconWithoutATimer) {
    const DWORD teal[] = {IDI_TEAL};
    animator.SetIconList(1, teal, 0, 0);
    // LoadIconA hands out one shared handle per icon, so equal handles prove that no private copy
    // was made.
    EXPECT_EQ(Shown(), LoadIconA(module, MAKEINTRESOURCEA(IDI_TEAL)));
    EXPECT_EQ(Colour(), kTeal);
    EXPECT_FALSE(TimerRuns());
    Tick();
    EXPECT_EQ(Colour(), kTeal);
}

TEST_F(IconAnimator, TwoIconsAlternateAndWrap) {
    // Ids sit in the low 16 bits of each entry.
    const DWORD pair[] = {0x10000 | IDI_ORANGE, IDI_TEAL};
    animator.SetIconList(2, pair, 0, 0);
    ASSERT_TRUE(TimerRuns()); // stopped here: the test ticks instead
    EXPECT_EQ(Colour(), kOrange);
    // The index runs 1, 0, 1 here. It ends off zero, so the later check for index 0 shows a real
    // reset.
    for (COLORREF expected : {kTeal, kOrange, kTeal}) {
        Tick();
        EXPECT_EQ(Colour(), expected);
    }
    // A single icon again stops the animation, and starts it at its first icon.
    SetTimer(Item(IDC_ANIMATED), CIconAnimator::kTimerId, 500, nullptr);
    const DWORD orange[] = {IDI_ORANGE};
    animator.SetIconList(1, orange, 0, 0);
    EXPECT_FALSE(TimerRuns());
    EXPECT_EQ(animator.m_nIndex, 0);
}

TEST_F(IconAnimator, SizedIconsAreMadeForTheListAndEachStep) {
    const DWORD pair[] = {IDI_ORANGE, IDI_TEAL};
    animator.SetIconList(2, pair, 16, 16);
    TimerRuns();
    SIZE size{};
    ASSERT_TRUE(GetIconSize(Shown(), &size));
    EXPECT_EQ(size.cx, 16);
    EXPECT_EQ(size.cy, 16);
    // The first icon belongs to m_hListIcon and a stepped one to m_hStepIcon, which is checked
    // after the tick.
    EXPECT_EQ(Shown(), animator.m_hListIcon.get());
    EXPECT_EQ(PixelOf(Item(IDC_ANIMATED), 5, 5), kOrange);
    Tick();
    EXPECT_EQ(Shown(), animator.m_hStepIcon.get());
    ASSERT_TRUE(GetIconSize(Shown(), &size));
    EXPECT_EQ(size.cx, 16);
    EXPECT_EQ(Colour(), kTeal);
}

TEST_F(IconAnimator, AnIconThatDoesNotLoadIsSkippedByTheShowNotTheCount) {
    // The missing id keeps its place in the count: ticks move the index 0, 1, 2, 0, and at 1 the
    // orange icon simply stays.
    const DWORD list[] = {IDI_ORANGE, 4242, IDI_TEAL};
    animator.SetIconList(3, list, 0, 0);
    TimerRuns();
    EXPECT_EQ(Colour(), kOrange);
    Tick(); // 4242: nothing new to show
    EXPECT_EQ(Colour(), kOrange);
    Tick();
    EXPECT_EQ(Colour(), kTeal);
    Tick();
    EXPECT_EQ(Colour(), kOrange);
}

} // namespace
