// The "Static" class: text with alignment, icons, bitmaps, rectangles, frames and etched lines.
#include "host/dialog/Static.h"

#include "host/dialog/Controls.h"
#include "host/dialog/Dialog.h"
#include "host/gdi/Bitmaps.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Icons.h"
#include "host/gdi/Text.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <string>

namespace host {
namespace {

// Byte offsets into the window's extra bytes, which RegisterStaticClass reserves as two LONG_PTRs.
// Another slot needs a larger cbWndExtra there.
constexpr int ImageSlot = 0;
constexpr int FontSlot = static_cast<int>(sizeof(LONG_PTR));
constexpr LRESULT HTTRANSPARENT = -1;

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

void PaintText(HWND hwnd, HDC dc, const RECT& client, DWORD style) {
    // Text beyond 1023 bytes is cut off in the drawing, since the buffer also holds the
    // terminator.
    char text[1024] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    DWORD type = style & SS_TYPEMASK;
    UINT format = DT_EXPANDTABS;
    if (type == SS_CENTER)
        format |= DT_CENTER | DT_WORDBREAK;
    else if (type == SS_RIGHT)
        format |= DT_RIGHT | DT_WORDBREAK;
    else if (type == SS_LEFT)
        format |= DT_WORDBREAK;
    else
        format |= DT_SINGLELINE;
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    if ((style & SS_CENTERIMAGE) && (format & DT_SINGLELINE))
        format |= DT_VCENTER;
    // DT_VCENTER works only together with DT_SINGLELINE, so a centred text that would wrap gives
    // up its word breaks. The test above has already dealt with the types that are single-line
    // anyway.
    if ((style & SS_CENTERIMAGE) && !(format & DT_SINGLELINE))
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    SetBkMode(dc, TRANSPARENT);
    // Paint has already sent WM_CTLCOLORSTATIC by now, so the grey of a disabled control replaces
    // a text colour the parent chose.
    if (!IsWindowEnabled(hwnd))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    RECT r = client;
    DrawTextA(dc, text, -1, &r, format);
}

// The slot holds a bare handle, and only the style tells whether it is an icon or a bitmap.
// Without an image just the background filled by Paint remains.
void PaintImage(HWND hwnd, HDC dc, const RECT& client, DWORD style) {
    auto image = GetWindowLongPtrA(hwnd, ImageSlot);
    if (image == 0)
        return;
    bool centre = (style & SS_CENTERIMAGE) != 0;
    if ((style & SS_TYPEMASK) == SS_ICON) {
        auto icon = reinterpret_cast<HICON>(image);
        SIZE size{};
        GetIconSize(icon, &size);
        // A 32 pixel icon in a client area 100 wide starts at x = 34. An image larger than the
        // control gets a negative start, so it loses about the same on both sides.
        int x = centre ? (client.right - size.cx) / 2 : 0;
        int y = centre ? (client.bottom - size.cy) / 2 : 0;
        DrawIconEx(dc, x, y, icon, size.cx, size.cy, 0, nullptr, DI_NORMAL);
        return;
    }
    auto bitmap = reinterpret_cast<HBITMAP>(image);
    BITMAP info{};
    if (!GetObjectA(bitmap, sizeof info, &info))
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    int x = centre ? (client.right - info.bmWidth) / 2 : 0;
    int y = centre ? (client.bottom - info.bmHeight) / 2 : 0;
    BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory DC before that is deleted; it belongs to whoever set it
    // and must stay usable for the next paint.
    SelectObject(memory, old);
    DeleteDC(memory);
}

// Draws the whole control according to its type. The font is selected before the parent is asked
// for its colours, so the parent receives the DC as the text will use it and may change its text
// colour. The brush it answers fills the background of the text, icon and bitmap types; a null
// answer, or no parent, falls back to COLOR_3DFACE.
void Paint(HWND hwnd, HDC dc) {
    RECT client{};
    GetClientRect(hwnd, &client);
    DWORD style = StyleOf(hwnd);
    DWORD type = style & SS_TYPEMASK;
    auto font = reinterpret_cast<HFONT>(GetWindowLongPtrA(hwnd, FontSlot));
    HGDIOBJ oldFont = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    HWND parent = GetParent(hwnd);
    auto brush = reinterpret_cast<HBRUSH>(parent ? SendMessageA(parent, WM_CTLCOLORSTATIC,
                                                                reinterpret_cast<WPARAM>(dc),
                                                                reinterpret_cast<LPARAM>(hwnd))
                                                 : 0);
    switch (type) {
    case SS_BLACKRECT:
    case SS_GRAYRECT:
    case SS_WHITERECT: {
        int color = type == SS_BLACKRECT  ? COLOR_WINDOWFRAME
                    : type == SS_GRAYRECT ? COLOR_3DSHADOW
                                          : COLOR_3DHILIGHT;
        FillRect(dc, &client, GetSysColorBrush(color));
        break;
    }
    case SS_BLACKFRAME:
    case SS_GRAYFRAME:
    case SS_WHITEFRAME: {
        int color = type == SS_BLACKFRAME  ? COLOR_WINDOWFRAME
                    : type == SS_GRAYFRAME ? COLOR_3DSHADOW
                                           : COLOR_3DHILIGHT;
        FrameRect(dc, &client, GetSysColorBrush(color));
        break;
    }
    // The etched types and the frames fill no background, so whatever lies inside or beside their
    // lines stays as it was.
    case SS_ETCHEDHORZ: {
        RECT r = client;
        DrawEdge(dc, &r, EDGE_ETCHED, BF_TOP);
        break;
    }
    case SS_ETCHEDVERT: {
        RECT r = client;
        DrawEdge(dc, &r, EDGE_ETCHED, BF_LEFT);
        break;
    }
    case SS_ETCHEDFRAME: {
        RECT r = client;
        DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
        break;
    }
    // The parent does all the drawing here; the control itself adds at most the sunken edge below.
    case SS_OWNERDRAW: {
        DRAWITEMSTRUCT item{};
        item.CtlType = ODT_STATIC;
        item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        item.itemAction = ODA_DRAWENTIRE;
        item.hwndItem = hwnd;
        item.hDC = dc;
        item.rcItem = client;
        if (parent)
            SendMessageA(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
        break;
    }
    case SS_ICON:
    case SS_BITMAP:
        FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
        PaintImage(hwnd, dc, client, style);
        break;
    default:
        FillRect(dc, &client, brush ? brush : GetSysColorBrush(COLOR_3DFACE));
        PaintText(hwnd, dc, client, style);
        break;
    }
    // Drawn after the contents, because the fills above cover the whole client area and would hide
    // the edge.
    if (style & SS_SUNKEN) {
        RECT r = client;
        DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
    }
    // The DC goes back without the control's font still selected, since that font is owned
    // elsewhere and may be deleted later.
    SelectObject(dc, oldFont);
}

// Stores the new handle and answers the previous one. The control deletes neither, so the caller
// remains responsible for both. A zero image clears the slot and leaves the size alone.
LRESULT SetImage(HWND hwnd, LONG_PTR image) {
    LONG_PTR previous = SetWindowLongPtrA(hwnd, ImageSlot, image);
    DWORD style = StyleOf(hwnd);
    // An icon static takes its icon's size, unless it centres the image.
    if ((style & SS_TYPEMASK) == SS_ICON && !(style & SS_CENTERIMAGE) && image != 0) {
        SIZE size{};
        // SWP_NOMOVE makes the zero position irrelevant: only the size changes, and if the icon's
        // size can't be read the control keeps its own.
        if (GetIconSize(reinterpret_cast<HICON>(image), &size))
            SetWindowPos(hwnd, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
    return previous;
}

// Keeps the image and font in the window's extra bytes and the text with DefWindowProcA. Messages
// that change what is shown invalidate the window, and the next WM_PAINT draws it from that state.
LRESULT StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc)
            Paint(hwnd, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Answers that the erasing is done, which leaves it to Paint to fill the background for the
    // types that need it and avoids drawing it twice.
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFONT:
        SetWindowLongPtrA(hwnd, FontSlot, static_cast<LONG_PTR>(wParam));
        // The low word of lParam says whether to redraw, so a sender can set the font of many
        // controls without a repaint for each.
        if (LOWORD(static_cast<UINT_PTR>(lParam)))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return GetWindowLongPtrA(hwnd, FontSlot);
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_NCHITTEST:
        // Without SS_NOTIFY the mouse passes through to the window beneath, such as the parent
        // dialog or a control that the static overlaps.
        return (StyleOf(hwnd) & SS_NOTIFY) ? DefWindowProcA(hwnd, msg, wParam, lParam) : HTTRANSPARENT;
    case WM_SETTEXT: {
        LRESULT result = DefWindowProcA(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return result;
    }
    // PaintText draws a disabled control's text in grey, so the change has to be repainted.
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case STM_SETICON:
        return SetImage(hwnd, static_cast<LONG_PTR>(wParam));
    case STM_GETICON:
        return GetWindowLongPtrA(hwnd, ImageSlot);
    // The handle comes in lParam here but in wParam for STM_SETICON. The image type in wParam is
    // ignored, because PaintImage goes by the style, and both messages share one slot.
    case STM_SETIMAGE:
        return SetImage(hwnd, lParam);
    case STM_GETIMAGE:
        return GetWindowLongPtrA(hwnd, ImageSlot);
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace

void RegisterStaticClass() {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS;
    wc.lpfnWndProc = StaticProc;
    // Room for ImageSlot and FontSlot. The system zeroes these bytes for a new window, which reads
    // as no image and the system font.
    wc.cbWndExtra = 2 * static_cast<int>(sizeof(LONG_PTR));
    wc.lpszClassName = "Static";
    RegisterClassA(&wc);
}

} // namespace host
