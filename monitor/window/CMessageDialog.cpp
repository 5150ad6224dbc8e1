// The message dialog: one text in a plain dialog grown to fit it, OK at its bottom centre.
#include "monitor/window/CMessageDialog.h"

#include "monitor/bidi/CTraceScope.h"

#include "host/dialog/Dialog.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Text.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageBox.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <algorithm>
#include <string_view>

namespace {

int WidthOf(const host::RECT& rect) {
    return rect.right - rect.left;
}

int HeightOf(const host::RECT& rect) {
    return rect.bottom - rect.top;
}

} // namespace

CMessageDialog::CMessageDialog(host::HWND owner) : CDialogBase(kTemplateId, owner) {}

CMessageDialog::~CMessageDialog() = default;

// Null becomes an empty string. The copies are members because OnInitDialog reads them while Run
// is under way.
int CMessageDialog::ShowText(const char* text, const char* caption) {
    m_strText = text != nullptr ? text : "";
    m_strCaption = caption != nullptr ? caption : "";
    return Run();
}

void CMessageDialog::Close() {
    host::EndDialog(m_hWnd, 1);
    host::PostQuitMessage(1);
}

void CMessageDialog::OnAttach(host::HWND window) {
    m_hText = host::GetDlgItem(window, kTextControl);
    m_hOkButton = host::GetDlgItem(window, host::IDOK);
}

int CMessageDialog::DialogProc(host::HWND, host::UINT msg, host::WPARAM wParam, host::LPARAM) {
    switch (msg) {
    case host::WM_INITDIALOG:
        return OnInitDialog();
    case host::WM_CLOSE:
        Close();
        return 1;
    case host::WM_COMMAND:
        if (host::LOWORD(wParam) != host::IDOK)
            return 0;
        Close();
        return 1;
    default:
        return 0;
    }
}

int CMessageDialog::OnInitDialog() {
    CTraceScope trace("CMessageDialog::OnInitDialog", 0);
    host::GetWindowRect(m_hWnd, &m_rcDialog);
    host::GetWindowRect(m_hText, &m_rcText);
    host::GetWindowRect(m_hOkButton, &m_rcOkButton);
    host::SetWindowTextA(m_hWnd, m_strCaption.c_str());

    // A text that fits leaves the template's layout alone; the dialog is never made smaller.
    const host::SIZE growth = MeasureGrowth();
    if (growth.cx > 0 || growth.cy > 0)
        Grow(growth.cx, growth.cy);
    host::SetWindowTextA(m_hText, m_strText.c_str());
    // Shown only after sizing and filling, so the window does not visibly jump.
    host::ShowWindow(m_hWnd, host::SW_SHOW);
    return 1;
}

host::SIZE CMessageDialog::MeasureGrowth() const {
    host::HDC dc = host::GetDC(m_hText);
    auto font = reinterpret_cast<host::HGDIOBJ>(host::SendMessageA(m_hText, host::WM_GETFONT, 0, 0));
    // Measured in the control's own font, since a fresh device context has another one selected
    // and would give other widths.
    host::HGDIOBJ previous = font != nullptr ? host::SelectObject(dc, font) : nullptr;
    host::TEXTMETRICA metrics{};
    host::GetTextMetricsA(dc, &metrics);

    // Each line feed ends a line; a text ending in one has no empty line after it.
    int widest = 0;
    int lines = 0;
    std::string_view rest = m_strText;
    while (!rest.empty()) {
        // Without a further line feed, find answers npos and the minimum turns it into the
        // remaining length. "ab\ncd" gives end 2 and drops 3 characters, then end 2 again and
        // drops the last 2: two lines.
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        host::SIZE extent{};
        host::GetTextExtentPoint32A(dc, rest.data(), static_cast<int>(end), &extent);
        widest = std::max(widest, static_cast<int>(extent.cx));
        ++lines;
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    // The control's font is taken out of the device context before that is released.
    if (previous != nullptr)
        host::SelectObject(dc, previous);
    host::ReleaseDC(m_hText, dc);

    host::SIZE growth{};
    // A widest line of 300 in a control 250 wide gives 50. Five lines of height 16 need 80, so a
    // control 60 high gives 20.
    growth.cx = std::max(0, widest - WidthOf(m_rcText));
    growth.cy = std::max(0, lines * static_cast<int>(metrics.tmHeight) - HeightOf(m_rcText));
    return growth;
}

void CMessageDialog::Grow(int dx, int dy) {
    // A text the screen cannot hold keeps the template's size.
    if (WidthOf(m_rcDialog) + dx > host::GetSystemMetrics(host::SM_CXSCREEN) ||
        HeightOf(m_rcDialog) + dy > host::GetSystemMetrics(host::SM_CYSCREEN))
        return;
    // OK's place in client coordinates, taken before the dialog moves; it then stays at the bottom
    // centre: half the growth to the right, the whole growth down.
    host::POINT okPlace{m_rcOkButton.left, m_rcOkButton.top};
    host::ScreenToClient(m_hWnd, &okPlace);
    // Moving by half the growth keeps the dialog's centre in place: with dx 50 the left edge goes
    // 25 to the left.
    host::MoveWindow(m_hWnd, m_rcDialog.left - dx / 2, m_rcDialog.top - dy / 2, WidthOf(m_rcDialog) + dx,
                     HeightOf(m_rcDialog) + dy, host::TRUE);
    // The text control takes the whole growth while its top left corner stays where it is.
    host::SetWindowPos(m_hText, nullptr, 0, 0, WidthOf(m_rcText) + dx, HeightOf(m_rcText) + dy,
                       host::SWP_NOMOVE | host::SWP_NOZORDER);
    host::SetWindowPos(m_hOkButton, nullptr, okPlace.x + dx / 2, okPlace.y + dy, 0, 0,
                       host::SWP_NOSIZE | host::SWP_NOZORDER);
}
