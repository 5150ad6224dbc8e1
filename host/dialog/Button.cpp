// The "Button" class: push buttons, check boxes, radio buttons, group boxes and owner-drawn buttons.
#include "host/dialog/Button.h"

#include "host/dialog/Controls.h"
#include "host/dialog/Dialog.h"
#include "host/dialog/DialogState.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Rects.h"
#include "host/gdi/Text.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/KeyState.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <string>

namespace host {
namespace {

// Byte offsets into the window's extra memory: the state bits first, the font handle after them.
// RegisterButtonClass reserves room for exactly these two.
constexpr int StateSlot = 0;
constexpr int FontSlot = static_cast<int>(sizeof(LONG_PTR));
constexpr int CheckBoxSize = 13;

DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}
DWORD TypeOf(HWND hwnd) {
    return StyleOf(hwnd) & BS_TYPEMASK;
}
bool IsPush(HWND hwnd) {
    return TypeOf(hwnd) == BS_PUSHBUTTON || TypeOf(hwnd) == BS_DEFPUSHBUTTON;
}
UINT StateOf(HWND hwnd) {
    return static_cast<UINT>(GetWindowLongPtrA(hwnd, StateSlot));
}
void SetState(HWND hwnd, UINT state, bool redraw = true) {
    if (StateOf(hwnd) == state)
        return;
    SetWindowLongPtrA(hwnd, StateSlot, static_cast<LONG_PTR>(state));
    if (redraw) {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
    }
}
bool IsCheckType(DWORD type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE;
}
bool IsRadioType(DWORD type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// Text beyond 511 characters is cut, as the last byte is needed for the NUL.
std::string TextOf(HWND hwnd) {
    char text[512] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

// The brush and colours the parent gives (WM_CTLCOLORBTN), selected into the DC.
HBRUSH ParentBrush(HWND hwnd, HDC dc) {
    HWND parent = GetParent(hwnd);
    auto brush =
        reinterpret_cast<HBRUSH>(parent ? SendMessageA(parent, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(hwnd))
                                        : 0);
    // Without a parent, or when the parent gives no brush, the button face colour is used. The
    // parent may also set colours in the DC while it answers.
    return brush ? brush : GetSysColorBrush(COLOR_3DFACE);
}

// The caller selects the font and sets the text colour first. Only a disabled button replaces that
// colour.
void DrawLabel(HWND hwnd, HDC dc, RECT r, UINT format) {
    std::string text = TextOf(hwnd);
    SetBkMode(dc, TRANSPARENT);
    if (!IsWindowEnabled(hwnd)) {
        // Disabled text is embossed: a light copy one pixel down and right, the grey text over it.
        RECT shadow = r;
        OffsetRect(&shadow, 1, 1);
        SetTextColor(dc, GetSysColor(COLOR_3DHILIGHT));
        DrawTextA(dc, text.c_str(), -1, &shadow, format);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    }
    DrawTextA(dc, text.c_str(), -1, &r, format);
}

void PaintPush(HWND hwnd, HDC dc, const RECT& client, UINT state) {
    RECT r = client;
    bool isDefault = TypeOf(hwnd) == BS_DEFPUSHBUTTON;
    bool pushed = (state & BST_PUSHED) != 0;
    // The dark frame marks the default or focused button. The rectangle shrinks by one pixel, so
    // all that follows is drawn inside the frame.
    if (isDefault || (state & BST_FOCUS)) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    }
    // A pressed button is flat, a one-pixel shadow line around a plain face, where a raised one
    // gets a 3D edge.
    if (pushed) {
        FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
        RECT inside = r;
        InflateRect(&inside, -1, -1);
        FillRect(dc, &inside, GetSysColorBrush(COLOR_3DFACE));
    } else {
        RECT edge = r;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
    }
    RECT text = r;
    // The label moves with the press, one pixel down and right.
    if (pushed)
        OffsetRect(&text, 1, 1);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // DT_VCENTER works for a single line only, so wrapped text starts at the top.
    UINT format = DT_CENTER | ((StyleOf(hwnd) & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER));
    DrawLabel(hwnd, dc, text, format);
    if (state & BST_FOCUS) {
        RECT focus = r;
        InflateRect(&focus, -3, -3);
        DrawFocusRect(dc, &focus);
    }
}

// The tick of a checked box, in the 13 x 13 box at (x, y).
void DrawCheckMark(HDC dc, int x, int y, COLORREF color) {
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    // Three strokes, each one pixel lower, make the tick three pixels thick. In a box at (0, 0)
    // the first runs from (3, 5) by (5, 7) towards (10, 2).
    for (int d = 0; d < 3; ++d) {
        MoveToEx(dc, x + 3, y + 5 + d, nullptr);
        LineTo(dc, x + 5, y + 7 + d);
        LineTo(dc, x + 10, y + 2 + d);
    }
    // The pen has to leave the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void PaintCheckOrRadio(HWND hwnd, HDC dc, const RECT& client, UINT state, bool radio) {
    // This comes before the text colour is read, because the parent may set that colour while it
    // gives the brush.
    FillRect(dc, &client, ParentBrush(hwnd, dc));
    COLORREF textColor = GetTextColor(dc);
    bool leftText = (StyleOf(hwnd) & BS_LEFTTEXT) != 0;
    int boxX = leftText ? client.right - CheckBoxSize : client.left;
    // Centres the box: in a client area 21 high it starts (21 - 13) / 2 = 4 pixels down.
    int boxY = client.top + (client.bottom - client.top - CheckBoxSize) / 2;
    // A disabled box gets the same grey inside as a pressed one.
    bool pushed = (state & BST_PUSHED) != 0 || !IsWindowEnabled(hwnd);
    if (radio) {
        HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
        HGDIOBJ oldPen = SelectObject(dc, shadow);
        HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(pushed ? COLOR_3DFACE : COLOR_WINDOW));
        Ellipse(dc, boxX, boxY, boxX + 12, boxY + 12);
        if (state & BST_CHECKED) {
            // The dot is filled without an outline, so the pen is switched off for it.
            SelectObject(dc, GetStockObject(NULL_PEN));
            SelectObject(dc, GetSysColorBrush(COLOR_WINDOWTEXT));
            Ellipse(dc, boxX + 4, boxY + 4, boxX + 9, boxY + 9);
        }
        // The old brush and pen go back first, since the shadow pen cannot be deleted while it is
        // selected.
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(shadow);
    } else {
        RECT box{boxX, boxY, boxX + CheckBoxSize, boxY + CheckBoxSize};
        // BF_ADJUST shrinks the box to its inside, so the fill below leaves the edge alone. The
        // tick is still placed from the outer corner.
        DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        FillRect(dc, &box, GetSysColorBrush(pushed ? COLOR_3DFACE : COLOR_WINDOW));
        // The third state shows the same tick as a checked box, but in grey.
        if (state & (BST_CHECKED | BST_INDETERMINATE))
            DrawCheckMark(dc, boxX, boxY,
                          GetSysColor((state & BST_INDETERMINATE) || !IsWindowEnabled(hwnd)
                                          ? COLOR_GRAYTEXT
                                          : COLOR_WINDOWTEXT));
    }
    // The label keeps 4 pixels clear of the box, so it starts or ends 17 pixels from that side.
    RECT text = client;
    if (leftText)
        text.right -= CheckBoxSize + 4;
    else
        text.left += CheckBoxSize + 4;
    SetTextColor(dc, textColor);
    UINT format = (StyleOf(hwnd) & BS_MULTILINE) ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER);
    DrawLabel(hwnd, dc, text, format);
    if (state & BST_FOCUS) {
        // Around the label only.
        RECT calc = text;
        std::string label = TextOf(hwnd);
        // DT_CALCRECT draws nothing and only sets the rectangle to the size of the text.
        DrawTextA(dc, label.c_str(), -1, &calc, format | DT_CALCRECT);
        int height = calc.bottom - calc.top;
        RECT focus{text.left - 1, text.top + (text.bottom - text.top - height) / 2 - 1, calc.right + 1, 0};
        focus.bottom = focus.top + height + 2;
        // An empty label gets no focus mark at all.
        if (!label.empty())
            DrawFocusRect(dc, &focus);
    }
}

// A group box draws its frame and title only: the controls inside it show through.
void PaintGroup(HWND hwnd, HDC dc, const RECT& client) {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    RECT frame = client;
    // The top line runs through the middle of the title: with text 16 high it lies 8 pixels down.
    frame.top += tm.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    std::string text = TextOf(hwnd);
    if (text.empty())
        return;
    RECT label{client.left + 8, client.top, client.right - 8, client.top + tm.tmHeight};
    RECT calc = label;
    DrawTextA(dc, text.c_str(), -1, &calc, DT_SINGLELINE | DT_CALCRECT);
    // Wipes out the frame behind the title, two pixels wider on both sides but not past the room
    // the label has.
    RECT behind{label.left - 2, label.top, std::min(calc.right + 2, label.right), label.bottom};
    FillRect(dc, &behind, ParentBrush(hwnd, dc));
    DrawLabel(hwnd, dc, label, DT_SINGLELINE | DT_LEFT);
}

void PaintOwnerDrawn(HWND hwnd, HDC dc, const RECT& client, UINT state, UINT action) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    item.itemAction = action;
    // Translates the button's own state bits into those an owner-drawn item uses. The disabled bit
    // comes from the window, as the state does not hold it.
    item.itemState = ((state & BST_PUSHED) ? ODS_SELECTED : 0u) | ((state & BST_FOCUS) ? ODS_FOCUS : 0u) |
                     (IsWindowEnabled(hwnd) ? 0u : ODS_DISABLED);
    item.hwndItem = hwnd;
    item.hDC = dc;
    item.rcItem = client;
    // The message is sent and not posted, so the structure on the stack and the DC stay valid
    // while the parent draws.
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
}

void Paint(HWND hwnd, HDC dc, UINT action) {
    RECT client{};
    GetClientRect(hwnd, &client);
    auto font = reinterpret_cast<HFONT>(GetWindowLongPtrA(hwnd, FontSlot));
    // The font is selected here for all types, because the label code measures and draws with
    // whatever the DC holds. The system font stands in until WM_SETFONT gives one.
    HGDIOBJ oldFont = SelectObject(dc, font ? font : GetStockObject(SYSTEM_FONT));
    UINT state = StateOf(hwnd);
    DWORD type = TypeOf(hwnd);
    if (type == BS_OWNERDRAW)
        PaintOwnerDrawn(hwnd, dc, client, state, action);
    else if (type == BS_GROUPBOX)
        PaintGroup(hwnd, dc, client);
    else if (IsCheckType(type) || IsRadioType(type))
        PaintCheckOrRadio(hwnd, dc, client, state, IsRadioType(type));
    else
        PaintPush(hwnd, dc, client, state);
    // Puts the DC back as it was, so the button's font does not stay selected in it.
    SelectObject(dc, oldFont);
}

// The low word carries the control's id, the high word the notification code, and lParam the
// button itself. Without a parent nothing is sent.
void Notify(HWND hwnd, WORD code) {
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, WM_COMMAND, MAKELONG(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
                     reinterpret_cast<LPARAM>(hwnd));
}

// Both sides are masked to the check bits, so a pushed or focused button stays so and stray bits
// in the argument are dropped.
void SetCheck(HWND hwnd, UINT check) {
    SetState(hwnd, (StateOf(hwnd) & ~(BST_CHECKED | BST_INDETERMINATE)) |
                       (check & (BST_CHECKED | BST_INDETERMINATE)));
}

// What a click does before the parent hears of it: automatic buttons change their own state.
void Clicked(HWND hwnd) {
    DWORD type = TypeOf(hwnd);
    // An automatic check box turns on from clear and off from any mark. One with three states goes
    // from clear to checked, to indeterminate and back to clear.
    UINT check = StateOf(hwnd) & (BST_CHECKED | BST_INDETERMINATE);
    if (type == BS_AUTOCHECKBOX)
        SetCheck(hwnd, check ? BST_UNCHECKED : BST_CHECKED);
    else if (type == BS_AUTO3STATE)
        SetCheck(hwnd, check == BST_UNCHECKED ? BST_CHECKED
                       : check == BST_CHECKED ? BST_INDETERMINATE
                                              : BST_UNCHECKED);
    else if (type == BS_AUTORADIOBUTTON) {
        HWND parent = GetParent(hwnd);
        // The other automatic radio buttons of its group are cleared.
        int steps = 0;
        // Walks the group until it comes round to this button. The step count ends the walk after
        // 255 controls should the group never lead back here.
        for (HWND other = parent ? GetNextDlgGroupItem(parent, hwnd, FALSE) : nullptr;
             other && other != hwnd && ++steps < 256; other = GetNextDlgGroupItem(parent, other, FALSE)) {
            // The control is asked what it is, since its class may differ. Both radio types of
            // this class answer with this bit, so a plain radio button in the group is cleared as
            // well.
            if (SendMessageA(other, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
                SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        SetCheck(hwnd, BST_CHECKED);
    }
    // Sent last, so a parent that asks for the check state already gets the new one.
    Notify(hwnd, BN_CLICKED);
}

// Only moves the button down or up. The click is a separate step that the caller takes on release.
void Press(HWND hwnd, bool pushed) {
    UINT state = StateOf(hwnd);
    SetState(hwnd, pushed ? (state | BST_PUSHED) : (state & ~BST_PUSHED));
}

LRESULT ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    DWORD type = TypeOf(hwnd);
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc)
            Paint(hwnd, dc, ODA_DRAWENTIRE);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1; // the paint covers the whole button
    case WM_SETFONT:
        SetWindowLongPtrA(hwnd, FontSlot, static_cast<LONG_PTR>(wParam));
        if (LOWORD(static_cast<UINT_PTR>(lParam)))
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return GetWindowLongPtrA(hwnd, FontSlot);
    case WM_GETDLGCODE:
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (IsRadioType(type))
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        return DLGC_BUTTON;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (type == BS_GROUPBOX)
            return 0;
        SetFocus(hwnd);
        Press(hwnd, true);
        return 0;
    case WM_LBUTTONUP: {
        if (!(StateOf(hwnd) & BST_PUSHED))
            return 0;
        Press(hwnd, false);
        RECT client{};
        GetClientRect(hwnd, &client);
        POINT p{static_cast<SHORT>(LOWORD(static_cast<UINT_PTR>(lParam))),
                static_cast<SHORT>(HIWORD(static_cast<UINT_PTR>(lParam)))};
        if (PtInRect(&client, p))
            Clicked(hwnd);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && type != BS_GROUPBOX)
            Press(hwnd, true);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && (StateOf(hwnd) & BST_PUSHED)) {
            Press(hwnd, false);
            Clicked(hwnd);
        }
        return 0;
    case WM_SETFOCUS:
        SetState(hwnd, StateOf(hwnd) | BST_FOCUS);
        if (IsPush(hwnd))
            ShowDefaultFrame(GetParent(hwnd), hwnd);
        return 0;
    case WM_KILLFOCUS:
        SetState(hwnd, StateOf(hwnd) & ~(BST_FOCUS | BST_PUSHED));
        // The focus leaves for another control: a push button takes the frame, else the default has it.
        if (IsPush(hwnd))
            ShowDefaultFrame(GetParent(hwnd), reinterpret_cast<HWND>(wParam));
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETTEXT: {
        LRESULT result = DefWindowProcA(hwnd, msg, wParam, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return result;
    }
    case BM_CLICK:
        // As a user's click: the button goes down and comes up under the mouse.
        SendMessageA(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessageA(hwnd, WM_LBUTTONUP, 0, 0);
        return 0;
    case BM_GETCHECK:
        return StateOf(hwnd) & (BST_CHECKED | BST_INDETERMINATE);
    case BM_SETCHECK:
        if (IsCheckType(type) || IsRadioType(type))
            SetCheck(hwnd, static_cast<UINT>(wParam));
        return 0;
    case BM_GETSTATE:
        return StateOf(hwnd);
    case BM_SETSTATE:
        Press(hwnd, wParam != 0);
        return 0;
    case BM_SETSTYLE: {
        DWORD style = (StyleOf(hwnd) & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(style));
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace

void RegisterButtonClass() {
    WNDCLASSA wc{};
    // CS_DBLCLKS makes the second press of a fast pair arrive as WM_LBUTTONDBLCLK, which
    // ButtonProc treats as another press. CS_GLOBALCLASS opens the class to windows made by other
    // modules.
    wc.style = CS_DBLCLKS | CS_PARENTDC | CS_GLOBALCLASS;
    wc.lpfnWndProc = ButtonProc;
    // Room for the state and font slots; a further slot needs more here.
    wc.cbWndExtra = 2 * static_cast<int>(sizeof(LONG_PTR));
    wc.lpszClassName = "Button";
    RegisterClassA(&wc);
}

} // namespace host
