// The message part of the status band on the product's status window template: texts, pictures and
// icons per status, the trouble-shooting and detail buttons, the title font and shortening, the band.
#include "StatusWindowDialog.h"

#include "monitor/toolkit/CMessageView.h"

#include "host/base/CodePage.h"
#include "host/dialog/RichEdit.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Text.h"
#include "host/window/MessageBox.h"

namespace {

using namespace host;
using viewtest::StatusWindowDialog;

class MessageView : public StatusWindowDialog {
protected:
    // The view is created on the open dialog, then shown and enabled, because its trouble-shooting
    // button depends on both states as well as on the status.
    void SetUp() override {
        StatusWindowDialog::SetUp();
        ASSERT_EQ(view.Create(dialog, module, Context()), 1);
        view.Show(1);
        view.Enable(1);
    }
    // The view lets go of the dialog's controls before the base fixture takes the dialog down.
    void TearDown() override {
        view.Release();
        StatusWindowDialog::TearDown();
    }
    // A failed ASSERT in here leaves only this helper, not the calling test, which then goes on
    // with the view's earlier status. Pump runs after the status is set, so that queued messages
    // are handled before the caller looks.
    void Feed(const statustest::BlockFields& fields) {
        auto status = Make(fields);
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(view.SetViewStatus(status.get()), 1);
        Pump();
    }
    std::vector<DWORD> StatusIcons() const { return IconsOf(view.m_StatusIcon); }

    CMessageView view;
};

TEST_F(MessageView, ShowsTheTextsPicturesAndIconsOfEachStatus) {
    // Overlay and trouble-shooting help are independent: 4002 has an overlay without the button,
    // 4049 the button without an overlay. The closing 1000 repeats the first row, to show that a
    // ready status clears what the trouble statuses left behind.
    struct Case {
        WORD status;
        const char* title;
        // Only the start of the message is given; the check accepts whatever follows it.
        const char* messageStart;
        int picture;
        std::vector<DWORD> icons;
        // Zero means that the status has no overlay.
        UINT firstOverlay;
        bool troubleShooting;
    } cases[] = {
        {1000, "Ready", "The printer is ready to print.", 6001, {5000}, 0, false},
        {4008, "Paper Jam: Paper Tray", "Paper is jammed at the paper tray.", 6000, {5006, 765}, 5015, true},
        {4009, "Paper Jam: Inside the Printer", "Paper is jammed inside", 6000, {5006, 765}, 5028, true},
        {4002, "Output Tray Full", "The output tray is full.", 6000, {5001, 765}, 5034, false},
        {4049, "Toner Empty", "The toner is used up.", 6000, {5003, 765}, 0, true},
        {2004, "Memory Low", "The printer's memory ran low", 6002, {5008, 765}, 0, false},
        {1000, "Ready", "The printer is ready to print.", 6001, {5000}, 0, false},
    };
    // One view takes all rows in order, so each row also tests the change from the row before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "status " << c.status);
        Feed({.status = c.status});
        EXPECT_EQ(Text(IDC_STATUS_TITLE), c.title);
        // rfind with position 0 can match only at the start, so a result of 0 means that the text
        // begins with messageStart.
        EXPECT_EQ(Text(IDC_STATUS_MESSAGE).rfind(c.messageStart, 0), 0u) << Text(IDC_STATUS_MESSAGE);
        EXPECT_EQ(view.m_Picture.m_nPictureId, c.picture);
        EXPECT_EQ(view.m_Picture.m_nDrawWidth, 75);
        EXPECT_EQ(view.m_Picture.m_nDrawHeight, 60);
        EXPECT_EQ(StatusIcons(), c.icons);
        EXPECT_EQ(view.m_Picture.m_OverlayIds[0], c.firstOverlay);
        EXPECT_EQ(Visible(IDC_TROUBLE_SHOOT_BTN), c.troubleShooting);
        EXPECT_EQ(Enabled(IDC_TROUBLE_SHOOT_BTN), c.troubleShooting);
        EXPECT_EQ(Visible(IDC_TROUBLE_SHOOT_LABEL), c.troubleShooting);
    }
}

TEST_F(MessageView, PaintsThePrinterPictureWithItsBlinkingOverlay) {
    Feed({.status = 4008});
    Snapshot("message_view_jam");
    HWND picture = Item(IDC_STATUS_PICTURE);
    RECT client{};
    GetClientRect(picture, &client);
    EXPECT_EQ(client.right, 75);
    EXPECT_EQ(client.bottom, 60);
    // The overlay frames the paper tray in red; the other blink phase shows the printer beneath.
    const COLORREF overlayRed = RGB(220, 30, 30);
    // The point (10, 50) lies on the overlay's frame, so its colour tells which blink phase is on.
    EXPECT_EQ(PixelOf(picture, 10, 50), overlayRed);
    // The timer message is sent directly and flips the phase at once, without waiting for the
    // interval.
    SendMessageA(picture, WM_TIMER, CPictureControl::kTimerId, 0);
    Repaint();
    EXPECT_NE(PixelOf(picture, 10, 50), overlayRed);
    // The face colour of the dialog around the printer.
    EXPECT_EQ(PixelOf(picture, 1, 1), RGB(212, 208, 200));
}

TEST_F(MessageView, RepeatedStatusesKeepTheIconCyclingAndANewIconRestartsIt) {
    Feed({.status = 4008});
    HWND icon = Item(IDC_STATUS_ICON);
    // Status 4008 has two icons, so one tick moves the index from 0 to 1. Away from 0, a restart
    // can be told from no change.
    SendMessageA(icon, WM_TIMER, CIconAnimator::kTimerId, 0);
    ASSERT_EQ(view.m_StatusIcon.m_nIndex, 1);
    // Same icon and overlays: nothing is handed to the controls again.
    Feed({.status = 4008});
    EXPECT_EQ(view.m_StatusIcon.m_nIndex, 1);
    // The same icon with other overlays restarts both blinking controls together.
    Feed({.status = 4009});
    // 4008 and 4009 share icon 5006 and differ in their first overlay, 5015 against 5028. The
    // overlay change alone must therefore send the icon back to index 0.
    EXPECT_EQ(view.m_StatusIcon.m_nIndex, 0);
    EXPECT_EQ(view.m_Picture.m_OverlayIds[0], 5028u);
}

TEST_F(MessageView, StatusWithoutRecordStillGetsItsTexts) {
    auto status = MakeInternal(20);
    ASSERT_NE(status, nullptr);
    // The checks below run without Pump, so texts, picture and icons have to be in place when
    // SetViewStatus returns.
    view.SetViewStatus(status.get());
    EXPECT_EQ(Text(IDC_STATUS_TITLE), "Communication Error");
    EXPECT_EQ(view.m_Picture.m_nPictureId, 6000);
    EXPECT_EQ(StatusIcons(), (std::vector<DWORD>{5002, 765}));
}

TEST_F(MessageView, TroubleShootingButtonFollowsTheViewsShowAndEnable) {
    Feed({.status = 4008});
    ASSERT_TRUE(Visible(IDC_TROUBLE_SHOOT_BTN));
    // The button is already visible here, so disabling has to reach it along with the controls
    // that every status uses.
    EXPECT_EQ(view.Enable(0), 1);
    for (int id : {IDC_STATUS_MESSAGE, IDC_STATUS_TITLE, IDC_STATUS_PICTURE, IDC_STATUS_ICON,
                   IDC_TROUBLE_SHOOT_BTN, IDC_TROUBLE_SHOOT_LABEL, IDOK, IDC_BAND_BOUNDARY})
        EXPECT_FALSE(Enabled(id)) << id;
    view.Enable(1);
    // The button is enabled again only because the current status, 4008, has trouble-shooting
    // help; after the ready status at the end it stays disabled.
    EXPECT_TRUE(Enabled(IDC_TROUBLE_SHOOT_BTN));

    EXPECT_EQ(view.Show(0), 1);
    for (int id : {IDC_STATUS_MESSAGE, IDC_STATUS_TITLE, IDC_STATUS_PICTURE, IDC_STATUS_ICON,
                   IDC_TROUBLE_SHOOT_BTN, IDC_TROUBLE_SHOOT_LABEL, IDOK, IDC_BAND_BOUNDARY})
        EXPECT_FALSE(Visible(id)) << id;
    // A hidden view stays current: the button comes with the next show, not before.
    Feed({.status = 4049});
    // While hidden, the view still takes the new message, but the button's visibility needs both a
    // shown view and a status with help.
    EXPECT_FALSE(Visible(IDC_TROUBLE_SHOOT_BTN));
    EXPECT_EQ(Text(IDC_STATUS_MESSAGE).rfind("The toner is used up.", 0), 0u);
    view.Show(1);
    EXPECT_TRUE(Visible(IDC_TROUBLE_SHOOT_BTN));
    Feed({.status = 1000});
    EXPECT_FALSE(Visible(IDC_TROUBLE_SHOOT_BTN));
    EXPECT_FALSE(Enabled(IDC_TROUBLE_SHOOT_LABEL));
}

TEST_F(MessageView, DetailButtonAppearsOnlyInTheShownCompactFormAndDrawsItsArrow) {
    EXPECT_FALSE(Visible(IDC_DETAIL_BTN)) << "the expanded form of the template hides it";
    drawingView = &view;
    // Asking for the detail button both shows and enables it; asking for 0 undoes both.
    view.ShowDetailButton(1);
    Repaint();
    EXPECT_TRUE(Visible(IDC_DETAIL_BTN));
    EXPECT_TRUE(Enabled(IDC_DETAIL_BTN));
    EXPECT_EQ(view.m_DetailButton.m_strCaption, "Details");
    EXPECT_EQ(view.m_DetailButton.m_nArrowWidth, 13);
    EXPECT_EQ(view.m_DetailButton.m_nArrowHeight, 7);
    EXPECT_EQ(view.m_DetailButton.m_nArrowX, 7);
    Snapshot("message_view_detail_button");
    view.Enable(0);
    EXPECT_FALSE(Enabled(IDC_DETAIL_BTN));
    view.Enable(1);
    view.ShowDetailButton(0);
    EXPECT_FALSE(Visible(IDC_DETAIL_BTN));
    EXPECT_FALSE(Enabled(IDC_DETAIL_BTN));
    // The order matters here: the view is hidden first, so the request for the button that follows
    // must not make it appear.
    view.Show(0);
    view.ShowDetailButton(1);
    EXPECT_FALSE(Visible(IDC_DETAIL_BTN)) << "not while the view is hidden";
}

TEST_F(MessageView, DefaultFocusIsTheCloseButtonWhileItIsVisible) {
    EXPECT_EQ(view.SetDefaultFocus(), 1);
    EXPECT_EQ(GetFocus(), Item(IDOK));
    view.Show(0);
    // Hiding the view hides IDOK too, and with no visible button to focus the call reports 0.
    EXPECT_EQ(view.SetDefaultFocus(), 0);
}

TEST_F(MessageView, TitleTakesATwelvePointFontOfTheTextFace) {
    LOGFONTA title{};
    // WM_GETFONT returns the font the title really uses, and GetObjectA copies out its
    // description. The handle stays with its owner and is not deleted here.
    ASSERT_NE(GetObjectA(reinterpret_cast<HFONT>(SendMessageA(Item(IDC_STATUS_TITLE), WM_GETFONT, 0, 0)),
                         sizeof title, &title),
              0);
    HDC dc = GetDC(Item(IDC_STATUS_TITLE));
    const int pixelsPerInch = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(Item(IDC_STATUS_TITLE), dc);
    // A negative lfHeight asks for a character height in pixels. At 96 pixels per inch, 12 points
    // give 12 * 96 / 72 = 16, so lfHeight is -16.
    EXPECT_EQ(title.lfHeight, -MulDiv(12, pixelsPerInch, 72));
    EXPECT_STREQ(title.lfFaceName, "MS Sans Serif");
    CHARFORMATA format{};
    format.cbSize = sizeof format;
    // The message is a rich edit, so its face is read from its default character format and not
    // through WM_GETFONT.
    SendMessageA(Item(IDC_STATUS_MESSAGE), EM_GETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
    EXPECT_STREQ(format.szFaceName, "MS Sans Serif");
}

// Measures one line in pixels with the given font, independently of ShortenToFit, so that the
// tests can check its result from outside.
int WidthOf(HWND control, HFONT font, const std::string& text) {
    HDC dc = GetDC(control);
    HGDIOBJ previous = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    // The earlier font goes back before the device context is released, so the caller's font is
    // not left selected in it.
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    return size.cx;
}

TEST_F(MessageView, ShortensTheFirstLineToTheControlAndKeepsTheRest) {
    HWND title = Item(IDC_STATUS_TITLE);
    HFONT font = view.m_hTitleFont.get();
    RECT client{};
    GetClientRect(title, &client);
    const std::string longLine =
        "Paper jam at the paper exit of the printer behind the rear cover, left side";
    // The test needs a line that is too wide; otherwise nothing would be cut and the checks below
    // would mean nothing.
    ASSERT_GE(WidthOf(title, font, longLine), client.right);

    EXPECT_EQ(CMessageView::ShortenToFit(title, font, "Ready", true), "Ready");
    // With the first-line rule a break is no reason to cut: the first line fits, so the whole text
    // comes back unchanged.
    EXPECT_EQ(CMessageView::ShortenToFit(title, font, "Ready\r\nsecond", true), "Ready\r\nsecond");

    std::string cut = CMessageView::ShortenToFit(title, font, longLine + "\r\nSecond line", true);
    // The dots must stand directly before the line break, which shows that only the first line was
    // cut and the second kept whole.
    std::size_t dots = cut.find("...\r\nSecond line");
    ASSERT_NE(dots, std::string::npos) << cut;
    EXPECT_EQ(longLine.rfind(cut.substr(0, dots), 0), 0u) << "a prefix of the line";
    // A line fits only when it is narrower than the client area; an equal width counts as too
    // wide. The 3 added to dots takes in the three dots.
    EXPECT_LT(WidthOf(title, font, cut.substr(0, dots + 3)), client.right);
    // The longest form that fits: one character more would not.
    EXPECT_GE(WidthOf(title, font, longLine.substr(0, dots + 1) + "..."), client.right);

    // Without the first-line rule the line breaks count as text.
    std::string whole = CMessageView::ShortenToFit(title, font, longLine + "\nmore", false);
    // Now the text is one run, so the cut falls before the break, and both the break and "more"
    // are lost behind the dots.
    EXPECT_EQ(whole.substr(whole.size() - 3), "...");
    EXPECT_EQ(whole.find('\n'), std::string::npos);
}

TEST_F(MessageView, LineWithoutACharacterToSpareStaysAsItIs) {
    // A control narrower than one character and the dots.
    HWND title = Item(IDC_STATUS_TITLE);
    SetWindowPos(title, nullptr, 0, 0, 4, 20, SWP_NOMOVE | SWP_NOZORDER);
    // Not even one character with the dots fits into 4 pixels, so the text comes back uncut and
    // without dots, although it is too wide.
    EXPECT_EQ(CMessageView::ShortenToFit(title, view.m_hTitleFont.get(), "WW", true), "WW");
    EXPECT_EQ(CMessageView::ShortenToFit(title, view.m_hTitleFont.get(), "W", true), "W");
}

TEST_F(MessageView, BandReachesFromTheCaptionToTheBoundaryAndMovesAsAUnit) {
    RECT window{};
    RECT boundary{};
    GetWindowRect(dialog, &window);
    GetWindowRect(Item(IDC_BAND_BOUNDARY), &boundary);
    int width = 0;
    int height = 0;
    view.GetSize(&width, &height);
    // GetWindowRect includes frame and caption. The band's width therefore leaves out the frame on
    // both sides, and its height starts below the caption and ends at the top of the boundary.
    const int frameX = GetSystemMetrics(SM_CXDLGFRAME);
    const int top = GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(width, (window.right - window.left) - 2 * frameX);
    EXPECT_EQ(height, boundary.top - window.top - top);
    EXPECT_GT(height, 100) << "the band holds every control above the boundary";

    const POINT title = ClientPosition(IDC_STATUS_TITLE);
    const POINT close = ClientPosition(IDOK);
    const POINT tray = ClientPosition(IDC_TRAY1_LABEL);
    // Positions are measured from the window's corner, frame and caption included, so the band's
    // home is (frameX, top). Going to (frameX + 6, top + 40) shifts each of its controls by 6 and
    // 40.
    view.MoveTo(frameX + 6, top + 40);
    EXPECT_EQ(view.m_ptPosition.x, frameX + 6);
    EXPECT_EQ(view.m_ptPosition.y, top + 40);
    EXPECT_EQ(ClientPosition(IDC_STATUS_TITLE).x, title.x + 6);
    EXPECT_EQ(ClientPosition(IDC_STATUS_TITLE).y, title.y + 40);
    EXPECT_EQ(ClientPosition(IDOK).y, close.y + 40);
    EXPECT_EQ(ClientPosition(IDC_TRAY1_LABEL).y, tray.y) << "the lower band's controls stay";
    // Moving home again must restore the old place exactly, so moves are relative to the current
    // position and do not add up.
    view.MoveTo(frameX, top);
    EXPECT_EQ(ClientPosition(IDC_STATUS_TITLE).y, title.y);
}

TEST_F(MessageView, JapaneseTitlesAreCutBetweenCharacters) {
    // The fixture's view is released before Open brings up the Japanese dialog. TearDown releases
    // it once more, so Release has to bear a second call.
    view.Release();
    Open(viewtest::kJapanese);
    CMessageView japanese;
    ASSERT_EQ(japanese.Create(dialog, module, Context()), 1);
    japanese.Show(1);
    auto status = Make({.status = 4008});
    japanese.SetViewStatus(status.get());
    EXPECT_FALSE(Text(IDC_STATUS_TITLE).empty());
    Snapshot("message_view_jam_jp");

    // Double-byte text in code page 932: "紙詰まりが発生しました" repeated.
    std::string line;
    // One pass adds 11 characters of two bytes each, so six passes make 132 bytes, too wide for
    // the title.
    for (int i = 0; i < 6; ++i)
        line += "\x8E\x86\x8B\x6C\x82\xDC\x82\xE8\x82\xAA\x94\xAD\x90\xB6\x82\xB5\x82\xDC\x82\xB5\x82\xBD";
    std::string cut =
        CMessageView::ShortenToFit(Item(IDC_STATUS_TITLE), japanese.m_hTitleFont.get(), line, true);
    ASSERT_NE(cut, line);
    ASSERT_EQ(cut.substr(cut.size() - 3), "...");
    std::string kept = cut.substr(0, cut.size() - 3);
    EXPECT_EQ(line.rfind(kept, 0), 0u);
    // Every kept character is whole: the prefix ends on a character boundary.
    const char* p = line.c_str();
    // CharNextA steps over whole characters. Had the cut left 21 bytes, the walk would go from 20
    // to 22 and the comparison after it would fail.
    while (static_cast<std::size_t>(p - line.c_str()) < kept.size())
        p = CharNextA(p);
    EXPECT_EQ(static_cast<std::size_t>(p - line.c_str()), kept.size());
    // This local view is unknown to TearDown, so it is released here while its dialog still
    // exists.
    japanese.Release();
}

} // namespace
