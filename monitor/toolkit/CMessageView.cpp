// The status band's message part: title, message, picture, status icon and its buttons.
#include "monitor/toolkit/CMessageView.h"

#include "monitor/toolkit/CViewControls.h"

#include "monitor/status/CStatusObject.h"

#include "host/base/CodePage.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Text.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageBox.h"
#include "host/window/Messages.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr host::BYTE kProofQuality = 2; // PROOF_QUALITY
constexpr int kFontFaceStringId = 1350;
constexpr int kArrowWidth = 13;
constexpr int kArrowHeight = 7;
constexpr int kArrowOffset = 7;

host::HFONT FontOf(host::HWND window) {
    return reinterpret_cast<host::HFONT>(host::SendMessageA(window, host::WM_GETFONT, 0, 0));
}

void SetFaceName(host::LOGFONTA& font, const std::string& face) {
    // The buffer is cleared and one byte is held back, so a name too long for it is cut but still
    // terminated.
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    std::strncpy(font.lfFaceName, face.c_str(), sizeof font.lfFaceName - 1);
}

int PixelsPerInchY(host::HWND window) {
    host::HDC dc = host::GetDC(window);
    int pixels = host::GetDeviceCaps(dc, host::LOGPIXELSY);
    host::ReleaseDC(window, dc);
    // A failed query answers 0 or less; 96, the standard screen density, then keeps the title
    // height usable.
    return pixels > 0 ? pixels : 96;
}

// Offsets of the characters of `line`, a double-byte character counting as one.
std::vector<std::size_t> CharacterStarts(const std::string& line) {
    // For a single-byte character, a double-byte one and another single-byte one the offsets are
    // 0, 1 and 3. Cutting at one of them never splits a double-byte character.
    std::vector<std::size_t> starts;
    const char* begin = line.c_str();
    for (const char* p = begin; *p != '\0'; p = host::CharNextA(p))
        starts.push_back(static_cast<std::size_t>(p - begin));
    return starts;
}

} // namespace

CMessageView::~CMessageView() = default;

host::HWND CMessageView::CloseButton() const {
    return host::GetDlgItem(m_hDialog, host::IDOK);
}

host::HWND CMessageView::BandBoundary() const {
    return host::GetDlgItem(m_hDialog, IDC_BAND_BOUNDARY);
}

int CMessageView::Create(host::HWND dialog, host::HMODULE resourceModule, const ViewContext& context) {
    m_Message.Attach(host::GetDlgItem(dialog, IDC_STATUS_MESSAGE));
    const std::string face = LoadResourceText(resourceModule, kFontFaceStringId);
    host::HFONT dialogFont = FontOf(dialog);
    host::LOGFONTA dialogLog{};
    // The message font is the dialog's own with only the face replaced. When the face string is
    // missing or the dialog font cannot be read, the text gets no font of its own.
    if (face.empty() || dialogFont == nullptr ||
        host::GetObjectA(dialogFont, sizeof dialogLog, &dialogLog) == 0) {
        m_Message.SetFont(nullptr);
    } else {
        SetFaceName(dialogLog, face);
        m_Message.SetCharFormat(dialogLog);
    }
    m_Message.SetBackground(host::GetSysColor(host::COLOR_BTNFACE));

    m_hTitle = host::GetDlgItem(dialog, IDC_STATUS_TITLE);
    m_Picture.Attach(host::GetDlgItem(dialog, IDC_STATUS_PICTURE));
    m_Picture.SetModule(resourceModule);
    m_StatusIcon.Attach(host::GetDlgItem(dialog, IDC_STATUS_ICON));
    m_StatusIcon.SetModule(resourceModule);
    m_hTroubleShootLabel = host::GetDlgItem(dialog, IDC_TROUBLE_SHOOT_LABEL);
    m_DetailButton.Attach(host::GetDlgItem(dialog, IDC_DETAIL_BTN));
    m_hTroubleShootButton = host::GetDlgItem(dialog, IDC_TROUBLE_SHOOT_BTN);

    // The area lies inside the frame, below the caption and above the boundary. With a frame of 3,
    // a caption of 19, a window 400 wide and the boundary at 200 it is left 3, top 22, right 397,
    // bottom 200, so GetSize answers 394 by 178.
    const BandSplit split = MeasureBandSplit(dialog, IDC_BAND_BOUNDARY);
    const int frameWidth = host::GetSystemMetrics(host::SM_CXDLGFRAME);
    m_rcLayout.left = frameWidth;
    m_rcLayout.top = host::GetSystemMetrics(host::SM_CYDLGFRAME) + host::GetSystemMetrics(host::SM_CYCAPTION);
    m_rcLayout.right = split.windowWidth - frameWidth;
    m_rcLayout.bottom = split.boundaryTop;
    m_ptPosition = host::POINT{m_rcLayout.left, m_rcLayout.top};

    host::LOGFONTA title{};
    host::HFONT titleFont = FontOf(m_hTitle);
    // A point is 1/72 inch: 12 points at 96 pixels per inch would give -16. The negative sign asks
    // for the height of the characters rather than of the whole cell.
    const int height = -host::MulDiv(kTitlePoints, PixelsPerInchY(m_hTitle), 72);
    // The title keeps the style of its current font and takes the resource face when there is one.
    // If no font can be read, the structure is cleared, since a failed call promises nothing about
    // it, and a plain roman font is described instead.
    if (titleFont != nullptr && host::GetObjectA(titleFont, sizeof title, &title) != 0) {
        if (!face.empty())
            SetFaceName(title, face);
    } else {
        title = host::LOGFONTA{};
        title.lfCharSet = host::DEFAULT_CHARSET;
        title.lfQuality = kProofQuality;
        title.lfPitchAndFamily = host::FF_ROMAN;
    }
    title.lfHeight = height;
    // The control does not own a font it is given, so the view keeps it for as long as the title
    // uses it. ShortenToFit measures with this same font.
    m_hTitleFont.reset(host::CreateFontIndirectA(&title));
    host::SendMessageA(m_hTitle, host::WM_SETFONT, reinterpret_cast<host::WPARAM>(m_hTitleFont.get()),
                       host::FALSE);

    return CViewBase::Create(dialog, resourceModule, context);
}

void CMessageView::Release() {
    m_Picture.StopFrames();
}

int CMessageView::Enable(int enable) {
    const bool on = enable != 0;
    for (host::HWND control : {m_Message.m_hWnd, m_hTitle, m_Picture.m_hWnd, m_StatusIcon.m_hWnd})
        EnableControl(control, on);
    // Enabling the view must not bring these two to life for a status without detail entries, so
    // the flag is combined with the request.
    EnableControl(m_hTroubleShootButton, m_bDetailEntries && on);
    EnableControl(m_hTroubleShootLabel, m_bDetailEntries && on);
    // The detail button belongs to the compact form; elsewhere it stays as ShowDetailButton left it.
    if (m_bDetailButtonVisible && m_bShown)
        EnableControl(m_DetailButton.m_hWnd, on);
    EnableControl(CloseButton(), on);
    EnableControl(BandBoundary(), on);
    return CViewBase::Enable(enable);
}

int CMessageView::Show(int show) {
    const bool on = show != 0;
    ShowControl(m_Message.m_hWnd, on);
    if (!on) {
        // A hidden rich edit forgets its scroll position; the text comes back from the top.
        host::SetWindowTextA(m_Message.m_hWnd, "");
        host::SetWindowTextA(m_Message.m_hWnd, m_strLastMessage.c_str());
    }
    for (host::HWND control : {m_hTitle, m_Picture.m_hWnd, m_StatusIcon.m_hWnd})
        ShowControl(control, on);
    // As in Enable, the flag of the last status decides; showing the view again does not reveal
    // these controls for a status without details.
    ShowControl(m_hTroubleShootButton, m_bDetailEntries && on);
    ShowControl(m_hTroubleShootLabel, m_bDetailEntries && on);
    if (on && m_bDetailButtonVisible)
        ShowControl(m_DetailButton.m_hWnd, true);
    ShowControl(CloseButton(), on);
    ShowControl(BandBoundary(), on);
    return CViewBase::Show(show);
}

int CMessageView::SetDefaultFocus() {
    host::HWND close = CloseButton();
    // Visible means that the parent windows are visible too, so 0 also comes back while the dialog
    // itself is hidden, and the focus stays where it was.
    if (!host::IsWindowVisible(close))
        return 0;
    host::SetFocus(close);
    return 1;
}

void CMessageView::GetSize(int* width, int* height) {
    *width = m_rcLayout.right - m_rcLayout.left;
    *height = m_rcLayout.bottom - m_rcLayout.top;
}

void CMessageView::MoveTo(int x, int y) {
    // The list holds the same nine controls that Show and Enable handle. A control added to the
    // view has to be added here too, or it stays behind when the view moves.
    MoveViewControls(*this, x, y,
                     {m_Message.m_hWnd, m_hTitle, m_Picture.m_hWnd, m_StatusIcon.m_hWnd, m_hTroubleShootLabel,
                      m_DetailButton.m_hWnd, m_hTroubleShootButton, CloseButton(), BandBoundary()});
    m_ptPosition = host::POINT{x, y};
}

int CMessageView::SetViewStatus(CStatusObject* status) {
    // The status must not be null: it is used without a test. The buffer serves the title first
    // and is cleared before the message is formatted into it.
    std::array<char, kTextBufferSize> text{};
    status->FormatTitle(m_hResource, text.data(), kTextBufferSize);
    // Only the first line of the title is fitted to the control's width.
    host::SetWindowTextA(m_hTitle, ShortenToFit(m_hTitle, m_hTitleFont.get(), text.data(), true).c_str());

    text.fill('\0');
    status->FormatMessage(m_hResource, text.data(), kTextBufferSize);
    // An unchanged message is not written again, which keeps the place the user has scrolled to.
    // The copy is also what Show puts back after hiding.
    if (m_strLastMessage != text.data()) {
        // Emptied first, so that the new text starts at the top rather than where the old was scrolled.
        host::SetWindowTextA(m_Message.m_hWnd, "");
        host::SetWindowTextA(m_Message.m_hWnd, text.data());
        m_strLastMessage = text.data();
    }

    // Without a picture set the picture, the overlays and the icon all stay as they were.
    if (std::unique_ptr<StatusPictureSet> set = status->GetPictureSet()) {
        m_Picture.SetDrawSize(kPictureWidth, kPictureHeight);
        m_Picture.SetPicture(static_cast<int>(set->pictures.front()));
        const int mask = static_cast<int>(set->overlayMask);
        const int icon = static_cast<int>(set->currentIcon);
        const bool alternates = (set->iconFlags & kIconAlternates) != 0;
        const bool maskChanged = mask != m_nLastOverlayMask;
        // An alternating icon and the overlays blink on timers of their own; restarting both together
        // keeps them in step.
        const bool blinkRefresh = (maskChanged || icon != m_nLastStatusIcon) && alternates;
        // If only the icon changes, to an alternating one, the overlays are set again as well; if
        // only the mask changes while the icon alternates, the icon list is set again. With
        // nothing changed neither restarts and the blinking runs on undisturbed.
        if (maskChanged || blinkRefresh) {
            std::vector<host::UINT> overlays(set->overlays.begin(), set->overlays.end());
            m_Picture.SetOverlays(overlays.data(), static_cast<int>(set->overlayCount));
            m_nLastOverlayMask = mask;
        }
        if (icon != m_nLastStatusIcon || blinkRefresh) {
            // The second entry counts only when the icon alternates; a count of 1 shows the first
            // without a timer. Sizes of 0 select the shared system-size icons.
            const host::DWORD icons[] = {static_cast<host::DWORD>(icon), kAlternateIconId};
            m_StatusIcon.SetIconList(alternates ? 2 : 1, icons, 0, 0);
            m_nLastStatusIcon = icon;
        }
        CStatusObject::ReleasePictureSet(std::move(set));
    }

    const int statusNo = static_cast<int>(status->row.statusNo);
    // Updated even while the view is hidden, because Show and Enable read it later.
    m_bDetailEntries = status->row.detailBits != 0;
    if (m_bDetailEntries && m_bShown) {
        // A new status number takes the button through its disabled, hidden state before it
        // appears again; with the same number it is simply kept up.
        if (statusNo != m_nLastStatusNo)
            EnableAndShowControl(m_hTroubleShootButton, false);
        EnableAndShowControl(m_hTroubleShootButton, true);
        EnableAndShowControl(m_hTroubleShootLabel, true);
    } else {
        EnableAndShowControl(m_hTroubleShootButton, false);
        EnableAndShowControl(m_hTroubleShootLabel, false);
    }
    m_nLastStatusNo = statusNo;
    return 1;
}

void CMessageView::DrawItem(int controlId, host::DRAWITEMSTRUCT* item) {
    if (controlId != IDC_DETAIL_BTN)
        return;
    // A request to draw the button marks it as visible, which Show and Enable then follow. Caption
    // and arrow are set before each drawing, so the button has them from the first one on.
    m_bDetailButtonVisible = 1;
    EnableAndShowControl(m_DetailButton.m_hWnd, true);
    m_DetailButton.SetCaption(IDS_DETAIL_BUTTON);
    m_DetailButton.SetArrow(kArrowWidth, kArrowHeight, kArrowOffset);
    m_DetailButton.DrawItem(item);
}

void CMessageView::ShowDetailButton(int show) {
    // A request made while the view is hidden is not remembered: the flag becomes 0 and the button
    // is hidden.
    m_bDetailButtonVisible = show && m_bShown;
    EnableAndShowControl(m_DetailButton.m_hWnd, m_bDetailButtonVisible != 0);
}

std::string CMessageView::ShortenToFit(host::HWND control, host::HFONT font, const std::string& text,
                                       bool firstLineOnly) {
    // With `firstLineOnly` the text is split at the first line break. `rest` begins with that
    // break and is put back untouched, so only the first line is measured and shortened.
    std::size_t lineEnd = firstLineOnly ? text.find_first_of("\r\n") : std::string::npos;
    const std::string line = text.substr(0, lineEnd);
    const std::string rest = lineEnd == std::string::npos ? std::string() : text.substr(lineEnd);

    host::RECT client{};
    host::GetClientRect(control, &client);
    host::HDC dc = host::GetDC(control);
    if (dc == nullptr)
        return text;
    // A device context starts with the system font, so without this the widths would be those of
    // the wrong font. A null font measures with whatever is selected.
    host::HGDIOBJ previous = font ? host::SelectObject(dc, font) : nullptr;
    const std::vector<std::size_t> starts = CharacterStarts(line);
    std::string fitted = line;
    // `kept` counts characters, not bytes. Each round drops one more from the end and adds three
    // dots: "Paper jam" has 9, so the next try keeps 8 and measures "Paper ja...".
    std::size_t kept = starts.size();
    bool fits = false;
    for (;;) {
        host::SIZE extent{};
        // If measuring fails the loop ends with `fits` false, and the whole line is returned
        // unshortened.
        if (!host::GetTextExtentPoint32A(dc, fitted.c_str(), static_cast<int>(fitted.size()), &extent))
            break;
        // The text must be strictly narrower than the control; one of exactly the same width is
        // shortened.
        if (extent.cx < client.right - client.left) {
            fits = true;
            break;
        }
        // A line that would keep no character of its own stays as it is.
        if (kept <= 1)
            break;
        --kept;
        // After the decrement, starts[kept] is the offset of the first dropped character, which is
        // also the length in bytes of what remains.
        fitted = line.substr(0, starts[kept]) + "...";
    }
    // The earlier font is selected again before the context is released, so the title font is not
    // left in use there when it is deleted.
    if (previous)
        host::SelectObject(dc, previous);
    host::ReleaseDC(control, dc);
    return (fits ? fitted : line) + rest;
}
