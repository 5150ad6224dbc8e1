// The level gauge on a 100 x 100 control: where the bar ends for each direction and value.
#include "ControlsDialog.h"

#include "monitor/toolkit/CGaugeControl.h"

namespace {

using namespace host;
using toolkittest::ControlsDialog;

constexpr COLORREF kBar = RGB(0, 0, 160);
constexpr COLORREF kBack = RGB(250, 250, 250);

class GaugeControl : public ControlsDialog {
protected:
    void SetUp() override {
        ControlsDialog::SetUp();
        gauge.Attach(Item(IDC_GAUGE));
        // The control's WM_SIZE gives the gauge its new client rectangle.
        SetWindowPos(Item(IDC_GAUGE), nullptr, 0, 0, 100, 100, SWP_NOMOVE | SWP_NOZORDER);
        gauge.SetBarColour(kBar, 0);
        gauge.SetBackColour(kBack, 0);
    }
    COLORREF At(int x, int y) { return PixelOf(Item(IDC_GAUGE), x, y); }

    CGaugeControl gauge;
};

TEST_F(GaugeControl, TheBarEndsWhereTheValueSays) {
    struct Case {
        int direction, value;
        RECT filled;
        int atMinimum;
    } cases[] = {
        {0, 50, {0, 0, 50, 100}, 0},   // position 50 * 99 / 100 = 49
        {0, 0, {0, 0, 1, 100}, 1},     // nothing drawn as bar
        {0, 120, {0, 0, 100, 100}, 0}, // held at the maximum
        {0, 1, {0, 0, 1, 100}, 0},     {0, -5, {0, 0, 1, 100}, 1},    {1, 50, {0, 0, 100, 50}, 0},
        {2, 50, {50, 0, 100, 100}, 0}, // 99 + (50 * -99) / 100 = 50
        {2, 100, {0, 0, 100, 100}, 0}, {3, 50, {0, 50, 100, 100}, 0}, {3, 99, {0, 1, 100, 100}, 0},
    };
    for (const auto& c : cases) {
        gauge.SetDirection(c.direction, 0);
        gauge.SetValue(c.value, 1);
        Repaint();
        SCOPED_TRACE(testing::Message() << "direction " << c.direction << " value " << c.value);
        EXPECT_EQ(gauge.m_bAtMinimum, c.atMinimum);
        EXPECT_EQ(gauge.m_rcFilled.left, c.filled.left);
        EXPECT_EQ(gauge.m_rcFilled.top, c.filled.top);
        EXPECT_EQ(gauge.m_rcFilled.right, c.filled.right);
        EXPECT_EQ(gauge.m_rcFilled.bottom, c.filled.bottom);
        // Along a row and a column through the middle, bar inside the filled rectangle, background outside.
        auto barAt = [&](int x, int y) {
            return !c.atMinimum && x >= c.filled.left && x < c.filled.right && y >= c.filled.top &&
                   y < c.filled.bottom;
        };
        for (int i = 0; i < 100; ++i) {
            ASSERT_EQ(At(i, 50), barAt(i, 50) ? kBar : kBack) << "x " << i;
            ASSERT_EQ(At(50, i), barAt(50, i) ? kBar : kBack) << "y " << i;
        }
    }
}

TEST_F(GaugeControl, RepaintsOnlyWhenAskedAndFollowsItsSize) {
    gauge.SetValue(100, 1);
    Repaint();
    ASSERT_EQ(At(80, 50), kBar);
    // Without redraw the control keeps what it shows until it paints for another reason.
    gauge.SetValue(10, 0);
    Repaint();
    EXPECT_EQ(At(80, 50), kBar);
    Snapshot("gauge");
    EXPECT_EQ(At(80, 50), kBack);
    EXPECT_EQ(At(5, 50), kBar);
    // A narrower control: the bar is recomputed on its new width (10 * 49 / 100 = 4).
    SetWindowPos(Item(IDC_GAUGE), nullptr, 0, 0, 50, 100, SWP_NOMOVE | SWP_NOZORDER);
    Repaint();
    EXPECT_EQ(gauge.m_rcFilled.right, 5);
    EXPECT_EQ(At(4, 50), kBar);
    EXPECT_EQ(At(5, 50), kBack);
}

} // namespace
