// The message part of the status window's upper band: the status title in a 12-point font, the status
// message, the printer picture with its overlays, the status icon, the detail and trouble-shooting
// buttons and the close button. CStatusView adds the name line and the printer control buttons.
#pragma once

#include "monitor/toolkit/CArrowButton.h"
#include "monitor/toolkit/CIconAnimator.h"
#include "monitor/toolkit/CPictureControl.h"
#include "monitor/toolkit/CRichTextControl.h"
#include "monitor/toolkit/CViewBase.h"
#include "monitor/toolkit/GdiHandles.h"

// The control ids of the status window template (IDC_...), shared with the resource scripts.
#include "resources/orbmon/orbres.h"

#include <string>

class CMessageView : public CViewBase {
public:
    static constexpr int kTextBufferSize = 1024;
    static constexpr int kPictureWidth = 75;
    static constexpr int kPictureHeight = 60;
    static constexpr int kTitlePoints = 12;

    CMessageView() = default;
    ~CMessageView() override;

    // Attaches the control wrappers, gives the message its font and background and the title its 12-point
    // font, and records the band: from under the caption to the top of IDC_BAND_BOUNDARY. Always 1.
    int Create(host::HWND dialog, host::HMODULE resourceModule, const ViewContext& context) override;
    // Stops the picture's frame timer.
    void Release() override;
    int Enable(int enable) override;
    int Show(int show) override;
    // Focuses the close button when it is visible: 1, else 0.
    int SetDefaultFocus() override;
    void GetSize(int* width, int* height) override;
    void MoveTo(int x, int y) override;
    // Title, message, pictures and the trouble-shooting button from the status; repeated updates with the
    // same pictures keep blinking icons running in step. Always 1.
    int SetViewStatus(CStatusObject* status) override;
    // Draws the detail button (the only owner-drawn control of the band).
    void DrawItem(int controlId, host::DRAWITEMSTRUCT* item) override;

    // Shows and enables the detail button while the view is shown (the compact form), else hides it.
    void ShowDetailButton(int show);

    // The text for a control in `font`: while it is not narrower than the control's client area, the
    // line loses its last character (a double-byte character as one) and ends in "..."; unchanged when
    // nothing is left or it cannot be measured. With `firstLineOnly`, the lines after the first line
    // break follow unchanged.
    static std::string ShortenToFit(host::HWND control, host::HFONT font, const std::string& text,
                                    bool firstLineOnly);

    CRichTextControl m_Message;
    host::HWND m_hTitle = nullptr;
    CPictureControl m_Picture;
    CIconAnimator m_StatusIcon;
    host::HWND m_hTroubleShootLabel = nullptr;
    CArrowButton m_DetailButton;
    host::HWND m_hTroubleShootButton = nullptr;
    // -1 before the first status, so that the first one always counts as a change.
    int m_nLastStatusNo = -1;
    std::string m_strLastMessage;
    int m_bDetailEntries = 0;
    int m_bDetailButtonVisible = 0;
    UniqueFont m_hTitleFont;
    int m_nLastOverlayMask = 0;
    int m_nLastStatusIcon = 0;

protected:
    host::HWND CloseButton() const;
    host::HWND BandBoundary() const;
};
