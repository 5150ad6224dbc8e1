// Painting a window's frame, caption, icon, title and close box in the classic look.
#include "host/gdi/FramePainter.h"

#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Icons.h"
#include "host/gdi/Rects.h"
#include "host/gdi/Text.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/FrameMetrics.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <string>

namespace host {
namespace {

// Draws a window's non-client area and tells which part of it a screen point hits. Painting and
// hit testing both start from a snapshot of the window's styles and size, and take the caption bar
// and its boxes from the same rectangle helpers, so what is drawn and what reacts to a click stay
// aligned. Those rectangles are in window coordinates, with an empty one meaning that the box is
// absent. Nothing is cached between calls, so a style or size change shows up at the next one.
struct Frame {
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT window{}; // window coordinates: (0, 0) at the top-left corner
    int border = 0;
    bool caption = false;
};

Frame FrameOf(HWND hwnd) {
    Frame f;
    f.style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    f.exStyle = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
    RECT r{};
    GetWindowRect(hwnd, &r);
    f.window = RECT{0, 0, r.right - r.left, r.bottom - r.top};
    // The sunken edges are masked out so that the border is the outer frame alone; PaintFrame
    // draws those edges later, inside the caption.
    RECT insets = FrameInsets(f.style, f.exStyle & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    f.border = insets.left;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared; a window
    // with just one of them has no caption.
    f.caption = (f.style & WS_CAPTION) == WS_CAPTION;
    return f;
}

// One row less than the caption's full height, which leaves room for the line PaintCaption draws
// at the bar's bottom.
int CaptionBarHeight(const Frame& f) {
    return ((f.exStyle & WS_EX_TOOLWINDOW) ? SmallCaptionHeight : CaptionHeight) - 1;
}

RECT CaptionRect(const Frame& f) {
    return RECT{f.border, f.border, f.window.right - f.border, f.border + CaptionBarHeight(f)};
}

bool IsActiveLook(HWND hwnd) {
    return GetActiveWindow() == hwnd || GetForegroundWindow() == hwnd;
}

// The cross of the close box, two pixels thick, as the classic caption buttons draw it.
void DrawCross(HDC dc, const RECT& box, COLORREF color) {
    // LineTo leaves out its end point, so each stroke covers seven rows and the doubled strokes
    // eight columns. In a box 16 wide and 14 high the cross starts 4 pixels in and 3 down.
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    int size = 8 - 2;
    int left = box.left + (box.right - box.left - size) / 2 - 1;
    int top = box.top + (box.bottom - box.top - size) / 2 - 1;
    for (int d = 0; d < 2; ++d) {
        MoveToEx(dc, left + d, top, nullptr);
        LineTo(dc, left + d + size + 1, top + size + 1);
        MoveToEx(dc, left + d, top + size, nullptr);
        LineTo(dc, left + d + size + 1, top - 1);
    }
    SelectObject(dc, old);
    DeleteObject(pen);
}

void PaintCaption(HWND hwnd, HDC dc, const Frame& f) {
    RECT bar = CaptionRect(f);
    bool active = IsActiveLook(hwnd);
    COLORREF from = GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    COLORREF to = GetSysColor(active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
    // The classic gradient caption, one column at a time.
    int width = bar.right - bar.left;
    for (int x = 0; x < width; ++x) {
        auto mix = [&](BYTE a, BYTE b) {
            // The first column gets exactly the start colour and the last the end colour: from 0
            // to 200 over 101 columns, column 50 gets 100. The max avoids dividing by zero in a
            // bar one pixel wide.
            return static_cast<BYTE>(a + (b - a) * x / std::max(1, width - 1));
        };
        HBRUSH column =
            CreateSolidBrush(RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
                                 mix(GetBValue(from), GetBValue(to))));
        RECT c{bar.left + x, bar.top, bar.left + x + 1, bar.bottom};
        FillRect(dc, &c, column);
        DeleteObject(column);
    }
    // The line under the caption.
    RECT line{bar.left, bar.bottom, bar.right, bar.bottom + 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_3DFACE));

    int textLeft = bar.left + 3;
    if (f.style & WS_SYSMENU) {
        // This runs the window's own procedure before returning; with no icon in reply, the title
        // keeps its place near the left edge.
        auto icon = reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0));
        if (icon != nullptr) {
            DrawIconEx(dc, bar.left + 1, bar.top + (bar.bottom - bar.top - 16) / 2, icon, 16, 16, 0, nullptr,
                       DI_NORMAL);
            textLeft = bar.left + 20;
        }
    }
    RECT close = CloseBoxRect(hwnd);
    const RECT help = HelpBoxRect(hwnd);
    char title[256] = {};
    GetWindowTextA(hwnd, title, sizeof title);
    LOGFONTA log{};
    log.lfHeight = -11;
    log.lfWeight = FW_BOLD;
    std::string face = "MS Sans Serif";
    // copy adds no terminator; the zeroed structure and the limit of LF_FACESIZE - 1 supply it.
    face.copy(log.lfFaceName, LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectA(&log);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    // The title ends two pixels before the leftmost box. The help box lies left of the close box,
    // so it wins when present.
    const RECT& firstBox = IsRectEmpty(&help) ? close : help;
    RECT text{textLeft, bar.top, IsRectEmpty(&firstBox) ? bar.right - 2 : firstBox.left - 2, bar.bottom};
    DrawTextA(dc, title, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (!IsRectEmpty(&help)) {
        RECT box = help;
        DrawEdge(dc, &box, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        RECT mark = help;
        DrawTextA(dc, "?", 1, &mark, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    // The font must be out of the device context before it is deleted.
    SelectObject(dc, oldFont);
    DeleteObject(font);

    if (!IsRectEmpty(&close)) {
        RECT box = close;
        DrawEdge(dc, &box, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
        // Greyed while the system menu's Close is: embossed, as the classic look draws a disabled box.
        if (IsCloseEnabled(hwnd)) {
            DrawCross(dc, close, GetSysColor(COLOR_BTNTEXT));
        } else {
            // The highlight goes first, one pixel down and right, so that the shadow cross lies
            // over it.
            RECT shadow = close;
            OffsetRect(&shadow, 1, 1);
            DrawCross(dc, shadow, GetSysColor(COLOR_3DHILIGHT));
            DrawCross(dc, close, GetSysColor(COLOR_3DSHADOW));
        }
    }
}

} // namespace

// With a bar 18 high that ends at x = 200, the box is 14 high and 16 wide, from x = 182 to 198.
RECT CloseBoxRect(HWND hwnd) {
    Frame f = FrameOf(hwnd);
    if (!f.caption || !(f.style & WS_SYSMENU))
        return RECT{0, 0, 0, 0};
    RECT bar = CaptionRect(f);
    int height = bar.bottom - bar.top - 4;
    int width = height + 2;
    return RECT{bar.right - 2 - width, bar.top + 2, bar.right - 2, bar.top + 2 + height};
}

// Placed from the close box, so without that there is no help box either; a minimize or maximize
// box also rules it out.
RECT HelpBoxRect(HWND hwnd) {
    Frame f = FrameOf(hwnd);
    RECT close = CloseBoxRect(hwnd);
    if (IsRectEmpty(&close) || !(f.exStyle & WS_EX_CONTEXTHELP) ||
        (f.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)))
        return RECT{0, 0, 0, 0};
    const int width = close.right - close.left;
    return RECT{close.left - 2 - width, close.top, close.left - 2, close.bottom};
}

void PaintFrame(HWND hwnd) {
    Frame f = FrameOf(hwnd);
    // This context's origin is the window's corner, matching the Frame coordinates, and it must be
    // released at the end.
    HDC dc = GetWindowDC(hwnd);
    if (dc == nullptr)
        return;
    RECT r = f.window;
    bool dialogFrame =
        (f.style & WS_THICKFRAME) || (f.style & WS_DLGFRAME) || (f.exStyle & WS_EX_DLGMODALFRAME);
    if (dialogFrame) {
        // A raised edge, then the face colour up to the frame width.
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // Starts at 2 because the raised edge has already taken two pixels and shrunk r; a border
        // of 4 gets two more rings.
        for (int i = 2; i < f.border; ++i) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
            InflateRect(&r, -1, -1);
        }
    } else if (f.style & WS_BORDER) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    if (f.caption) {
        PaintCaption(hwnd, dc, f);
        r.top += CaptionHeight;
    }
    // r is now inside frame and caption. BF_ADJUST shrinks it again, so a static edge nests within
    // a client edge.
    if (f.exStyle & WS_EX_CLIENTEDGE)
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (f.exStyle & WS_EX_STATICEDGE)
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    ReleaseDC(hwnd, dc);
}

LRESULT HitTest(HWND hwnd, POINT screen) {
    RECT window{};
    if (!GetWindowRect(hwnd, &window) || !PtInRect(&window, screen))
        return HTNOWHERE;
    // ScreenToClient overwrites its argument, and the screen point is needed again below.
    POINT client = screen;
    ScreenToClient(hwnd, &client);
    RECT clientRect{};
    GetClientRect(hwnd, &clientRect);
    if (PtInRect(&clientRect, client))
        return HTCLIENT;
    Frame f = FrameOf(hwnd);
    POINT p{screen.x - window.left, screen.y - window.top};
    if (f.caption) {
        // The boxes and the icon lie within the bar, so they are tested before it; otherwise each
        // would report HTCAPTION.
        RECT close = CloseBoxRect(hwnd);
        if (PtInRect(&close, p))
            return HTCLOSE;
        RECT help = HelpBoxRect(hwnd);
        if (PtInRect(&help, p))
            return HTHELP;
        RECT bar = CaptionRect(f);
        // The icon at the caption's left opens the system menu.
        RECT icon{bar.left, bar.top, bar.left + 18, bar.bottom};
        if ((f.style & WS_SYSMENU) && PtInRect(&icon, p))
            return HTSYSMENU;
        if (PtInRect(&bar, p))
            return HTCAPTION;
    }
    return HTBORDER;
}

} // namespace host
