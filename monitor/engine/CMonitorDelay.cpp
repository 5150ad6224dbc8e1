// The one-second pause before a background monitor starts, served by a hidden window whose class lets
// cleanup mode find background monitors.
#include "monitor/engine/CMonitor.h"

#include "monitor/bidi/CTraceScope.h"

#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

namespace {

constexpr const char* kDelayClassName = "ORB3V3SBackMon01WClass";
constexpr const char* kDelayWindowTitle = "ORB3S BackMon";
constexpr host::UINT kPauseMs = 1000;

} // namespace

int CMonitor::DelaySleep(host::HINSTANCE instance) {
    CTraceScope trace("CMonitor::DelaySleep", 0);
    host::WNDCLASSA wc = {};
    wc.style = host::CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = DelayWndProc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<host::HBRUSH>(static_cast<host::UINT_PTR>(1));
    wc.lpszClassName = kDelayClassName;
    // A class left from an earlier start in this process serves as well.
    host::WNDCLASSA existing = {};
    if (host::RegisterClassA(&wc) == 0 && host::GetClassInfoA(instance, kDelayClassName, &existing) == 0)
        return 0;
    m_bPausing = true;
    m_hDelayWnd = host::CreateWindowExA(
        0, kDelayClassName, kDelayWindowTitle, host::WS_OVERLAPPED | host::WS_MINIMIZE, host::CW_USEDEFAULT,
        host::CW_USEDEFAULT, host::CW_USEDEFAULT, host::CW_USEDEFAULT, nullptr, nullptr, instance, this);
    if (m_hDelayWnd == nullptr) {
        m_bPausing = false;
        return 0;
    }
    host::MSG msg;
    while (host::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        host::TranslateMessage(&msg);
        host::DispatchMessageA(&msg);
    }
    m_bPausing = false;
    // The window stays (hidden) while this copy monitors, so that cleanup mode finds it by its class;
    // the destructor ends it.
    return 1;
}

host::LRESULT CMonitor::DelayWndProc(host::HWND window, host::UINT message, host::WPARAM wParam,
                                     host::LPARAM lParam) {
    auto* self = reinterpret_cast<CMonitor*>(host::GetWindowLongPtrA(window, host::GWLP_USERDATA));
    switch (message) {
    case host::WM_CREATE: {
        CTraceScope trace("WM_CREATE On CMonitor::DelayWndProc", 0);
        const auto* create = reinterpret_cast<const host::CREATESTRUCTA*>(lParam);
        host::SetWindowLongPtrA(window, host::GWLP_USERDATA,
                                reinterpret_cast<host::LONG_PTR>(create->lpCreateParams));
        if (host::SetTimer(window, kDelayTimerId, kPauseMs, nullptr) == 0) {
            TraceLine(trace, "It fails to set Timeout timer.\n");
            host::PostQuitMessage(0);
        }
        return 0;
    }
    case host::WM_TIMER: {
        CTraceScope trace("WM_TIMER   On CMonitor::DelayWndProc", 0);
        host::KillTimer(window, kDelayTimerId);
        if (self != nullptr && self->m_bPausing)
            host::PostQuitMessage(0);
        return 0;
    }
    case host::WM_DESTROY:
        // A WM_CLOSE during the pause destroys the window before its timer ticks: the pause ends with it
        // instead of waiting for ever. After the pause the loop is the status window's, left alone.
        if (self != nullptr) {
            self->m_hDelayWnd = nullptr;
            if (self->m_bPausing)
                host::PostQuitMessage(0);
        }
        break;
    default:
        break;
    }
    return host::DefWindowProcA(window, message, wParam, lParam);
}
