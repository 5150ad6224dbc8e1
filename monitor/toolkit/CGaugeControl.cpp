// The level gauge: a static control painting a bar in proportion to its value.
#include "monitor/toolkit/CGaugeControl.h"

#include "monitor/toolkit/ControlSubclass.h"
#include "monitor/toolkit/GdiHandles.h"

#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <algorithm>

namespace {

bool SameRect(const host::RECT& a, const host::RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// FillRect leaves out the right and bottom edges, so two rectangles that share an edge neither
// overlap nor leave a gap. The brush is freed on return.
void Fill(host::HDC dc, const host::RECT& rect, host::COLORREF colour) {
    UniqueBrush brush(host::CreateSolidBrush(colour));
    host::FillRect(dc, &rect, brush.get());
}

} // namespace

CGaugeControl::CGaugeControl()
    : m_crBar(host::GetSysColor(host::COLOR_WINDOWTEXT)), m_crBack(host::GetSysColor(host::COLOR_WINDOW)) {}

CGaugeControl::~CGaugeControl() {
    // The window must stop calling WindowProc before the object it would look up is gone.
    UnsubclassControl(m_hWnd, WindowProc, m_pfnPrevProc);
}

void CGaugeControl::Attach(host::HWND window) {
    if (window != nullptr)
        m_hWnd = window;
    m_pfnPrevProc = SubclassControl(m_hWnd, this, WindowProc, m_pfnPrevProc);
    host::GetClientRect(m_hWnd, &m_rcClient);
    Recompute();
}

void CGaugeControl::SetBarColour(host::COLORREF colour, int redraw) {
    m_crBar = colour;
    Recompute();
    Redraw(redraw);
}

void CGaugeControl::SetBackColour(host::COLORREF colour, int redraw) {
    m_crBack = colour;
    Recompute();
    Redraw(redraw);
}

void CGaugeControl::SetDirection(int direction, int redraw) {
    m_nDirection = direction;
    Recompute();
    Redraw(redraw);
}

void CGaugeControl::SetValue(int value, int redraw) {
    m_nValue = value;
    Recompute();
    Redraw(redraw);
}

void CGaugeControl::Redraw(int redraw) {
    // No erase is asked for: Paint covers the whole client area, and erasing first would only
    // flicker.
    if (redraw != 0)
        host::InvalidateRect(m_hWnd, nullptr, host::FALSE);
}

void CGaugeControl::Recompute() {
    // `from` and `to` are the first and last pixel along the growing direction, both inclusive,
    // hence the - 1 on right and bottom. For right to left and bottom to top, `to` is the smaller
    // one.
    const host::RECT& c = m_rcClient;
    int from = c.left;
    int to = c.right - 1;
    switch (m_nDirection) {
    case kTopToBottom:
        from = c.top;
        to = c.bottom - 1;
        break;
    case kRightToLeft:
        from = c.right - 1;
        to = c.left;
        break;
    case kBottomToTop:
        from = c.bottom - 1;
        to = c.top;
        break;
    default:
        break;
    }
    int value = std::min(m_nValue, m_nMaximum);
    // Values outside the range are clamped. The flag is needed because the formula gives position
    // = from at the minimum, which would still fill one pixel; Paint then ignores both parts and
    // draws background only.
    if (value <= m_nMinimum) {
        m_bAtMinimum = 1;
        value = m_nMinimum;
    } else {
        m_bAtMinimum = 0;
    }
    // Integer division truncates toward zero, also for the bars that grow toward smaller coordinates.
    int position = from + (value - m_nMinimum) * (to - from) / (m_nMaximum - m_nMinimum);
    // With a client 200 wide and value 50, left to right gives 0 + 50 * 199 / 100 = 99, so the
    // filled part ends and the empty part starts at 100. Right to left gives 199 - 99 = 100, and
    // the filled part runs from 100 to the right edge.
    m_rcFilled = c;
    m_rcEmpty = c;
    switch (m_nDirection) {
    case kTopToBottom:
        m_rcFilled.bottom = position + 1;
        m_rcEmpty.top = position + 1;
        break;
    case kRightToLeft:
        m_rcFilled.left = position;
        m_rcEmpty.right = position;
        break;
    case kBottomToTop:
        m_rcFilled.top = position;
        m_rcEmpty.bottom = position;
        break;
    default:
        m_rcFilled.right = position + 1;
        m_rcEmpty.left = position + 1;
        break;
    }
}

void CGaugeControl::Paint() {
    host::RECT client{};
    host::GetClientRect(m_hWnd, &client);
    // Catches a size that changed without WM_SIZE reaching WindowProc, for example before the
    // control was subclassed.
    if (!SameRect(client, m_rcClient)) {
        m_rcClient = client;
        Recompute();
    }
    host::HDC dc = host::GetDC(m_hWnd);
    if (m_bAtMinimum != 0) {
        Fill(dc, m_rcClient, m_crBack);
    } else {
        Fill(dc, m_rcEmpty, m_crBack);
        Fill(dc, m_rcFilled, m_crBar);
    }
    host::ReleaseDC(m_hWnd, dc);
}

host::LRESULT CGaugeControl::WindowProc(host::HWND window, host::UINT msg, host::WPARAM wParam,
                                        host::LPARAM lParam) {
    auto* self = SubclassObject<CGaugeControl>(window);
    if (self == nullptr)
        return host::DefWindowProcA(window, msg, wParam, lParam);
    // The message still goes on to the previous procedure below, unlike WM_PAINT, which has
    // already been passed on inside its branch.
    if (msg == host::WM_SIZE) {
        host::GetClientRect(window, &self->m_rcClient);
        self->Recompute();
        host::InvalidateRect(window, nullptr, host::FALSE);
    } else if (msg == host::WM_PAINT) {
        // The control's own painting runs inside this paint cycle, so it finds nothing left to paint;
        // the bar is then drawn over the whole control.
        host::PAINTSTRUCT paint{};
        host::BeginPaint(window, &paint);
        CallPrevious(self->m_pfnPrevProc, window, msg, wParam, lParam);
        self->Paint();
        host::EndPaint(window, &paint);
        return 0;
    }
    return CallPrevious(self->m_pfnPrevProc, window, msg, wParam, lParam);
}
