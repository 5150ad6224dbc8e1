// The detail dialog: the trouble-shooting pages of a resource, one page at a time.
#include "monitor/window/CDetailDialog.h"

#include "monitor/window/CMessageDialog.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/startup/CPrinterProfile.h"
#include "monitor/toolkit/ResourceModule.h"

#include "host/dialog/Controls.h"
#include "host/dialog/Dialog.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageBox.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <cstdio>
#include <cstring>

namespace {

// Reads a resource into page records and a title, then runs a dialog that shows one record's text,
// pictures and buttons at a time. ShowResource parses before it calls Run, so the window messages
// find the pages ready. OnAttach must have bound the controls before OnInitDialog measures the
// picture and shows page 0; after that the Previous and Next commands move m_nCurrentPage and call
// ShowPage again. A resource with a page count of zero goes through ShowMessageInstead and never
// reaches ShowPage.
constexpr int kTextSize = 4096; // room for the longest page text

// Joins the bytes low first, whatever the alignment or the machine's byte order: 03 01 gives
// 0x0103, or 259.
host::WORD WordAt(const host::BYTE* data) {
    return static_cast<host::WORD>(data[0] | data[1] << 8);
}

// An id without a string leaves the zeroed buffer and so gives an empty text, which callers take
// as nothing to show. Text that does not fit in the buffer is cut.
std::string LoadText(host::UINT id) {
    char buffer[kTextSize] = {};
    host::LoadStringA(GetResourceModule(), id, buffer, sizeof buffer);
    return buffer;
}

// Gives an empty string rather than null when no profile is set, so callers can pass the result
// straight on.
const char* DriverName() {
    const CPrinterProfile* profile = GetPrinterProfile();
    return profile != nullptr ? profile->m_szDriverName : "";
}

} // namespace

CDetailDialog::CDetailDialog(host::HWND owner) : CDialogBase(kTemplateId, owner) {}

CDetailDialog::~CDetailDialog() = default;

// ReadResource copies all it needs into members, so nothing points into the resource data while
// the dialog runs. The same object can show another resource later, since each read starts by
// clearing the last one.
int CDetailDialog::ShowResource(host::HRSRC resource, int) {
    CTraceScope trace("CDetailDialog::ShowResource", 0);
    host::HMODULE module = GetResourceModule();
    host::HGLOBAL loaded = resource != nullptr ? host::LoadResource(module, resource) : nullptr;
    const auto* data = static_cast<const host::BYTE*>(host::LockResource(loaded));
    if (data == nullptr || !ReadResource(data, host::SizeofResource(module, resource))) {
        TraceLine(trace, "resource not shown\n");
        return -1;
    }
    m_hResource = resource;
    return Run();
}

// The page count, the records and the title; a resource shorter than its count says is not shown,
// and a title without its NUL ends with the resource.
bool CDetailDialog::ReadResource(const host::BYTE* data, host::DWORD size) {
    m_Pages.clear();
    m_strTitle.clear();
    m_wMessageId = 0;
    if (size < 2)
        return false;
    m_nPageCount = WordAt(data);
    // Without pages, the word after the count is a string id. A resource that ends before it is
    // still accepted, with id 0 for no message.
    if (m_nPageCount == 0) {
        m_wMessageId = size >= 4 ? WordAt(data + 2) : 0;
        return true;
    }
    // The title follows the records: three pages put it at 2 + 8 * 3 = 26. The size check also
    // covers the record reads in the loop below; a resource of exactly 26 bytes passes with an
    // empty title.
    const host::DWORD titleOffset = 2 + 8 * static_cast<host::DWORD>(m_nPageCount);
    if (size < titleOffset)
        return false;
    for (int page = 0; page < m_nPageCount; ++page) {
        const host::BYTE* record = data + 2 + 8 * page;
        m_Pages.push_back({WordAt(record), WordAt(record + 2), WordAt(record + 4), WordAt(record + 6)});
    }
    const auto* title = reinterpret_cast<const char*>(data + titleOffset);
    m_strTitle.assign(title, strnlen(title, size - titleOffset));
    return true;
}

void CDetailDialog::Close() {
    host::EndDialog(m_hWnd, 1);
    host::PostQuitMessage(1);
}

void CDetailDialog::OnAttach(host::HWND window) {
    // The dialog is made anew for every run: the picture control starts empty on the new control.
    m_Picture.StopFrames();
    m_Picture.SetPicture(0);
    m_Picture.Attach(host::GetDlgItem(window, kPictureControl));
    // These handles belong to this run's window and are fetched again for the next one; ShowPage
    // relies on them.
    m_hOkButton = host::GetDlgItem(window, host::IDOK);
    m_hPreviousButton = host::GetDlgItem(window, kPreviousButton);
    m_hNextButton = host::GetDlgItem(window, kNextButton);
}

int CDetailDialog::DialogProc(host::HWND, host::UINT msg, host::WPARAM wParam, host::LPARAM) {
    switch (msg) {
    case host::WM_INITDIALOG:
        return OnInitDialog();
    case host::WM_COMMAND:
        switch (host::LOWORD(wParam)) {
        case host::IDOK:
            Close();
            return 1;
        case kPreviousButton:
            // The index stays within 0 and m_nPageCount - 1; at either end the command just shows
            // the same page again.
            if (m_nCurrentPage > 0)
                --m_nCurrentPage;
            ShowPage();
            return 1;
        case kNextButton:
            if (m_nCurrentPage < m_nPageCount - 1)
                ++m_nCurrentPage;
            ShowPage();
            return 1;
        default:
            return 0;
        }
    case host::WM_CLOSE:
        Close();
        return 1;
    // The object can outlive its window, so the animation and the font end here and not in the
    // destructor.
    case host::WM_DESTROY:
        m_Picture.StopFrames();
        m_hTextFont.reset();
        return 1;
    default:
        return 0;
    }
}

int CDetailDialog::OnInitDialog() {
    CTraceScope trace("CDetailDialog::OnInitDialog", 0);
    m_nCurrentPage = 0;
    // Returning here skips the ShowWindow call below, which is why the dialog stays unseen.
    if (m_nPageCount == 0) {
        ShowMessageInstead();
        return 1;
    }
    // The drawing size comes from the control as the template laid it out, and is set before
    // ShowPage hands over the first frames.
    host::RECT pictureRect{};
    host::GetClientRect(m_Picture.m_hWnd, &pictureRect);
    m_Picture.SetDrawSize(pictureRect.right - pictureRect.left, pictureRect.bottom - pictureRect.top);
    SetTitle();
    SetTextFont();
    ShowPage();
    host::ShowWindow(m_hWnd, host::SW_SHOW);
    // The focus is the page's default button, set by ShowPage: the dialog manager must not move it.
    return 0;
}

// A resource without pages: its message in the message dialog, then this dialog ends unseen. A
// message that is empty leaves nothing to show, and the dialog ends at once the same way.
void CDetailDialog::ShowMessageInstead() {
    const std::string message = m_wMessageId != 0 ? LoadText(m_wMessageId) : std::string();
    if (!message.empty()) {
        CMessageDialog dialog(m_hWnd);
        dialog.ShowText(message.c_str(), DriverName());
    }
    // Ends the dialog directly, not through the virtual Close, so an override of Close does not
    // run on this path.
    host::EndDialog(m_hWnd, 1);
    host::PostQuitMessage(1);
}

// With a title control, the caption holds the driver name and the control the title. Without one,
// the caption holds both: title "Jam" and driver "NV" give "Jam : NV".
void CDetailDialog::SetTitle() {
    host::HWND title = host::GetDlgItem(m_hWnd, kTitleControl);
    if (title != nullptr) {
        host::SetWindowTextA(m_hWnd, DriverName());
        host::SetWindowTextA(title, m_strTitle.c_str());
        return;
    }
    host::SetWindowTextA(m_hWnd, (m_strTitle + " : " + DriverName()).c_str());
}

// The page text in the resource library's text face, at the size and style the dialog gave it.
void CDetailDialog::SetTextFont() {
    const std::string face = LoadText(kTextFontFace);
    host::HWND text = host::GetDlgItem(m_hWnd, kTextControl);
    // The control's current font serves as the pattern: only the face name is replaced. If any
    // step fails, the control keeps the font it has.
    auto font = reinterpret_cast<host::HGDIOBJ>(host::SendMessageA(text, host::WM_GETFONT, 0, 0));
    if (face.empty() || font == nullptr)
        return;
    host::LOGFONTA logFont{};
    if (host::GetObjectA(font, sizeof logFont, &logFont) == 0)
        return;
    std::snprintf(logFont.lfFaceName, sizeof logFont.lfFaceName, "%s", face.c_str());
    // The control uses this font without owning it, so m_hTextFont has to keep it alive as long as
    // the window shows text.
    m_hTextFont.reset(host::CreateFontIndirectA(&logFont));
    if (m_hTextFont)
        host::SendMessageA(text, host::WM_SETFONT, reinterpret_cast<host::WPARAM>(m_hTextFont.get()),
                           host::TRUE);
}

void CDetailDialog::ShowPage() {
    if (m_nCurrentPage < 0 || m_nCurrentPage >= static_cast<int>(m_Pages.size()))
        return;
    const DetailPage& page = m_Pages[static_cast<std::size_t>(m_nCurrentPage)];
    const std::string text = LoadText(page.wTextId);
    host::HWND textControl = host::GetDlgItem(m_hWnd, kTextControl);
    // Only a template with the title control hides an empty text; in the other layout the control
    // stays visible and is merely blank.
    if (host::GetDlgItem(m_hWnd, kTitleControl) != nullptr) {
        host::ShowWindow(textControl, text.empty() ? host::SW_HIDE : host::SW_SHOW);
        host::EnableWindow(textControl, text.empty() ? host::FALSE : host::TRUE);
    }
    host::SetWindowTextA(textControl, text.c_str());
    char counter[32] = {};
    // The index counts from zero and the display from one: index 0 of three pages shows "1/3".
    std::snprintf(counter, sizeof counter, "%d/%d", m_nCurrentPage + 1, m_nPageCount);
    host::SetDlgItemTextA(m_hWnd, kCounterControl, counter);

    // A page's pictures have consecutive ids: a first id of 400 and a count of 3 give the frames
    // 400, 401 and 402.
    if (page.wPictureCount > 0) {
        std::vector<int> pictures;
        for (int i = 0; i < page.wPictureCount; ++i)
            pictures.push_back(page.wFirstPictureId + i);
        m_Picture.SetFrames(static_cast<int>(pictures.size()), pictures.data());
        host::ShowWindow(m_Picture.m_hWnd, host::SW_SHOW);
    } else {
        // The frames of the page before are stopped before the picture is emptied, so that the
        // animation does not go on behind the hidden control.
        m_Picture.StopFrames();
        m_Picture.SetPicture(0);
        host::ShowWindow(m_Picture.m_hWnd, host::SW_HIDE);
    }

    // The record's flags decide, not the page's position: wButtons 3 enables OK and Next, 6
    // enables Next and Previous.
    host::EnableWindow(m_hPreviousButton, (page.wButtons & kPreviousFlag) != 0 ? host::TRUE : host::FALSE);
    host::EnableWindow(m_hNextButton, (page.wButtons & kNextFlag) != 0 ? host::TRUE : host::FALSE);
    host::EnableWindow(m_hOkButton, (page.wButtons & kOkFlag) != 0 ? host::TRUE : host::FALSE);
    // Must follow the enabling above, whose outcome it reads. While Next is available Enter leads
    // through the pages; on a page without it Enter presses OK.
    if (host::IsWindowEnabled(m_hNextButton))
        MakeDefault(m_hNextButton, m_hOkButton);
    else
        MakeDefault(m_hOkButton, m_hNextButton);
    host::InvalidateRect(m_hWnd, nullptr, host::TRUE);
}

// Enter presses `button`: it is drawn as the default, takes the focus, and `other` goes plain.
void CDetailDialog::MakeDefault(host::HWND button, host::HWND other) {
    host::SendMessageA(button, host::BM_SETSTYLE, host::BS_DEFPUSHBUTTON, host::TRUE);
    host::SendMessageA(other, host::BM_SETSTYLE, host::BS_PUSHBUTTON, host::TRUE);
    // The style changes only the look; this message tells the dialog manager which id Enter stands
    // for.
    host::SendMessageA(m_hWnd, host::DM_SETDEFID, static_cast<host::WPARAM>(host::GetDlgCtrlID(button)), 0);
    // Moving the focus also takes it off a button that was just disabled, such as Next on arriving
    // at a page without it, where it would leave the keyboard dead.
    host::SetFocus(button);
}
