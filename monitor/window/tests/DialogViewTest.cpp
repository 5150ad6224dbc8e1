// The view container's forms on a real window: which bands each dialog type shows, where they stack
// and how tall the window becomes.
#include "WindowFixture.h"

#include "host/window/WindowApi.h"

#include <gtest/gtest.h>

namespace {

using windowtest::WindowFixture;

// One dialog type and the window expected after changing to it. bandsHeight adds up the shown
// bands only, so type 3 has 150 + 90 = 240 and the hidden type 1 has 0.
struct FormCase {
    int type;
    bool visible;
    int statusShown;
    int consumablesShown;
    int detailButton;
    int bandsHeight; // of the shown bands (status 150, consumables 90)
};

class DialogViewForms : public WindowFixture, public ::testing::WithParamInterface<FormCase> {};

TEST_P(DialogViewForms, ShowsStacksAndSizes) {
    const FormCase& c = GetParam();
    // Starts in a form other than the one under test, because changing to the current type does
    // nothing: type 3 is reached from hidden, types 1 and 2 from expanded.
    Open(c.type == 3 ? COrbDialog::kStartHidden : COrbDialog::kStartExpanded);
    CDialogView& views = *dialog->m_pViews;
    host::RECT before{};
    host::GetWindowRect(window, &before);
    views.ChangeDialogType(c.type);
    EXPECT_EQ(views.GetDialogType(), c.type);
    EXPECT_EQ(host::IsWindowVisible(window) != 0, c.visible);
    EXPECT_EQ(bands.status->IsShown(), c.statusShown);
    EXPECT_EQ(bands.status->IsEnabled(), c.statusShown);
    EXPECT_EQ(bands.consumables->IsShown(), c.consumablesShown);
    EXPECT_EQ(bands.status->detailButton, c.detailButton);

    // Bands are positioned from the window's outer corner, so the first one starts one frame width
    // in and below the frame and caption.
    const int frameX = host::GetSystemMetrics(host::SM_CXDLGFRAME);
    const int top = host::GetSystemMetrics(host::SM_CYDLGFRAME) + host::GetSystemMetrics(host::SM_CYCAPTION);
    host::RECT after{};
    host::GetWindowRect(window, &after);
    EXPECT_EQ(after.bottom - after.top, top + c.bandsHeight);
    EXPECT_EQ(after.right - after.left, before.right - before.left) << "the width stays";
    EXPECT_EQ(after.left, before.left);
    if (c.statusShown) {
        EXPECT_EQ(bands.status->m_ptPosition.x, frameX);
        EXPECT_EQ(bands.status->m_ptPosition.y, top);
    }
    if (c.consumablesShown) {
        // The consumables band starts where the 150 high status band ends.
        EXPECT_EQ(bands.consumables->m_ptPosition.y, top + 150);
    }
}

INSTANTIATE_TEST_SUITE_P(Types, DialogViewForms,
                         ::testing::Values(FormCase{1, false, 0, 0, 0, 0}, FormCase{2, true, 1, 0, 1, 150},
                                           FormCase{3, true, 1, 1, 0, 240}));

class DialogView : public WindowFixture {};

TEST_F(DialogView, TheSameTypeChangesNothingAndAnswersThePreviousType) {
    Open(COrbDialog::kStartHidden);
    CDialogView& views = *dialog->m_pViews;
    // The answer is the type before the change; 1 here shows that a hidden start is type 1.
    EXPECT_EQ(views.ChangeDialogType(2), 1);
    // 7 is a marker that no form sets. Applying type 2 again would overwrite it with 1.
    bands.status->detailButton = 7;
    EXPECT_EQ(views.ChangeDialogType(2), 2);
    EXPECT_EQ(bands.status->detailButton, 7) << "nothing was done again";
    EXPECT_EQ(views.ChangeDialogType(3), 2);
}

TEST_F(DialogView, SizeForATypeComesFromItsBands) {
    Open(COrbDialog::kStartHidden);
    // -1 marks both outputs, so the check after the failed call can tell that the width was left
    // untouched.
    CDialogView& views = *dialog->m_pViews;
    int width = -1;
    int height = -1;
    EXPECT_FALSE(views.GetSizeForType(1, &width, &height)) << "the hidden form has no bands";
    EXPECT_EQ(width, -1);
    ASSERT_TRUE(views.GetSizeForType(3, &width, &height));
    const int frameX = host::GetSystemMetrics(host::SM_CXDLGFRAME);
    const int top = host::GetSystemMetrics(host::SM_CYDLGFRAME) + host::GetSystemMetrics(host::SM_CYCAPTION);
    EXPECT_EQ(width, 300 + 2 * frameX) << "the widest band";
    EXPECT_EQ(height, 240 + top);
    views.ChangeDialogType(2);
    // Type 2 has just been applied, so 0 resolves to the status band alone: 150 high instead of
    // the 240 of type 3.
    ASSERT_TRUE(views.GetSizeForType(0, &width, &height)) << "0: the current type";
    EXPECT_EQ(height, 150 + top);
}

TEST_F(DialogView, CreationStopsAtTheFirstBandThatFails) {
    // A second container is built beside the dialog's own, so its status band can be made to fail
    // before Create runs. Open only supplies the parent window and the resources.
    windowtest::Bands local{};
    auto views = windowtest::MakeFakeViews(&local);
    local.status->createResult = 0;
    Open(COrbDialog::kStartHidden);
    EXPECT_EQ(views->Create(window, profile.m_hResource, ViewContext{"", ""}), 0);
    EXPECT_EQ(local.consumables->m_hDialog, nullptr) << "the consumables band was not created";
}

TEST_F(DialogView, EveryBandTakesEachStatus) {
    Open(COrbDialog::kStartExpanded);
    Feed({.status = 1000});
    Feed({.status = 4008});
    // The leading 10 is not from either Feed; the bands received it while the window opened. Both
    // lists must match in content and order.
    EXPECT_EQ(bands.status->statuses, (std::vector<host::DWORD>{10, 1000, 4008}));
    EXPECT_EQ(bands.consumables->statuses, (std::vector<host::DWORD>{10, 1000, 4008}));
}

} // namespace
