// The status band on the product's status window template: the name line, the close button and the
// printer control buttons each status asks for, their commands, and their enabled states across
// presses, shows and status changes.
#include "StatusWindowDialog.h"

#include "monitor/toolkit/CStatusView.h"

#include "host/dialog/Controls.h"
#include "host/window/MessageBox.h"

namespace {

using namespace host;
using viewtest::StatusWindowDialog;

constexpr int kButton1 = IDC_PRNCONTROL_BTN_1;
constexpr int kButton2 = IDC_PRNCONTROL_BTN_2;
constexpr int kButton3 = IDC_PRNCONTROL_BTN_3;

class StatusView : public StatusWindowDialog {
protected:
    void SetUp() override {
        // The base comes first because it loads the library and creates the dialog that the view
        // is attached to. The view is then shown and enabled, so a test starts with a live band
        // and no status.
        StatusWindowDialog::SetUp();
        ASSERT_EQ(view.Create(dialog, module, Context()), 1);
        view.Show(1);
        view.Enable(1);
    }
    void TearDown() override {
        // The view lets go while the dialog and its controls still exist; the base destroys them
        // next.
        view.Release();
        StatusWindowDialog::TearDown();
    }
    // A status of `number`; `locality` and `activity` set on its record when given (-1 keeps them).
    std::unique_ptr<CStatusObject> Status(WORD number, int locality = -1, int activity = -1,
                                          const char* owner = statustest::kTestComputer) {
        auto status = Make({.status = number, .owner = owner});
        // Zero is a value that can be set, only negatives mean "keep". A null status is passed on
        // untouched, so that Feed reports the failure.
        if (status && locality >= 0)
            status->record.locality = static_cast<BYTE>(locality);
        if (status && activity >= 0)
            status->record.activity = activity;
        return status;
    }
    // Takes ownership, so the status object is destroyed once the call is over. Later Show, Enable
    // and button calls in a test therefore run without it, and the view has to manage with what it
    // took from it. The assertion ends only this helper, not the calling test.
    void Feed(std::unique_ptr<CStatusObject> status) {
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(view.SetViewStatus(status.get()), 1);
        Pump();
    }
    // The low four bits of a button's style hold its type, so the other style bits must be masked
    // off before comparing.
    bool IsDefaultStyle(int id) const { return (Style(id) & 0xF) == BS_DEFPUSHBUTTON; }

    CStatusView view;
};

// All cases run on one view in turn, so each also checks that the leftovers of the case before are
// cleared: "Print Anyway" must give way to "Continue", and both must vanish for a job that is
// printing. A cancel offered by the status has command 3, the view's own cancel has 4, and an
// absent button has 0.
TEST_F(StatusView, ShowsTheButtonsEachStatusAsksFor) {
    struct Case {
        const char* what;
        WORD status;
        int locality;
        int activity;
        bool close;                     // IDOK shown and enabled, and the window's Close item on
        std::vector<std::string> shown; // captions of 217, 218, 219 while shown ("" hidden)
        int defaultId;                  // the button drawn as default
        int commands[3];                // GetButtonCommand of 217, 218, 219
    } cases[] = {
        {"a paper size mismatch: cancel and print anyway",
         3000,
         1,
         -1,
         false,
         {"Cancel Printing", "Print Anyway", ""},
         kButton2,
         {3, 1, 0}},
        {"paper out: cancel and continue",
         3001,
         1,
         -1,
         false,
         {"Cancel Printing", "Continue", ""},
         kButton2,
         {3, 2, 0}},
        {"printing this computer's job: close and a cancel of the view's own",
         1002,
         1,
         2,
         true,
         {"Cancel Printing", "", ""},
         IDOK,
         {4, 0, 0}},
        {"printing another computer's job: close only", 1002, 2, 2, true, {"", "", ""}, IDOK, {0, 0, 0}},
        {"another computer's paper mismatch: close only", 3000, 2, -1, true, {"", "", ""}, IDOK, {0, 0, 0}},
        {"a job error offers its own cancel",
         4,
         1,
         2,
         false,
         {"Cancel Printing", "", ""},
         kButton1,
         {3, 0, 0}},
        {"in use by another computer never gets a cancel", 2, 1, 2, true, {"", "", ""}, IDOK, {0, 0, 0}},
        {"ready", 1000, 1, 1, true, {"", "", ""}, IDOK, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Feed(Status(c.status, c.locality, c.activity));
        EXPECT_EQ(Visible(IDOK), c.close);
        EXPECT_EQ(Enabled(IDOK), c.close);
        // The fixture's dialog procedure records the wParam of the view's request. It starts at
        // -1, so the first case fails if no request is sent at all.
        EXPECT_EQ(closeItemEnabled, c.close ? 1 : 0);
        const int ids[] = {kButton1, kButton2, kButton3};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(testing::Message() << "control " << ids[i]);
            const bool present = !c.shown[i].empty();
            EXPECT_EQ(Visible(ids[i]), present);
            EXPECT_EQ(Enabled(ids[i]), present);
            // A hidden button must have lost its caption as well, since the expected text is then
            // empty.
            EXPECT_EQ(Text(ids[i]), c.shown[i]);
            EXPECT_EQ(IsDefaultStyle(ids[i]), ids[i] == c.defaultId);
            EXPECT_EQ(view.GetButtonCommand(ids[i]), c.commands[i]);
        }
        EXPECT_EQ(IsDefaultStyle(IDOK), c.defaultId == IDOK);
        EXPECT_EQ(view.GetButtonCommand(IDOK), 0);
        // Focus has to follow the button drawn as default, so that Enter and the visible emphasis
        // agree.
        view.SetDefaultFocus();
        EXPECT_EQ(GetFocus(), Item(c.defaultId));
    }
}

// The picture is written for a person to look at. The test fails if it cannot be made, but
// compares it with nothing.
TEST_F(StatusView, SnapshotOfAStatusWithTwoPrinterButtons) {
    Feed(Status(3001, 1));
    Snapshot("status_view_paper_out");
    EXPECT_TRUE(Visible(kButton2));
}

TEST_F(StatusView, AnUnchangedButtonSetIsNotAppliedAgain) {
    Feed(Status(3001, 1));
    // Counting Close item requests stands in for counting applications of a button set. Exactly
    // one after the first status also shows that creating, showing and enabling the view sent
    // none.
    ASSERT_EQ(closeItemRequests, 1);
    Feed(Status(3002, 1));
    EXPECT_EQ(closeItemRequests, 1) << "3001 and 3002 ask for the same buttons";
    Feed(Status(1000, 1, 1));
    EXPECT_EQ(closeItemRequests, 2);
}

TEST_F(StatusView, PressedButtonsStayGreyUntilTheStatusChangesOrTheyAreRestored) {
    Feed(Status(3001, 1));
    // An id of 0 addresses all three printer buttons; a control id, as used below, addresses just
    // that one.
    view.EnableCommandButtons(0, 0);
    for (int id : {kButton1, kButton2, kButton3})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_EQ(view.m_nEnabledButtons & 0xE0000, 0);
    // Greying clears bits of the enabled set only. The shown set stays 0xC0000, that is 0x80000 +
    // 0x40000 for the two buttons of status 3001; the third bit of the 0xE0000 mask, 0x20000, is
    // the absent button's.
    EXPECT_EQ(view.m_nShownButtons, 0xC0000);

    // The same status again keeps them grey; the same buttons under another status bring them back.
    Feed(Status(3001, 1));
    EXPECT_FALSE(Enabled(kButton1));
    Feed(Status(3002, 1));
    EXPECT_TRUE(Enabled(kButton1));
    EXPECT_TRUE(Enabled(kButton2));

    view.EnableCommandButtons(kButton2, 0);
    EXPECT_FALSE(Enabled(kButton2));
    EXPECT_TRUE(Enabled(kButton1));
    view.RestoreCommandButtons(kButton2);
    EXPECT_TRUE(Enabled(kButton2));

    view.EnableCommandButtons(0, 0);
    // Restoring all is limited to the buttons the status shows, so the third one stays disabled
    // although it is addressed too.
    view.RestoreCommandButtons(0);
    EXPECT_TRUE(Enabled(kButton1));
    EXPECT_TRUE(Enabled(kButton2));
    EXPECT_FALSE(Enabled(kButton3)) << "absent buttons are never enabled";
}

TEST_F(StatusView, ShowAndEnableFollowTheButtonSet) {
    Feed(Status(3001, 1));
    view.Show(0);
    for (int id : {IDOK, kButton1, kButton2, kButton3, IDC_OWNER_HOST})
        EXPECT_FALSE(Visible(id)) << id;
    // Updates while hidden show nothing.
    Feed(Status(3000, 1));
    EXPECT_FALSE(Visible(kButton1));
    // Showing the view again brings up the set of status 3000, which arrived while it was hidden,
    // and not every control of the band.
    view.Show(1);
    EXPECT_TRUE(Visible(kButton1));
    EXPECT_TRUE(Visible(kButton2));
    EXPECT_FALSE(Visible(kButton3));
    EXPECT_FALSE(Visible(IDOK));
    EXPECT_TRUE(Visible(IDC_OWNER_HOST));

    view.Enable(0);
    for (int id : {IDOK, kButton1, kButton2, IDC_OWNER_HOST})
        EXPECT_FALSE(Enabled(id)) << id;
    // Enabling works like showing: it goes back to the button set of the current status instead of
    // switching every control on.
    view.Enable(1);
    EXPECT_TRUE(Enabled(kButton1));
    EXPECT_TRUE(Enabled(kButton2));
    EXPECT_FALSE(Enabled(IDOK)) << "this status has no close button";

    // The opposite set, with only the close button, goes through the same hide and show.
    Feed(Status(1000, 1, 1));
    view.Show(0);
    view.Show(1);
    EXPECT_TRUE(Visible(IDOK));
    EXPECT_TRUE(Enabled(IDOK));
    EXPECT_FALSE(Visible(kButton1));
}

TEST_F(StatusView, NameLineCarriesTheOwnerOfTheWork) {
    // The template's own text serves as the prefix. The view must keep it, because each later
    // status is put behind it and not behind the previous owner.
    EXPECT_EQ(Text(IDC_OWNER_HOST), "Job from: ");
    Feed(Status(1002, 1, 2));
    EXPECT_EQ(Text(IDC_OWNER_HOST), "Job from: ORBHOST");
    // Trailing blanks of the owner name are dropped, and a name made only of blanks counts as no
    // name.
    Feed(Status(1002, 1, 2, "PRINTROOM   "));
    EXPECT_EQ(Text(IDC_OWNER_HOST), "Job from: PRINTROOM");
    Feed(Status(1002, 1, 2, "      "));
    EXPECT_EQ(Text(IDC_OWNER_HOST), "Job from: ");

    const std::string longName(64, 'W');
    Feed(Status(1002, 1, 2, longName.c_str()));
    std::string shortened = Text(IDC_OWNER_HOST);
    // The prefix has 10 characters and the dots 3, so more than 13 means that some of the name
    // survived. The check also has to come before the substr calls, which need that length.
    ASSERT_GT(shortened.size(), 13u);
    EXPECT_EQ(shortened.substr(0, 10), "Job from: ");
    EXPECT_EQ(shortened.substr(shortened.size() - 3), "...");
    EXPECT_LT(shortened.size(), 10 + longName.size());

    // This status is made without a status block and so brings no owner. The long name before it
    // must be gone.
    auto unreachable = MakeInternal(20);
    Feed(std::move(unreachable));
    EXPECT_EQ(Text(IDC_OWNER_HOST), "Job from: ");
}

TEST_F(StatusView, MovesItsButtonsAndNameLineWithTheMessagePart) {
    Feed(Status(3001, 1));
    const int ids[] = {kButton1, kButton2,         kButton3,         IDC_OWNER_HOST,
                       IDOK,     IDC_STATUS_TITLE, IDC_BAND_BOUNDARY};
    std::vector<POINT> before;
    for (int id : ids)
        before.push_back(ClientPosition(id));
    const POINT gauge = ClientPosition(IDC_TRAY1_GAUGE);
    const POINT start = view.m_ptPosition;
    // MoveTo takes a position, not a distance, so the shift of 3 and 25 is added to the present
    // one. Each control must move by exactly that much.
    view.MoveTo(start.x + 3, start.y + 25);
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        EXPECT_EQ(ClientPosition(ids[i]).x, before[i].x + 3) << ids[i];
        EXPECT_EQ(ClientPosition(ids[i]).y, before[i].y + 25) << ids[i];
    }
    EXPECT_EQ(ClientPosition(IDC_TRAY1_GAUGE).y, gauge.y) << "the consumables band stays";
}

} // namespace
