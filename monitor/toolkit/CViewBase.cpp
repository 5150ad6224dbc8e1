// The base of the status window's views: controls of one dialog created, shown and updated as a unit.
#include "monitor/toolkit/CViewBase.h"

#include "host/window/WindowApi.h"

CViewBase::~CViewBase() = default;

int CViewBase::Create(host::HWND dialog, host::HMODULE resourceModule, const ViewContext&) {
    m_hDialog = dialog;
    m_hResource = resourceModule;
    return 1;
}

void CViewBase::Release() {}

int CViewBase::IsEnabled() {
    return m_bEnabled;
}

int CViewBase::Enable(int enable) {
    int previous = m_bEnabled;
    m_bEnabled = enable;
    return previous;
}

int CViewBase::IsShown() {
    return m_bShown;
}

int CViewBase::Show(int show) {
    int previous = m_bShown;
    m_bShown = show;
    return previous;
}

int CViewBase::SetDefaultFocus() {
    return 0;
}

void CViewBase::DrawItem(int, host::DRAWITEMSTRUCT*) {}

int CViewBase::MoveControl(host::HWND control, int dx, int dy) {
    // The control's screen position made relative to the client area of a captioned dialog frame; the
    // dialog-frame height serves for both axes.
    int frame = host::GetSystemMetrics(host::SM_CYDLGFRAME);
    int caption = host::GetSystemMetrics(host::SM_CYCAPTION);
    host::RECT dialog{};
    host::RECT rect{};
    host::GetWindowRect(m_hDialog, &dialog);
    host::GetWindowRect(control, &rect);
    // SetWindowPos wants client coordinates: a control at screen x 113 in a dialog at 100 with a
    // frame of 3 is at 10, and dx 5 puts it at 15. The zero size is ignored through SWP_NOSIZE.
    host::SetWindowPos(control, nullptr, rect.left - dialog.left - frame + dx,
                       rect.top - dialog.top - frame - caption + dy, 0, 0,
                       host::SWP_NOSIZE | host::SWP_NOZORDER);
    return 1;
}
