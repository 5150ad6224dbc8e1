// The view base's move of one control by a delta.
#include "ToolkitFixture.h"

#include "monitor/toolkit/CViewBase.h"

#include "host/dialog/Dialog.h"
#include "host/window/Messages.h"

namespace {

using namespace host;
using toolkittest::ToolkitFixture;

// The least a view needs for the test to call the inherited MoveControl; its own MoveTo moves no
// control and only records the point.
class EmptyView : public CViewBase {
public:
    void GetSize(int* width, int* height) override { *width = *height = 0; }
    void MoveTo(int x, int y) override { m_ptPosition = POINT{x, y}; }
    int SetViewStatus(CStatusObject*) override { return 1; }
};

INT_PTR PlainProc(HWND, UINT msg, WPARAM, LPARAM) {
    return msg == WM_INITDIALOG ? TRUE : FALSE;
}

class ViewBase : public ToolkitFixture {
protected:
    void SetUp() override {
        ToolkitFixture::SetUp();
        dialog = CreateDialogParamA(module, MAKEINTRESOURCEA(IDD_PLAIN), nullptr, PlainProc, 0);
        ASSERT_NE(dialog, nullptr);
        // Anywhere on the screen: the move is relative to the dialog.
        SetWindowPos(dialog, nullptr, 137, 59, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
    void TearDown() override {
        DestroyWindow(dialog);
        ToolkitFixture::TearDown();
    }
    POINT ClientPosition(HWND control) {
        // The window rectangle is in screen coordinates. Converting its corner to the client area
        // removes the dialog's position, caption and border from the comparison.
        RECT r{};
        GetWindowRect(control, &r);
        POINT p{r.left, r.top};
        ScreenToClient(dialog, &p);
        return p;
    }
    HWND dialog = nullptr;
};

TEST_F(ViewBase, MoveControlShiftsAControlOfACaptionedDialogByTheDelta) {
    EmptyView view;
    ASSERT_EQ(view.Create(dialog, module, ViewContext{"", ""}), 1);
    HWND label = GetDlgItem(dialog, IDC_LABEL);
    RECT before{};
    GetWindowRect(label, &before);
    struct Case {
        // The moves add up, ending at (-15, 37) from the start, so each is measured from where the
        // last one left the label. The zero move matters too: if caption or border crept into the
        // calculation, the label would shift even then.
        int dx, dy;
    } cases[] = {{0, 0}, {5, -3}, {-20, 40}};
    for (const auto& c : cases) {
        POINT from = ClientPosition(label);
        EXPECT_EQ(view.MoveControl(label, c.dx, c.dy), 1);
        POINT to = ClientPosition(label);
        EXPECT_EQ(to.x, from.x + c.dx) << c.dx << "," << c.dy;
        EXPECT_EQ(to.y, from.y + c.dy) << c.dx << "," << c.dy;
    }
    RECT after{};
    GetWindowRect(label, &after);
    // Three moves later the label must still have its first width and height.
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
}

} // namespace
