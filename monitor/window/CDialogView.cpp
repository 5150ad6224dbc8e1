// The status window's view container: which bands each form shows, its size, their stacking.
#include "monitor/window/CDialogView.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/status/CStatusObject.h"
#include "monitor/toolkit/CConsumablesView.h"
#include "monitor/toolkit/CStatusView.h"

#include "host/base/module/Module.h"
#include "host/window/WindowApi.h"

#include <algorithm>

host::DWORD StatusNumberOf(const CStatusObject& status) {
    return status.hasRecord ? status.record.statusCode : status.row.statusNo;
}

CDialogView::CDialogView()
    : CDialogView(std::make_unique<CStatusBandOf<CStatusView>>(), std::make_unique<CConsumablesView>()) {}

// The table takes pointers from the two owning members, so these must stay declared before it:
// members are initialised in the order of their declaration.
CDialogView::CDialogView(std::unique_ptr<CStatusBand> statusBand, std::unique_ptr<CViewBase> consumablesView)
    : m_pStatusBand(std::move(statusBand)),
      m_pConsumablesView(std::move(consumablesView)), m_Views{{&m_pStatusBand->View(), kStatusBandMask},
                                                              {m_pConsumablesView.get(),
                                                               kConsumablesBandMask}},
      m_hRichEdit(host::LoadLibraryA("RichEd32.Dll")) {}

CDialogView::~CDialogView() {
    // Reset by hand, because members are otherwise destroyed only after this body, when the
    // library would already be freed.
    m_pConsumablesView.reset();
    m_pStatusBand.reset();
    if (m_hRichEdit != nullptr)
        host::FreeLibrary(m_hRichEdit);
}

int CDialogView::Create(host::HWND window, host::HMODULE module, const ViewContext& context) {
    m_hWnd = window;
    m_hModule = module;
    for (const ViewEntry& entry : m_Views)
        if (entry.view->Create(window, module, context) == 0)
            return 0;
    return 1;
}

void CDialogView::Release() {
    for (const ViewEntry& entry : m_Views)
        entry.view->Release();
}

void CDialogView::DrawItem(int controlId, host::DRAWITEMSTRUCT* item) {
    for (const ViewEntry& entry : m_Views)
        entry.view->DrawItem(controlId, item);
}

void CDialogView::FocusBack() {
    m_pStatusBand->RestoreCommandButtons(0);
    host::SetFocus(m_hWnd);
}

// The status must not be null: its number is read after the views have had it.
void CDialogView::SetStatus(CStatusObject* status) {
    for (const ViewEntry& entry : m_Views)
        entry.view->SetViewStatus(status);
    const host::DWORD number = StatusNumberOf(*status);
    // A repeated number leaves the focus alone, so regular updates do not pull it from the control
    // in use.
    if (number != m_dwLastStatusNo && m_hWnd != nullptr && host::GetActiveWindow() == m_hWnd)
        m_pStatusBand->View().SetDefaultFocus();
    m_dwLastStatusNo = number;
}

void CDialogView::ShowViews(int type) {
    for (const ViewEntry& entry : m_Views) {
        // For type 2 the status band's mask 12 gives 12 >> 2 & 1 = 1 and the consumables mask 8
        // gives 0, so only the first view is shown.
        const int shown = (entry.typeMask >> type & 1) != 0 ? 1 : 0;
        entry.view->Show(shown);
        entry.view->Enable(shown);
    }
}

// The views are stacked, so the widest one sets the width and the heights add up: 400 x 100 and
// 380 x 150 give 400 x 250 plus frame and caption. On false the outputs are untouched, and
// PlaceWindow relies on that to keep its own values.
bool CDialogView::GetSizeForType(int type, int* width, int* height) {
    if (type == 0)
        type = m_nDialogType;
    int widest = 0;
    int total = 0;
    bool any = false;
    for (const ViewEntry& entry : m_Views) {
        if ((entry.typeMask >> type & 1) == 0)
            continue;
        int w = 0;
        int h = 0;
        entry.view->GetSize(&w, &h);
        widest = std::max(widest, w);
        total += h;
        any = true;
    }
    if (!any)
        return false;
    *width = widest + 2 * host::GetSystemMetrics(host::SM_CXDLGFRAME);
    *height =
        total + host::GetSystemMetrics(host::SM_CYDLGFRAME) + host::GetSystemMetrics(host::SM_CYCAPTION);
    return true;
}

void CDialogView::Layout(int activate) {
    const int x = host::GetSystemMetrics(host::SM_CXDLGFRAME);
    // Starting with frame and caption makes y the window height once the loop is done, by the same
    // sum as in GetSizeForType.
    int y = host::GetSystemMetrics(host::SM_CYDLGFRAME) + host::GetSystemMetrics(host::SM_CYCAPTION);
    for (const ViewEntry& entry : m_Views) {
        if (entry.view->IsShown() == 0)
            continue;
        entry.view->MoveTo(x, y);
        int w = 0;
        int h = 0;
        entry.view->GetSize(&w, &h);
        y += h;
    }
    host::RECT rect{};
    host::GetWindowRect(m_hWnd, &rect);
    host::UINT flags = host::SWP_NOZORDER | host::SWP_NOMOVE;
    if (activate == 0)
        flags |= host::SWP_NOACTIVATE;
    host::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left, y, flags);
}

// Visibility comes before Layout, which skips views that are not shown. A type other than compact
// or expanded hides the window.
int CDialogView::ChangeDialogType(int type) {
    CTraceScope trace("CDialogView::ChangeDialogType", 0);
    TraceLine(trace, "Type : %d\n", type);
    const int previous = m_nDialogType;
    if (type == previous)
        return previous;
    ShowViews(type);
    switch (type) {
    case kDialogCompact:
        m_pStatusBand->ShowDetailButton(1);
        host::ShowWindow(m_hWnd, host::SW_SHOW);
        // Raised above every window once, without staying there.
        host::SetWindowPos(m_hWnd, host::HWND_TOPMOST, 0, 0, 0, 0, host::SWP_NOMOVE | host::SWP_NOSIZE);
        host::SetWindowPos(m_hWnd, host::HWND_NOTOPMOST, 0, 0, 0, 0, host::SWP_NOMOVE | host::SWP_NOSIZE);
        Layout(1);
        break;
    case kDialogExpanded:
        m_pStatusBand->ShowDetailButton(0);
        host::ShowWindow(m_hWnd, host::SW_SHOW);
        host::SetForegroundWindow(m_hWnd);
        Layout(1);
        break;
    default:
        host::ShowWindow(m_hWnd, host::SW_HIDE);
        m_pStatusBand->ShowDetailButton(0);
        Layout(0);
        break;
    }
    if (type != kDialogHidden)
        m_pStatusBand->View().SetDefaultFocus();
    // Stored last, so GetDialogType still answers the previous form while the steps above run.
    m_nDialogType = type;
    return previous;
}
