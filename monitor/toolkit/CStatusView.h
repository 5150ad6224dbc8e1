// The status window's upper band: the message part, the name line of the computer whose work the
// printer does, and the close button with up to three printer control buttons as the status asks.
#pragma once

#include "monitor/toolkit/CMessageView.h"

#include <string>

class CTraceScope;

// The status view asks the status window to enable (wParam 1) or grey (0) its system menu's Close item.
inline constexpr host::UINT WM_ENABLE_CLOSEBUTTON = 0x0400 + 150;

class CStatusView : public CMessageView {
public:
    // Button bits of the status row's `flags`.
    static constexpr int kCloseButton = 0x10000;    // IDOK
    static constexpr int kControlButton1 = 0x20000; // captioned with string 1650
    static constexpr int kControlButton2 = 0x40000; // string 1651
    static constexpr int kCancelButton = 0x80000;   // string 1652
    static constexpr int kButtonBits = 0xF0000;
    static constexpr int kNoAutoCancel = 0x200000;

    CStatusView() = default;
    ~CStatusView() override;

    // Hides the printer control buttons and keeps the name line's template caption; then the message
    // part's creation. Always 1.
    int Create(host::HWND dialog, host::HMODULE resourceModule, const ViewContext& context) override;
    int Enable(int enable) override;
    int Show(int show) override;
    // Focuses the default button, else the visible close button: 1, or 0 when neither.
    int SetDefaultFocus() override;
    void MoveTo(int x, int y) override;
    // The name line and the button set, then the message part. A job of this computer being printed
    // gets a cancel button when the status offers none. Always 1.
    int SetViewStatus(CStatusObject* status) override;

    // The printer command a control button stands for: 1 for the 1650 button, 2 for the 1651 button,
    // 3 for the status's cancel button, 4 for the cancel button this view added; 0 for other controls.
    int GetButtonCommand(int controlId);
    // Enables or disables one control button (id 0: the first slot to `enable`, the other two off).
    void EnableCommandButtons(int controlId, int enable);
    // Gives one button (id 0: all) its enabled state back from the shown set.
    void RestoreCommandButtons(int controlId);

    int m_nShownButtons = 0;
    int m_nEnabledButtons = 0;
    host::HWND m_hDefaultButton = nullptr;
    // The controls that stand for the buttons of bit 17, bit 18 and bit 19, in that order.
    host::HWND m_hButtonSlots[3] = {};
    host::HWND m_hOwnerHost = nullptr;
    std::string m_strOwnerTemplate;
    int m_bCancelFromStatus = 0;

private:
    static int SlotBit(int slot) { return kControlButton1 << slot; }
    // The slot index of a control (0 to 2), or -1.
    int SlotOf(host::HWND control) const;
    void UpdateNameLine(CStatusObject* status);
    // The buttons the status asks for, with the cancel rule of printing jobs; sets m_bCancelFromStatus.
    int ButtonSetOf(CStatusObject* status, const CTraceScope& trace);
    void ApplyButtonSet(int buttons);
    void EnableSlots(int buttons);
};
