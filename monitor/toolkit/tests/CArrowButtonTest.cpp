// The arrow button drawn for its owner: border, triangle, caption and focus, by state.
#include "ControlsDialog.h"

#include "monitor/toolkit/CArrowButton.h"

#include "host/gdi/Gdi.h"
#include "host/window/MessageBox.h"

#include <vector>

namespace {

using namespace host;
using toolkittest::ControlsDialog;

class ArrowButton : public ControlsDialog {
protected:
    void SetUp() override {
        ControlsDialog::SetUp();
        button.Attach(Item(IDC_ARROW_BUTTON));
        button.SetArrow(13, 7, 7);
        drawItem = [this](const DRAWITEMSTRUCT* item) {
            actions.push_back(item->itemAction);
            button.DrawItem(item);
        };
        GetClientRect(Item(IDC_ARROW_BUTTON), &rect);
    }
    void TearDown() override {
        drawItem = nullptr;
        ControlsDialog::TearDown();
    }
    // Draws the button as its owner would be asked to, on the button's own DC.
    void Draw(UINT action, UINT state) {
        HDC dc = GetDC(Item(IDC_ARROW_BUTTON));
        DRAWITEMSTRUCT item{ODT_BUTTON, IDC_ARROW_BUTTON, 0, action, state, Item(IDC_ARROW_BUTTON), dc, rect,
                            0};
        button.DrawItem(&item);
        ReleaseDC(Item(IDC_ARROW_BUTTON), dc);
    }
    COLORREF At(int x, int y) { return PixelOf(Item(IDC_ARROW_BUTTON), x, y); }
    int CountOnRow(int y, int from, int to, COLORREF colour) {
        int count = 0;
        for (int x = from; x < to; ++x)
            count += At(x, y) == colour ? 1 : 0;
        return count;
    }
    // Fills the button with a colour no drawing uses, so that what a draw leaves alone shows.
    void Clear() {
        HDC dc = GetDC(Item(IDC_ARROW_BUTTON));
        HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
        ReleaseDC(Item(IDC_ARROW_BUTTON), dc);
    }
    int ArrowTop() const { return (rect.bottom - 7) / 2; }

    CArrowButton button;
    std::vector<UINT> actions;
    RECT rect{};
};

TEST_F(ArrowButton, TheOwnerDrawsTheWholeButtonThroughIt) {
    button.SetCaption(IDS_DETAILS);
    EXPECT_EQ(button.m_strCaption, "Details");
    SetFocus(Item(IDOK)); // the first control of the dialog: it had the focus
    InvalidateRect(Item(IDC_ARROW_BUTTON), nullptr, TRUE);
    Repaint();
    ASSERT_FALSE(actions.empty());
    EXPECT_EQ(actions.back(), ODA_DRAWENTIRE);
    Snapshot("arrow");
    // The raised border: highlight top-left, dark shadow bottom-right, shadow inside it.
    EXPECT_EQ(At(0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(At(rect.right - 1, rect.bottom - 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(At(rect.right - 2, rect.bottom - 2), GetSysColor(COLOR_BTNSHADOW));
    // The triangle: its top row from x offset + 2 to box right - 3 (7 + 2 .. 7 + 14 - 3), apex at the
    // middle (7 + 6), two rows above the box's bottom.
    int top = ArrowTop() + 1;
    EXPECT_EQ(At(7 + 6, top + 2), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(At(7 + 6, top + 6), GetSysColor(COLOR_BTNFACE)); // below the apex
    EXPECT_EQ(At(7 + 1, top + 2), GetSysColor(COLOR_BTNFACE)); // left of the box's slope
    // The caption is drawn right of the triangle, in the button text colour.
    EXPECT_GT(CountOnRow(rect.bottom / 2, 7 + 13, rect.right - 7, GetSysColor(COLOR_BTNTEXT)), 0);
}

TEST_F(ArrowButton, PressedAndFocusedLooks) {
    struct Case {
        UINT state;
        COLORREF corner;     // (0, 0)
        COLORREF inside;     // (1, 1)
        int arrowShift;      // the triangle moves with the press
        bool focusRectangle; // dotted, four pixels inside
    } cases[] = {
        {0, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNFACE), 0, false},
        {ODS_FOCUS, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT), 0, true},
        {ODS_SELECTED, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE), 1, false},
        {ODS_SELECTED | ODS_FOCUS, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE), 1, true},
    };
    COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state);
        Clear();
        Draw(ODA_DRAWENTIRE, c.state);
        EXPECT_EQ(At(0, 0), c.corner);
        EXPECT_EQ(At(1, 1), c.inside);
        // The triangle's shaded top edge lies one row below the box's top (one more when pressed), its
        // fill below it.
        int edge = ArrowTop() + 1 + c.arrowShift;
        int middle = 7 + 6 + c.arrowShift;
        EXPECT_EQ(At(middle, edge), GetSysColor(COLOR_3DDKSHADOW));
        EXPECT_EQ(At(middle, edge + 1), caption);
        EXPECT_NE(At(middle, edge - 1), caption);
        // Row 4 holds nothing but the focus rectangle.
        bool changed = CountOnRow(4, 10, rect.right - 10, RGB(1, 2, 3)) < rect.right - 20;
        EXPECT_EQ(changed, c.focusRectangle);
    }
}

TEST_F(ArrowButton, AFocusChangeOnlyAddsTheFocusRectangle) {
    Clear();
    Draw(ODA_FOCUS, ODS_FOCUS);
    // Only the dotted frame is drawn: the border and the triangle are left as they were.
    EXPECT_EQ(At(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(At(7 + 6, ArrowTop() + 3), RGB(1, 2, 3));
    EXPECT_NE(CountOnRow(4, 4, rect.right - 4, RGB(1, 2, 3)), rect.right - 8);
    // A selection change redraws the triangle; a focus change that takes the focus away does not.
    Clear();
    Draw(ODA_FOCUS, 0);
    EXPECT_EQ(At(7 + 6, ArrowTop() + 3), RGB(1, 2, 3));
    EXPECT_EQ(At(0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    Draw(ODA_SELECT, ODS_SELECTED);
    EXPECT_EQ(At(7 + 6, ArrowTop() + 3), GetSysColor(COLOR_ACTIVECAPTION));
}

TEST_F(ArrowButton, GainingOrLosingTheFocusRepaintsTheOwner) {
    for (UINT msg : {WM_SETFOCUS, WM_KILLFOCUS}) {
        ValidateRect(dialog, nullptr);
        ASSERT_FALSE(GetUpdateRect(dialog, nullptr, FALSE));
        SendMessageA(Item(IDC_ARROW_BUTTON), msg, 0, 0);
        RECT update{};
        EXPECT_TRUE(GetUpdateRect(dialog, &update, FALSE)) << msg;
        RECT client{};
        GetClientRect(dialog, &client);
        EXPECT_EQ(update.right, client.right);
        EXPECT_EQ(update.bottom, client.bottom);
    }
}

} // namespace
