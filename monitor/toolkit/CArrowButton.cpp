// The status window's owner-drawn detail button: a 3D border, a downward triangle and its caption.
#include "monitor/toolkit/CArrowButton.h"

#include "monitor/toolkit/ControlSubclass.h"
#include "monitor/toolkit/GdiHandles.h"
#include "monitor/toolkit/ResourceModule.h"

#include "host/base/module/Resource.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Text.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

namespace {

// RECT edges on the right and bottom are exclusive, so each side moves in by the same number of
// pixels: {0, 0, 80, 24} inset by 4 gives {4, 4, 76, 20}.
host::RECT Inset(host::RECT rect, int by) {
    return host::RECT{rect.left + by, rect.top + by, rect.right - by, rect.bottom - by};
}

void Frame(host::HDC dc, const host::RECT& rect, int colourIndex) {
    // System colour brushes belong to the system, so this one is neither kept nor deleted.
    host::FrameRect(dc, &rect, host::GetSysColorBrush(colourIndex));
}

void Line(host::HDC dc, host::POINT from, host::POINT to, int colourIndex) {
    // LineTo leaves out its end pixel, so `to` itself is not painted. The old pen goes back into
    // the DC before `pen` is destroyed, because GDI does not delete a pen that is still selected.
    UniquePen pen(host::CreatePen(host::PS_SOLID, 1, host::GetSysColor(colourIndex)));
    host::HGDIOBJ previous = host::SelectObject(dc, pen.get());
    host::MoveToEx(dc, from.x, from.y, nullptr);
    host::LineTo(dc, to.x, to.y);
    host::SelectObject(dc, previous);
}

// A one-pixel line along an edge of a rectangle, inclusive of both ends.
void EdgeFill(host::HDC dc, int left, int top, int right, int bottom, int colourIndex) {
    host::RECT edge{left, top, right, bottom};
    host::FillRect(dc, &edge, host::GetSysColorBrush(colourIndex));
}

} // namespace

// WindowProc reaches this object through the window, so the subclass has to come off before the
// object is gone.
CArrowButton::~CArrowButton() {
    UnsubclassControl(m_hWnd, WindowProc, m_pfnPrevProc);
}

void CArrowButton::Attach(host::HWND window) {
    if (window != nullptr)
        m_hWnd = window;
    // The result is the procedure WindowProc passes messages on to. The one held so far goes in
    // too, since Attach can run again with the window it already has.
    m_pfnPrevProc = SubclassControl(m_hWnd, this, WindowProc, m_pfnPrevProc);
}

void CArrowButton::SetCaption(host::UINT stringId) {
    // The zeroed buffer leaves the caption empty when the string is missing, and DrawItem then
    // draws no text. Text beyond 255 characters is cut. Nothing here asks for a repaint.
    char text[256] = {};
    host::LoadStringA(GetResourceModule(), stringId, text, sizeof text);
    m_strCaption = text;
}

// A width or height of 0 turns the triangle off in DrawItem. DrawCaption still uses the width and
// offset to place its text.
void CArrowButton::SetArrow(int width, int height, int xOffset) {
    m_nArrowWidth = width;
    m_nArrowHeight = height;
    m_nArrowX = xOffset;
}

void CArrowButton::DrawBorder(host::HDC dc, host::RECT rect, bool pressed, bool focused) const {
    // The three outer rings are wiped first, because the border sits at a different depth in each
    // state: a raised edge is two pixels deep, and the focus frame pushes it in by one more.
    for (int i = 0; i < 3; ++i)
        Frame(dc, Inset(rect, i), host::COLOR_BTNFACE);
    if (focused && !pressed) {
        // The default button's look: a dark frame around the raised border.
        Frame(dc, rect, host::COLOR_3DDKSHADOW);
        rect = Inset(rect, 1);
    }
    // A pressed button gets one flat ring in place of the raised edge, and no focus frame.
    if (pressed) {
        Frame(dc, rect, host::COLOR_BTNSHADOW);
        return;
    }
    // Later edges overwrite shared corners, so the order matters. For {0, 0, 80, 24} the highlight
    // covers x 0 to 78 at y 0, the dark edge takes row 23 and column 79, and the softer shadow
    // lies just inside on row 22 and column 78.
    EdgeFill(dc, rect.left, rect.top, rect.right - 1, rect.top + 1, host::COLOR_BTNHIGHLIGHT);
    EdgeFill(dc, rect.left, rect.top, rect.left + 1, rect.bottom - 1, host::COLOR_BTNHIGHLIGHT);
    EdgeFill(dc, rect.left, rect.bottom - 1, rect.right, rect.bottom, host::COLOR_3DDKSHADOW);
    EdgeFill(dc, rect.right - 1, rect.top, rect.right, rect.bottom, host::COLOR_3DDKSHADOW);
    EdgeFill(dc, rect.left + 1, rect.bottom - 2, rect.right - 1, rect.bottom - 1, host::COLOR_BTNSHADOW);
    EdgeFill(dc, rect.right - 2, rect.top + 1, rect.right - 1, rect.bottom - 1, host::COLOR_BTNSHADOW);
}

void CArrowButton::DrawArrow(host::HDC dc, const host::RECT& item, bool pressed) const {
    // The box is centred vertically and one pixel larger than the arrow each way. With an item 24
    // high at top 0, offset 6 and a 9 by 7 arrow, it is {6, 8, 16, 16}, and the unpressed corners
    // are (8, 9), (13, 9) and (10, 14).
    int boxLeft = item.left + m_nArrowX;
    int boxTop = item.top + (item.bottom - item.top - m_nArrowHeight) / 2;
    host::RECT box{boxLeft, boxTop, boxLeft + m_nArrowWidth + 1, boxTop + m_nArrowHeight + 1};
    // Clearing the box removes the arrow of the previous state. The one-pixel shift keeps the
    // pressed triangle inside this box, so the next drawing clears it as well.
    host::FillRect(dc, &box, host::GetSysColorBrush(host::COLOR_BTNFACE));
    int shift = pressed ? 1 : 0;
    host::POINT corners[3] = {
        {box.left + 2 + shift, box.top + 1 + shift},
        {box.right - 3 + shift, box.top + 1 + shift},
        {box.left + (m_nArrowWidth - 1) / 2 + shift, box.bottom - 2 + shift},
    };
    UniqueBrush brush(host::CreateSolidBrush(host::GetSysColor(host::COLOR_ACTIVECAPTION)));
    UniquePen pen(host::CreatePen(host::PS_SOLID, 1, host::GetSysColor(host::COLOR_ACTIVECAPTION)));
    host::HGDIOBJ previousBrush = host::SelectObject(dc, brush.get());
    host::HGDIOBJ previousPen = host::SelectObject(dc, pen.get());
    host::Polygon(dc, corners, 3);
    host::SelectObject(dc, previousPen);
    host::SelectObject(dc, previousBrush);
    // The outline goes over the filled triangle, dark on top and light on the right, which makes
    // it look sunk into the face.
    Line(dc, corners[0], corners[1], host::COLOR_3DDKSHADOW);
    Line(dc, corners[0], corners[2], host::COLOR_BTNSHADOW);
    Line(dc, corners[1], corners[2], host::COLOR_BTNHIGHLIGHT);
}

void CArrowButton::DrawCaption(host::HDC dc, const host::RECT& item, bool pressed) const {
    int shift = pressed ? 2 : 0;
    // The text is centred between the arrow's right side and a right margin equal to the arrow's
    // offset. Pressed, it moves by two pixels where the arrow moves by one.
    host::RECT area{item.left + m_nArrowX + m_nArrowWidth + shift, item.top + shift,
                    item.right - m_nArrowX + shift, item.bottom + shift};
    int previousMode = host::SetBkMode(dc, host::TRANSPARENT);
    host::COLORREF previousColour = host::SetTextColor(dc, host::GetSysColor(host::COLOR_BTNTEXT));
    host::DrawTextA(dc, m_strCaption.c_str(), -1, &area,
                    host::DT_SINGLELINE | host::DT_CENTER | host::DT_VCENTER | host::DT_NOPREFIX);
    host::SetTextColor(dc, previousColour);
    host::SetBkMode(dc, previousMode);
}

void CArrowButton::DrawItem(const host::DRAWITEMSTRUCT* item) {
    if (item == nullptr)
        return;
    bool pressed = (item->itemState & host::ODS_SELECTED) != 0;
    bool focused = (item->itemState & host::ODS_FOCUS) != 0;
    host::RECT focusRect = Inset(item->rcItem, 4);
    // Gaining the focus only adds the focus rectangle; everything else stays as drawn.
    if (item->itemAction == host::ODA_FOCUS && focused) {
        // DrawFocusRect inverts pixels, so a second call on the same rectangle would take the
        // first one away again.
        host::DrawFocusRect(item->hDC, &focusRect);
        return;
    }
    DrawBorder(item->hDC, item->rcItem, pressed, focused);
    // When only the focus changes the triangle looks the same, so it is left alone; the border and
    // caption are drawn again.
    bool arrowChanges = (item->itemAction & (host::ODA_DRAWENTIRE | host::ODA_SELECT)) != 0;
    if (arrowChanges && m_nArrowWidth != 0 && m_nArrowHeight != 0)
        DrawArrow(item->hDC, item->rcItem, pressed);
    if (!m_strCaption.empty())
        DrawCaption(item->hDC, item->rcItem, pressed);
    if (focused)
        host::DrawFocusRect(item->hDC, &focusRect);
}

// Watches focus changes and passes each message on to the previous procedure, so the button keeps
// its normal behaviour. A window without an attached object gets the default handling.
host::LRESULT CArrowButton::WindowProc(host::HWND window, host::UINT msg, host::WPARAM wParam,
                                       host::LPARAM lParam) {
    auto* self = SubclassObject<CArrowButton>(window);
    if (self == nullptr)
        return host::DefWindowProcA(window, msg, wParam, lParam);
    // The focus look is drawn by the owner: the whole owner repaints.
    if (msg == host::WM_SETFOCUS || msg == host::WM_KILLFOCUS)
        host::InvalidateRect(host::GetParent(window), nullptr, host::FALSE);
    return CallPrevious(self->m_pfnPrevProc, window, msg, wParam, lParam);
}
