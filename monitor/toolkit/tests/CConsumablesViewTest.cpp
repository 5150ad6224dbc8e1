// The consumables band on the product's status window template: trays and toner from status records,
// paper size names, the consumables icon, the profile's tray settings, held records and the band.
#include "StatusWindowDialog.h"

#include "monitor/toolkit/CConsumablesView.h"

#include "host/gdi/Gdi.h"

namespace {

using namespace host;
using viewtest::StatusWindowDialog;

// Each test feeds made-up status records to one live view and then checks two things: the fields
// the view keeps, and the state of the dialog's controls that it drives.
class ConsumablesView : public StatusWindowDialog {
protected:
    // The base goes first, since Create hands the dialog, the module and the context on to the
    // view.
    void SetUp() override {
        StatusWindowDialog::SetUp();
        Create();
    }
    // A view is made, shown and enabled before a test begins. If the ASSERT fails, it leaves only
    // this helper, but googletest then skips the test body because the fatal failure happened
    // during SetUp.
    void Create() {
        ASSERT_EQ(view.Create(dialog, module, Context()), 1);
        view.Show(1);
        view.Enable(1);
    }
    // Fields left out of the braces keep the defaults of BlockFields, so a test names just what
    // matters to it. A failed ASSERT here ends Feed, not the calling test. Feed gives up its hold
    // on the record when it returns, after Pump.
    void Feed(const statustest::BlockFields& fields) {
        auto status = Make(fields);
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(view.SetViewStatus(status.get()), 1);
        Pump();
    }
    // The result is compared as a whole vector, so the order of the icons counts as well as their
    // numbers.
    std::vector<DWORD> SupplyIcons() const { return IconsOf(view.m_SupplyIcon); }

    CConsumablesView view;
};

TEST_F(ConsumablesView, TraysShowTheirPaperSizeAndLevel) {
    struct Case {
        BYTE size;
        signed char level;
        bool present;
        const char* name; // when present
        int value;
    } cases[] = {
        {0x0E, 50, true, "A4", 50},           {0x0D, 120, true, "A3", 100}, // above 100 the bar is full
        {0x1E, 0, true, "Letter", 0},         {0x00, 10, true, "Not Set", 10},
        {0xFF, 10, true, "Not Detected", 10}, {0x77, 10, true, "Other Size", 10}, // a code without a name
        {0x83, 10, true, "Other Size", 10}, // its flag bit taken off: 0x03 has no name either
        {0x8D, 30, true, "A3", 30},         // 0x0D with the flag bit
        {0x0E, -1, false, nullptr, 0},      // not installed
        {0x0E, -128, false, nullptr, 0},    // 0x80
    };
    // One view takes all the rows in turn, so a row also checks that nothing of the previous one
    // sticks: the two absent rows come last and must hide a gauge that the earlier rows had shown.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << int(c.size) << " level " << int(c.level));
        // Only the first tray varies. The second stays at size 0x0F and level 70, so a mix-up of
        // the two trays' bytes would show in the checks at the end of the loop.
        Feed({.traySize = {c.size, 0x0F, 0, 0}, .trayLevel = {c.level, 70, -1, -1}});
        EXPECT_EQ(view.m_bTray1, c.present);
        EXPECT_EQ(Visible(IDC_TRAY1_GAUGE), c.present);
        EXPECT_EQ(Enabled(IDC_TRAY1_LABEL), c.present);
        EXPECT_EQ(Enabled(IDC_TRAY1_SIZE), c.present);
        // An absent tray has a null name in its row, which must not reach the text comparison.
        if (c.present) {
            EXPECT_TRUE(Enabled(IDC_TRAY1_GAUGE));
            EXPECT_EQ(Text(IDC_TRAY1_SIZE), c.name);
            EXPECT_EQ(view.m_Tray1Gauge.m_nValue, c.value);
            EXPECT_EQ(view.m_Tray1Gauge.m_crBar, RGB(0, 255, 0));
        }
        // The second tray is read from its own bytes.
        EXPECT_TRUE(Visible(IDC_TRAY2_GAUGE));
        EXPECT_EQ(Text(IDC_TRAY2_SIZE), "A5");
        EXPECT_EQ(view.m_Tray2Gauge.m_nValue, 70);
    }
}

TEST_F(ConsumablesView, GaugesPaintTheirLevels) {
    Feed({.trayLevel = {50, -1, -1, -1}, .tonerLevel = 25});
    Snapshot("consumables_view");
    HWND tray = Item(IDC_TRAY1_GAUGE);
    RECT client{};
    GetClientRect(tray, &client);
    // The samples lie one pixel in from either end at mid-height. With the tray at 50 the left one
    // falls on the bar and the right one on the background; the toner gauge at 25 is probed the
    // same way in its own colours.
    EXPECT_EQ(PixelOf(tray, 1, client.bottom / 2), RGB(0, 255, 0));
    EXPECT_EQ(PixelOf(tray, client.right - 2, client.bottom / 2), RGB(255, 255, 255));
    HWND toner = Item(IDC_TONER_GAUGE);
    GetClientRect(toner, &client);
    EXPECT_EQ(PixelOf(toner, 1, client.bottom / 2), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(toner, client.right - 2, client.bottom / 2), RGB(128, 128, 128));
    EXPECT_FALSE(Visible(IDC_TRAY2_GAUGE));
}

TEST_F(ConsumablesView, TonerLevelAndTheConsumablesIcon) {
    Feed({.tonerLevel = 80});
    EXPECT_EQ(view.m_TonerGauge.m_nValue, 80);
    EXPECT_TRUE(Visible(IDC_TONER_GAUGE));
    EXPECT_TRUE(Enabled(IDC_TONER_EMPTY_LABEL));
    EXPECT_EQ(SupplyIcons(), (std::vector<DWORD>{730}));

    // 200 is taken as a level and cut to 100, whereas 0xFF further down means that there is no
    // toner to show.
    Feed({.tonerLevel = 200});
    EXPECT_EQ(view.m_TonerGauge.m_nValue, 100);

    // Toner empty blinks the icon; a second update of the same kind keeps its phase.
    Feed({.status = 4049, .tonerLevel = 0});
    EXPECT_EQ(SupplyIcons(), (std::vector<DWORD>{730, 765}));
    // Sending the timer message directly steps the animation from the first icon to the second
    // without waiting. The ASSERT matters: with the index still at 0, a restarted animation could
    // not be told from a kept phase.
    SendMessageA(Item(IDC_SUPPLY_ICON), WM_TIMER, CIconAnimator::kTimerId, 0);
    ASSERT_EQ(view.m_SupplyIcon.m_nIndex, 1);
    // The status code and the level both differ from the previous record, yet the icon must go on
    // blinking from index 1.
    Feed({.status = 2571, .warningBits = 0x20, .tonerLevel = 5});
    EXPECT_EQ(view.m_SupplyIcon.m_nIndex, 1);

    Feed({.tonerLevel = 0xFF});
    EXPECT_FALSE(view.m_bToner);
    EXPECT_FALSE(Visible(IDC_TONER_GAUGE));
    EXPECT_FALSE(Enabled(IDC_TONER_EMPTY_LABEL));
    EXPECT_FALSE(Enabled(IDC_TONER_FULL_LABEL));
    // Without toner the gauge goes and its two end labels turn grey, but the toner label itself
    // stays enabled.
    EXPECT_TRUE(Enabled(IDC_TONER_LABEL));
    EXPECT_EQ(SupplyIcons(), (std::vector<DWORD>{730}));
}

TEST_F(ConsumablesView, StatusWithoutRecordGreysTheBand) {
    Feed({.tonerLevel = 40});
    // This status carries no record, so it cannot go through Feed. The labels and the icon stay
    // and turn grey, while the sizes and gauges, which would have nothing to show, are hidden.
    auto status = MakeInternal(20);
    ASSERT_NE(status, nullptr);
    view.SetViewStatus(status.get());
    for (int id : {IDC_PAPER_SIZE_LABEL, IDC_PAPER_LEVEL_LABEL, IDC_TRAY1_LABEL, IDC_TRAY2_LABEL,
                   IDC_TONER_LABEL, IDC_TONER_EMPTY_LABEL, IDC_SUPPLY_ICON, IDC_TONER_FULL_LABEL})
        EXPECT_FALSE(Enabled(id)) << id;
    for (int id : {IDC_TRAY1_SIZE, IDC_TRAY2_SIZE, IDC_TRAY1_GAUGE, IDC_TRAY2_GAUGE, IDC_TONER_GAUGE})
        EXPECT_FALSE(Visible(id)) << id;
    EXPECT_EQ(SupplyIcons(), (std::vector<DWORD>{730}));
    // The next record brings everything back.
    Feed({.tonerLevel = 40});
    EXPECT_TRUE(Enabled(IDC_PAPER_SIZE_LABEL));
    EXPECT_TRUE(Visible(IDC_TRAY1_GAUGE));
    EXPECT_TRUE(Visible(IDC_TONER_GAUGE));
}

TEST_F(ConsumablesView, ProfileSettingsOfTheModel) {
    EXPECT_EQ(view.m_nMaxCaset, 3);
    EXPECT_EQ(view.m_nPaperNearEnd, 0);
    // The profile is written before the new view is created, and each setting is tried on a fresh
    // view. The new views share the dialog's controls with the fixture's own view.
    WriteProfile("MaxCaset=0\nPaperNearEnd=30\n");
    CConsumablesView second;
    ASSERT_EQ(second.Create(dialog, module, Context()), 1);
    second.Show(1);
    second.Enable(1);
    EXPECT_EQ(second.m_nMaxCaset, 0);
    EXPECT_EQ(second.m_nPaperNearEnd, 30);
    auto status = Make({.trayLevel = {20, 60, -1, -1}});
    second.SetViewStatus(status.get());
    EXPECT_FALSE(second.m_bTray1) << "a model without cassettes shows no trays";
    EXPECT_FALSE(second.m_bTray2);
    EXPECT_FALSE(Visible(IDC_TRAY1_GAUGE));

    WriteProfile("PaperNearEnd=30\n");
    CConsumablesView third;
    ASSERT_EQ(third.Create(dialog, module, Context()), 1);
    // This view is never shown or enabled, so only its fields are checked. Level 20 lies below the
    // near-end limit of 30, and the bar must still be green.
    third.SetViewStatus(status.get());
    EXPECT_TRUE(third.m_bTray1);
    EXPECT_EQ(third.m_Tray1Gauge.m_crBar, RGB(0, 255, 0)) << "near the end the bar stays green";
}

TEST_F(ConsumablesView, HeldRecordKeepsTheLevelsShown) {
    Feed({.traySize = {0x0E, 0x0F, 0, 0}, .trayLevel = {50, 60, -1, -1}, .tonerLevel = 80});
    // Everything in the held record differs from the first: taken as it comes, it would show A3 at
    // level 5 and hide the second tray and the toner gauge.
    Feed({.hold = 1, .traySize = {0x0D, 0x0D, 0, 0}, .trayLevel = {5, -1, -1, -1}, .tonerLevel = 0xFF});
    EXPECT_EQ(view.m_Tray1Gauge.m_nValue, 50);
    EXPECT_EQ(Text(IDC_TRAY1_SIZE), "A4");
    EXPECT_TRUE(Visible(IDC_TRAY2_GAUGE));
    EXPECT_TRUE(Visible(IDC_TONER_GAUGE));
    // The band's base takes a held record as it comes.
    auto held = Make({.hold = 1, .trayLevel = {5, -1, -1, -1}});
    // The qualified call skips the override and runs the base's version, which shows that holding
    // is decided in CConsumablesView and not below it.
    view.CConsumablesViewBase::SetViewStatus(held.get());
    EXPECT_EQ(view.m_Tray1Gauge.m_nValue, 5);
    EXPECT_FALSE(view.m_bTray2);
}

TEST_F(ConsumablesView, ShowAndEnableTouchOnlyWhatIsPresent) {
    Feed({.trayLevel = {50, -1, -1, -1}, .tonerLevel = 0xFF});
    // These are shown and hidden with the band whatever is installed; the sizes and gauges depend
    // on the last record.
    const int always[] = {IDC_PAPER_SIZE_LABEL,  IDC_PAPER_LEVEL_LABEL, IDC_TRAY1_LABEL,
                          IDC_TRAY2_LABEL,       IDC_TONER_LABEL,       IDC_SUPPLY_ICON,
                          IDC_TONER_EMPTY_LABEL, IDC_TONER_FULL_LABEL};
    EXPECT_EQ(view.Show(0), 1);
    for (int id : always)
        EXPECT_FALSE(Visible(id)) << id;
    for (int id : {IDC_TRAY1_SIZE, IDC_TRAY1_GAUGE, IDC_TRAY2_SIZE, IDC_TRAY2_GAUGE, IDC_TONER_GAUGE})
        EXPECT_FALSE(Visible(id)) << id;
    view.Show(1);
    for (int id : always)
        EXPECT_TRUE(Visible(id)) << id;
    EXPECT_TRUE(Visible(IDC_TRAY1_GAUGE));
    EXPECT_FALSE(Visible(IDC_TRAY2_GAUGE));
    EXPECT_FALSE(Visible(IDC_TONER_GAUGE));

    EXPECT_EQ(view.Enable(0), 1);
    for (int id : {IDC_PAPER_SIZE_LABEL, IDC_TRAY1_LABEL, IDC_TRAY1_GAUGE, IDC_SUPPLY_ICON})
        EXPECT_FALSE(Enabled(id)) << id;
    view.Enable(1);
    EXPECT_TRUE(Enabled(IDC_TRAY1_GAUGE));
    // Enabling the band does not enable the parts of an absent tray: the second tray's level was
    // -1 in the last record.
    EXPECT_FALSE(Enabled(IDC_TRAY2_LABEL));
    EXPECT_FALSE(Enabled(IDC_TONER_GAUGE));

    // A hidden band stays current and shows what arrived meanwhile.
    view.Show(0);
    // The record is taken while the band is hidden: no gauge may appear yet, but the next Show
    // must bring up the second tray and the toner that arrived in between.
    Feed({.trayLevel = {50, 40, -1, -1}, .tonerLevel = 60});
    EXPECT_FALSE(Visible(IDC_TRAY2_GAUGE));
    view.Show(1);
    EXPECT_TRUE(Visible(IDC_TRAY2_GAUGE));
    EXPECT_TRUE(Visible(IDC_TONER_GAUGE));
}

TEST_F(ConsumablesView, TonerGaugeRedrawsInItsOwnColours) {
    // These colours are neither of the gauge's own, so it shows whether DrawItem set them again.
    // Drawing the tray gauge must leave them alone; drawing the toner gauge must put its own back.
    view.m_TonerGauge.SetBarColour(RGB(1, 2, 3), 0);
    view.m_TonerGauge.SetBackColour(RGB(4, 5, 6), 0);
    view.DrawItem(IDC_TRAY1_GAUGE, nullptr);
    EXPECT_EQ(view.m_TonerGauge.m_crBar, RGB(1, 2, 3));
    view.DrawItem(IDC_TONER_GAUGE, nullptr);
    EXPECT_EQ(view.m_TonerGauge.m_crBar, RGB(0, 0, 0));
    EXPECT_EQ(view.m_TonerGauge.m_crBack, RGB(128, 128, 128));
    EXPECT_EQ(view.m_TonerGauge.m_nDirection, CGaugeControl::kLeftToRight);
}

TEST_F(ConsumablesView, BandReachesFromTheBoundaryToTheFootAndMovesAsAUnit) {
    RECT window{};
    RECT boundary{};
    GetWindowRect(dialog, &window);
    GetWindowRect(Item(IDC_BAND_BOUNDARY), &boundary);
    int width = 0;
    int height = 0;
    view.GetSize(&width, &height);
    // With a window 400 wide and a frame of 3, the band is 394 wide. With the boundary at 300, the
    // window's bottom at 500 and its top at 100, the height is 197 and the position's y is 200.
    EXPECT_EQ(width, (window.right - window.left) - 2 * GetSystemMetrics(SM_CXDLGFRAME));
    EXPECT_EQ(height, window.bottom - boundary.top - GetSystemMetrics(SM_CYDLGFRAME));
    EXPECT_EQ(view.m_ptPosition.y, boundary.top - window.top);

    const int ids[] = {IDC_PAPER_SIZE_LABEL, IDC_PAPER_LEVEL_LABEL, IDC_TRAY1_LABEL, IDC_TRAY1_SIZE,
                       IDC_TRAY1_GAUGE,      IDC_TRAY2_LABEL,       IDC_TRAY2_SIZE,  IDC_TRAY2_GAUGE,
                       IDC_TONER_LABEL,      IDC_TONER_EMPTY_LABEL, IDC_TONER_GAUGE, IDC_SUPPLY_ICON,
                       IDC_TONER_FULL_LABEL};
    // Positions are kept in the order of ids, so that the loop after the move can pair them by
    // index.
    std::vector<POINT> before;
    for (int id : ids)
        before.push_back(ClientPosition(id));
    const POINT boundaryBefore = ClientPosition(IDC_BAND_BOUNDARY);
    // Stacked right under the caption, as the compact window would put it when it were alone.
    const POINT start = view.m_ptPosition;
    view.MoveTo(start.x, start.y - 50);
    for (std::size_t i = 0; i < std::size(ids); ++i) {
        EXPECT_EQ(ClientPosition(ids[i]).y, before[i].y - 50) << ids[i];
        EXPECT_EQ(ClientPosition(ids[i]).x, before[i].x) << ids[i];
    }
    EXPECT_EQ(ClientPosition(IDC_BAND_BOUNDARY).y, boundaryBefore.y)
        << "the boundary belongs to the upper band";
}

} // namespace
