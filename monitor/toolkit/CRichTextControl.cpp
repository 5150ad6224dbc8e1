// The read-only rich edit message display: its font, background and the keys it lets through.
#include "monitor/toolkit/CRichTextControl.h"

#include "monitor/toolkit/ControlSubclass.h"

#include "host/base/SystemInfo.h"
#include "host/dialog/RichEdit.h"
#include "host/dialog/RichEditLanguage.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/KeyState.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <cstring>

namespace {

constexpr host::BYTE kProofQuality = 2; // PROOF_QUALITY

bool IsNt5OrLater() {
    host::OSVERSIONINFOA version{};
    // GetVersionExA fails unless the structure states its size.
    version.dwOSVersionInfoSize = sizeof version;
    return host::GetVersionExA(&version) && version.dwPlatformId == host::VER_PLATFORM_WIN32_NT &&
           version.dwMajorVersion >= 5;
}

int PixelsPerInchY(host::HWND window) {
    host::HDC dc = host::GetDC(window);
    int pixels = host::GetDeviceCaps(dc, host::LOGPIXELSY);
    host::ReleaseDC(window, dc);
    // The fallback also keeps the divisor in SetCharFormat from being 0.
    return pixels > 0 ? pixels : 96;
}

} // namespace

bool IsPassedKey(host::WPARAM virtualKey) {
    // A list of what may pass: any key not named here, Delete and Backspace among them, is
    // refused.
    switch (virtualKey) {
    case host::VK_TAB:
    case host::VK_PRIOR:
    case host::VK_NEXT:
    case host::VK_END:
    case host::VK_HOME:
    case host::VK_LEFT:
    case host::VK_UP:
    case host::VK_RIGHT:
    case host::VK_DOWN:
    case 0x41:
    case 0x43:
    case 0x61:
    case 0x63:
        return true;
    default:
        return false;
    }
}

CRichTextControl::~CRichTextControl() {
    UnsubclassControl(m_hWnd, WindowProc, m_pfnPrevProc);
}

int CRichTextControl::Attach(host::HWND window) {
    // A second call is refused, so the first window's saved procedure is not overwritten.
    if (m_hWnd != nullptr || window == nullptr)
        return 0;
    m_hWnd = window;
    m_pfnPrevProc = SubclassControl(m_hWnd, this, WindowProc, m_pfnPrevProc);
    return 1;
}

int CRichTextControl::SetFont(host::HFONT font) {
    if (font == nullptr)
        font = reinterpret_cast<host::HFONT>(
            host::SendMessageA(host::GetParent(m_hWnd), host::WM_GETFONT, 0, 0));
    // The dialog answers WM_GETFONT with null when it uses the system font, so this case can occur
    // in practice.
    if (font == nullptr) {
        host::LOGFONTA made{};
        // A negative height means character height without internal leading: 9 points at 96 pixels
        // per inch give -12.
        made.lfHeight = -host::MulDiv(9, PixelsPerInchY(m_hWnd), 72);
        made.lfCharSet = host::DEFAULT_CHARSET;
        made.lfQuality = kProofQuality;
        made.lfPitchAndFamily = host::FF_ROMAN;
        m_hFont.reset(host::CreateFontIndirectA(&made));
        if (!m_hFont)
            return 0;
        // The control only borrows the handle, so m_hFont must keep the font alive as long as it
        // is in use.
        host::SendMessageA(m_hWnd, host::WM_SETFONT, reinterpret_cast<host::WPARAM>(m_hFont.get()),
                           host::TRUE);
        return 1;
    }
    host::LOGFONTA log{};
    // Only the description is read; the caller's font handle is not passed on to the control.
    if (host::GetObjectA(font, sizeof log, &log) == 0)
        return 0;
    return SetCharFormat(log);
}

int CRichTextControl::SetCharFormat(const host::LOGFONTA& font) {
    host::CHARFORMATA format{};
    format.cbSize = sizeof format;
    // Starts from the current default, so the text colour, which the mask below includes, is
    // written back unchanged.
    host::SendMessageA(m_hWnd, host::EM_GETCHARFORMAT, host::SCF_DEFAULT,
                       reinterpret_cast<host::LPARAM>(&format));
    format.cbSize = sizeof format;
    format.dwEffects &= ~host::CFE_BOLD;
    format.bCharSet = font.lfCharSet;
    format.bPitchAndFamily = font.lfPitchAndFamily;
    // The copy fills the whole field, so the last byte is then forced to zero to end the name.
    std::memcpy(format.szFaceName, font.lfFaceName, sizeof format.szFaceName);
    format.szFaceName[sizeof format.szFaceName - 1] = '\0';
    // A character height (negative) counts in the dialog's pixels; a positive height is taken as points.
    int points =
        font.lfHeight < 0 ? -font.lfHeight * 72 / PixelsPerInchY(host::GetParent(m_hWnd)) : font.lfHeight;
    // Rich edit counts in twentieths of a point. A height of -12 at 96 pixels per inch is 12 * 72
    // / 96 = 9 points, so 180; -13 gives 9.75, cut to 9, and so 180 as well.
    format.yHeight = 20 * points;
    // Only masked attributes are changed: CFM_BOLD makes the cleared bold bit count, while italic
    // and underline stay as they were.
    format.dwMask = host::CFM_SIZE | host::CFM_COLOR | host::CFM_FACE | host::CFM_CHARSET | host::CFM_BOLD;
    auto result = host::SendMessageA(m_hWnd, host::EM_SETCHARFORMAT, host::SCF_DEFAULT,
                                     reinterpret_cast<host::LPARAM>(&format));
    // Texts in other scripts are then drawn in the user-interface font instead of a substitute.
    if (IsNt5OrLater()) {
        // The present options are read first so that adding one flag leaves the others set.
        auto options = host::SendMessageA(m_hWnd, host::EM_GETLANGOPTIONS, 0, 0);
        host::SendMessageA(m_hWnd, host::EM_SETLANGOPTIONS, 0, options | host::IMF_UIFONTS);
    }
    return result != 0 ? 1 : 0;
}

void CRichTextControl::SetBackground(host::COLORREF colour) {
    // The zero wParam makes the control use the given colour instead of the system's window
    // background.
    host::SendMessageA(m_hWnd, host::EM_SETBKGNDCOLOR, 0, static_cast<host::LPARAM>(colour));
}

host::LRESULT CRichTextControl::WindowProc(host::HWND window, host::UINT msg, host::WPARAM wParam,
                                           host::LPARAM lParam) {
    auto* self = SubclassObject<CRichTextControl>(window);
    if (self == nullptr)
        return host::DefWindowProcA(window, msg, wParam, lParam);
    // Typing, deleting and pasting are swallowed: the text is the program's.
    if (msg == host::WM_KEYDOWN && !IsPassedKey(wParam))
        return 0;
    // Everything else, such as mouse selection, scrolling and the keys let through, is left to the
    // rich edit control.
    return CallPrevious(self->m_pfnPrevProc, window, msg, wParam, lParam);
}
