// The icon control that cycles through its icons every 500 ms.
#include "monitor/toolkit/CIconAnimator.h"

#include "monitor/toolkit/ControlSubclass.h"

#include "host/base/module/Module.h"
#include "host/dialog/Controls.h"
#include "host/gdi/ResourceImages.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <algorithm>
#include <new>

CIconAnimator::~CIconAnimator() {
    // The timer goes first, while the window handle is still at hand; then the window lets go of
    // this object.
    KillOwnTimer();
    UnsubclassControl(m_hWnd, WindowProc, m_pfnPrevProc);
}

void CIconAnimator::Attach(host::HWND window) {
    if (window != nullptr)
        m_hWnd = window;
    m_pfnPrevProc = SubclassControl(m_hWnd, this, WindowProc, m_pfnPrevProc);
}

void CIconAnimator::SetModule(host::HMODULE module) {
    m_hModule = module;
}

void CIconAnimator::SetIconList(int count, const host::DWORD* iconIds, int width, int height) {
    if (iconIds == nullptr)
        count = 0;
    count = std::max(count, 0);
    // The ids are copied, so the caller's array may be temporary. A null array, a negative count
    // or failed memory all end as an empty list, which leaves the icon on display unchanged.
    std::unique_ptr<host::DWORD[]> ids(new (std::nothrow) host::DWORD[static_cast<std::size_t>(count)]);
    if (!ids)
        count = 0;
    else
        std::copy(iconIds, iconIds + count, ids.get());
    m_pIconIds = std::move(ids);
    m_nIconCount = count;
    // The old timer is stopped even when the new list needs none, so a single icon stays still.
    KillOwnTimer();
    if (count > 1 && host::SetTimer(m_hWnd, kTimerId, kTimerPeriod, nullptr) != 0)
        m_nTimerId = kTimerId;
    m_nIndex = 0;
    // A size needs both numbers: if either is 0 both are stored as 0, which lets ShowIcon test the
    // width alone.
    if (width != 0 && height != 0) {
        m_nIconWidth = width;
        m_nIconHeight = height;
    } else {
        m_nIconWidth = 0;
        m_nIconHeight = 0;
    }
    if (count > 0)
        ShowIcon(0, m_hListIcon);
}

void CIconAnimator::ShowIcon(int index, UniqueIcon& made) {
    auto name = host::MAKEINTRESOURCEA(static_cast<host::WORD>(m_pIconIds[index] & 0xFFFF));
    host::HICON icon = nullptr;
    if (m_nIconWidth != 0) {
        icon = static_cast<host::HICON>(host::LoadImageA(m_hModule, name, host::IMAGE_ICON_TYPE, m_nIconWidth,
                                                         m_nIconHeight, host::LR_DEFAULTCOLOR));
    } else {
        icon = host::LoadIconA(m_hModule, name); // shared: never destroyed by us
    }
    // An icon that does not load leaves the control as it is.
    if (icon == nullptr)
        return;
    host::SendMessageA(m_hWnd, host::STM_SETICON, reinterpret_cast<host::WPARAM>(icon), 0);
    // The icon made before is destroyed only once the control no longer shows it.
    made.reset(m_nIconWidth != 0 ? icon : nullptr);
}

void CIconAnimator::Step() {
    // With two icons the index runs 0, 1, 0. WindowProc calls this only with two or more, so the
    // division is never by zero.
    m_nIndex = (m_nIndex + 1) % m_nIconCount;
    ShowIcon(m_nIndex, m_hStepIcon);
    // Erased as well, so that transparent parts of the new icon do not show the old one.
    host::InvalidateRect(m_hWnd, nullptr, host::TRUE);
}

void CIconAnimator::KillOwnTimer() {
    if (m_nTimerId != 0 && host::IsWindow(m_hWnd))
        host::KillTimer(m_hWnd, m_nTimerId);
    // Cleared even when the window is gone; with 0 here WindowProc ignores a timer message still
    // in the queue.
    m_nTimerId = 0;
}

host::LRESULT CIconAnimator::WindowProc(host::HWND window, host::UINT msg, host::WPARAM wParam,
                                        host::LPARAM lParam) {
    auto* self = SubclassObject<CIconAnimator>(window);
    if (self == nullptr)
        return host::DefWindowProcA(window, msg, wParam, lParam);
    // Timers with another id are left to the previous procedure.
    if (msg == host::WM_TIMER && self->m_nTimerId != 0 && wParam == self->m_nTimerId &&
        self->m_nIconCount >= 2)
        self->Step();
    return CallPrevious(self->m_pfnPrevProc, window, msg, wParam, lParam);
}
