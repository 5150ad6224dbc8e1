// The status band: the message part, the owner's name line, the close and printer control buttons.
#include "monitor/toolkit/CStatusView.h"

#include "monitor/toolkit/CViewControls.h"
#include "monitor/toolkit/WindowCaption.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/status/CStatusObject.h"

#include "host/dialog/Controls.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageBox.h"
#include "host/window/Messages.h"

#include <cstring>

namespace {

constexpr int kSlotControls[3] = {IDC_PRNCONTROL_BTN_1, IDC_PRNCONTROL_BTN_2, IDC_PRNCONTROL_BTN_3};

// Posted, so the style changes when the message loop runs again and not inside the caller; the
// last argument asks for a redraw.
void PostButtonStyle(host::HWND button, bool isDefault) {
    host::PostMessageA(button, host::BM_SETSTYLE, isDefault ? host::BS_DEFPUSHBUTTON : host::BS_PUSHBUTTON,
                       host::TRUE);
}

// Whether the set keeps the close button: it does when no button is named at all.
bool HasCloseButton(int buttons) {
    // 0 and 0x10000 keep the button; 0x80000, cancel alone, does not.
    return buttons == 0 || (buttons & CStatusView::kCloseButton) != 0;
}

// The owner's name as the record holds it, without the NULs and blanks that pad it.
std::string OwnerHostOf(const StatusRecord& record) {
    // The name may fill the field with no NUL at its end, so the field's size bounds the search.
    std::string name(record.ownerHost, strnlen(record.ownerHost, sizeof record.ownerHost));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    return name;
}

} // namespace

CStatusView::~CStatusView() = default;

int CStatusView::Create(host::HWND dialog, host::HMODULE resourceModule, const ViewContext& context) {
    for (int slot = 2; slot >= 0; --slot) {
        m_hButtonSlots[slot] = host::GetDlgItem(dialog, kSlotControls[slot]);
        EnableAndShowControl(m_hButtonSlots[slot], false);
    }
    m_hOwnerHost = host::GetDlgItem(dialog, IDC_OWNER_HOST);
    // Read before a name is written over it: UpdateNameLine builds its text from this template, so
    // names do not pile up in the caption.
    GetWindowCaption(m_hOwnerHost, m_strOwnerTemplate);
    m_hDefaultButton = host::GetDlgItem(dialog, host::IDOK);
    return CMessageView::Create(dialog, resourceModule, context);
}

int CStatusView::SlotOf(host::HWND control) const {
    // Slots are null until Create has found the controls, so a null control would match one of
    // them.
    if (control == nullptr)
        return -1;
    for (int slot = 0; slot < 3; ++slot)
        if (m_hButtonSlots[slot] == control)
            return slot;
    return -1;
}

void CStatusView::EnableSlots(int buttons) {
    for (int slot = 0; slot < 3; ++slot)
        EnableControl(m_hButtonSlots[slot], (buttons & SlotBit(slot)) != 0);
}

// Enabling goes by the masks as they stand, so a button greyed after a press stays grey. Disabling
// greys the controls but leaves the masks for the next call.
int CStatusView::Enable(int enable) {
    int previous = CMessageView::Enable(enable);
    EnableControl(m_hOwnerHost, enable != 0);
    if (enable && m_nShownButtons != 0) {
        EnableControl(CloseButton(), (m_nEnabledButtons & kCloseButton) != 0);
        EnableSlots(m_nEnabledButtons);
    } else {
        EnableControl(CloseButton(), enable != 0);
        EnableSlots(0);
    }
    return previous;
}

int CStatusView::Show(int show) {
    int previous = CMessageView::Show(show);
    EnableAndShowControl(m_hOwnerHost, show != 0);
    if (!show) {
        EnableAndShowControl(CloseButton(), false);
        for (host::HWND slot : m_hButtonSlots)
            EnableAndShowControl(slot, false);
    } else if (m_nShownButtons != 0) {
        // The masks differ for a greyed button: with 0x90000 shown and 0x10000 enabled, the cancel
        // button is visible but cannot be pressed.
        EnableControl(CloseButton(), (m_nEnabledButtons & kCloseButton) != 0);
        ShowControl(CloseButton(), (m_nShownButtons & kCloseButton) != 0);
        for (int slot = 0; slot < 3; ++slot) {
            EnableControl(m_hButtonSlots[slot], (m_nEnabledButtons & SlotBit(slot)) != 0);
            ShowControl(m_hButtonSlots[slot], (m_nShownButtons & SlotBit(slot)) != 0);
        }
    } else {
        EnableAndShowControl(CloseButton(), true);
        for (host::HWND slot : m_hButtonSlots)
            EnableAndShowControl(slot, false);
    }
    return previous;
}

int CStatusView::SetDefaultFocus() {
    if (m_hDefaultButton == nullptr)
        return CMessageView::SetDefaultFocus();
    host::SetFocus(m_hDefaultButton);
    return 1;
}

void CStatusView::MoveTo(int x, int y) {
    // The message part moves last: the distance is measured from m_ptPosition, which must still
    // hold the old place here.
    MoveViewControls(*this, x, y, {m_hButtonSlots[0], m_hButtonSlots[1], m_hButtonSlots[2], m_hOwnerHost});
    CMessageView::MoveTo(x, y);
}

void CStatusView::UpdateNameLine(CStatusObject* status) {
    StatusRecord record{};
    std::string owner = status->GetRecord(&record) ? OwnerHostOf(record) : std::string();
    if (owner.empty()) {
        host::SetWindowTextA(m_hOwnerHost, m_strOwnerTemplate.c_str());
        return;
    }
    host::HFONT font =
        reinterpret_cast<host::HFONT>(host::SendMessageA(m_hOwnerHost, host::WM_GETFONT, 0, 0));
    host::SetWindowTextA(m_hOwnerHost,
                         ShortenToFit(m_hOwnerHost, font, m_strOwnerTemplate + owner, false).c_str());
}

int CStatusView::ButtonSetOf(CStatusObject* status, const CTraceScope& trace) {
    const int flags = static_cast<int>(status->row.flags);
    int buttons = flags & kButtonBits;
    TraceLine(trace, "Button Info : %x\n", static_cast<unsigned>(buttons));
    StatusRecord record{};
    const bool hasRecord = status->GetRecord(&record);
    const int locality = hasRecord ? record.locality : kLocalityUnknown;
    const int commandBits = kControlButton1 | kControlButton2 | kCancelButton;
    // Another computer's job is not ours to control.
    if (locality == kLocalityOtherComputer && (buttons & commandBits) != 0) {
        buttons = 0;
        m_bCancelFromStatus = 0;
    } else if (buttons & kCancelButton) {
        m_bCancelFromStatus = 1;
    } else {
        m_bCancelFromStatus = 0;
        if (hasRecord && status->GetPrintingState() == kPrintingStatePrinting &&
            locality == kLocalityThisComputer && (flags & kNoAutoCancel) == 0) {
            if (buttons == 0)
                buttons |= kCloseButton;
            buttons |= kCancelButton;
            TraceLine(trace, "Addition of Cancel button\n");
        }
    }
    return buttons;
}

// Lays the buttons out anew, so a slot may move to another control. For 0x60000 the loop gives the
// absent cancel button the third control, button 2 the first and button 1 the second, which then
// becomes the default since there is no close button.
void CStatusView::ApplyButtonSet(int buttons) {
    host::HWND close = CloseButton();
    const bool closeOn = HasCloseButton(buttons);
    EnableControl(close, closeOn);
    ShowControl(close, closeOn && m_bShown);
    PostButtonStyle(close, closeOn);
    m_hDefaultButton = closeOn ? close : nullptr;

    // The buttons present take the controls from the left, the cancel button first; the absent ones take
    // what is left from the right.
    int nextFree = 0;
    int lastFree = 2;
    host::HWND lastUsed = nullptr;
    for (int slot = 2; slot >= 0; --slot) {
        const bool present = (buttons & SlotBit(slot)) != 0;
        // One index is used up per pass, so three passes hand out three different controls.
        host::HWND control = host::GetDlgItem(m_hDialog, kSlotControls[present ? nextFree++ : lastFree--]);
        m_hButtonSlots[slot] = control;
        if (present) {
            host::SetWindowTextA(control, LoadResourceText(m_hResource, IDS_CONTROL_BUTTON_1 + slot).c_str());
            EnableControl(control, true);
            // While the view is hidden the control stays hidden too; Show brings it up later from
            // the mask.
            ShowControl(control, m_bShown != 0);
            lastUsed = control;
        } else {
            host::SetWindowTextA(control, "");
            EnableAndShowControl(control, false);
        }
    }
    // With the close button as default the three controls lose the default style an earlier set
    // may have left on them.
    if (m_hDefaultButton == close || lastUsed == nullptr) {
        for (int id : kSlotControls)
            PostButtonStyle(host::GetDlgItem(m_hDialog, id), false);
    } else {
        // The rightmost command button takes the default: the one to press when the close button is gone.
        host::HWND highest = host::GetDlgItem(m_hDialog, kSlotControls[nextFree - 1]);
        m_hDefaultButton = highest;
        for (int id : kSlotControls) {
            host::HWND control = host::GetDlgItem(m_hDialog, id);
            PostButtonStyle(control, control == highest);
        }
    }
    host::SendMessageA(m_hDialog, WM_ENABLE_CLOSEBUTTON, closeOn ? 1 : 0, 0);
    // A new set starts with all its buttons enabled, whatever was greyed in the old one.
    m_nShownButtons = buttons;
    m_nEnabledButtons = buttons;
}

int CStatusView::SetViewStatus(CStatusObject* status) {
    CTraceScope trace("CStatusView::SetViewStatus", 0);
    TraceLine(trace, "SetViewStatus() : Hostbase\n");
    UpdateNameLine(status);
    const int buttons = ButtonSetOf(status, trace);
    // A first status without buttons equals the initial mask of 0, so the state from Create and
    // Show stands. For an unchanged set, greyed buttons wait for another status number, so a
    // repeat of the same status does not bring them back.
    if (buttons != m_nShownButtons) {
        ApplyButtonSet(buttons);
    } else if (m_nEnabledButtons != buttons && static_cast<int>(status->row.statusNo) != m_nLastStatusNo) {
        // Buttons greyed after a press come back with the next status.
        m_nEnabledButtons = buttons;
        if (HasCloseButton(buttons))
            EnableControl(CloseButton(), true);
        EnableSlots(buttons);
    }
    return CMessageView::SetViewStatus(status);
}

// The id alone does not tell the command: with cancel as the only command button it sits on the
// first control, which then answers 3 or 4.
int CStatusView::GetButtonCommand(int controlId) {
    const int slot = controlId == 0 ? -1 : SlotOf(host::GetDlgItem(m_hDialog, controlId));
    // A control left over by the set still has a slot, so the shown mask decides. A greyed button
    // still answers its command.
    if (slot < 0 || (m_nShownButtons & SlotBit(slot)) == 0)
        return 0;
    if (slot < 2)
        return slot + 1;
    return m_bCancelFromStatus ? 3 : 4;
}

void CStatusView::EnableCommandButtons(int controlId, int enable) {
    if (controlId != 0) {
        host::HWND control = host::GetDlgItem(m_hDialog, controlId);
        EnableControl(control, enable != 0);
        const int slot = SlotOf(control);
        // The close button can be enabled or greyed this way too, but it has no slot and leaves
        // the mask as it was.
        if (slot < 0)
            return;
        m_nEnabledButtons =
            enable ? (m_nEnabledButtons | SlotBit(slot)) : (m_nEnabledButtons & ~SlotBit(slot));
        return;
    }
    const int commandBits = kControlButton1 | kControlButton2 | kCancelButton;
    EnableControl(host::GetDlgItem(m_hDialog, IDC_PRNCONTROL_BTN_1), enable != 0);
    EnableControl(host::GetDlgItem(m_hDialog, IDC_PRNCONTROL_BTN_2), false);
    EnableControl(host::GetDlgItem(m_hDialog, IDC_PRNCONTROL_BTN_3), false);
    // Greying turns 0x90000 into 0x10000; that difference from the shown mask is what lets
    // SetViewStatus restore the buttons later.
    m_nEnabledButtons = enable ? (m_nEnabledButtons | commandBits) : (m_nEnabledButtons & ~commandBits);
}

void CStatusView::RestoreCommandButtons(int controlId) {
    if (controlId != 0) {
        const int slot = SlotOf(host::GetDlgItem(m_hDialog, controlId));
        // Copies one bit from the shown mask: shown 0xA0000 and enabled 0x20000 give 0xA0000 for
        // the cancel button. A button that is not shown stays disabled.
        if (slot >= 0)
            m_nEnabledButtons = (m_nEnabledButtons & ~SlotBit(slot)) | (m_nShownButtons & SlotBit(slot));
    } else {
        m_nEnabledButtons = m_nShownButtons;
    }
    EnableSlots(m_nEnabledButtons);
}
