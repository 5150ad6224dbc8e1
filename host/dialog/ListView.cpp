// The "SysListView32" class.
#include "host/dialog/ListView.h"

#include "host/dialog/Dialog.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Rects.h"
#include "host/gdi/Text.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/KeyState.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {
namespace {

constexpr int IconCellWidth = 75; // SM_CXICONSPACING
constexpr int IconCellHeight = 75;

// One row or icon. Insertion puts in a first text, even an empty one, and nothing shrinks the
// vector afterwards, so Paint can read texts[0] without a check.
struct Item {
    std::vector<std::string> texts; // per column; texts[0] is the item's own
    int image = -1;
    LPARAM data = 0;
    UINT state = 0;
    POINT position{-1, -1}; // icon view; -1: placed by the grid
};

struct Column {
    std::string text;
    int width = 60;
    int format = LVCFMT_LEFT;
};

// All that one list window remembers. The font and image lists are handles given by messages and
// are not destroyed here. CLR_DEFAULT means that the system colour is looked up at each painting.
struct ListState {
    std::vector<Item> items;
    std::vector<Column> columns;
    HIMAGELIST normal = nullptr;
    HIMAGELIST small = nullptr;
    HFONT font = nullptr;
    COLORREF background = CLR_DEFAULT;
    COLORREF text = CLR_DEFAULT;
    bool focused = false;
};

// Guards the map only; the ListState found in it is used after the lock has been released.
std::mutex statesMutex;
std::unordered_map<HWND, std::shared_ptr<ListState>>& States() {
    static auto* states = new std::unordered_map<HWND, std::shared_ptr<ListState>>;
    return *states;
}

// The first message to a window creates its state. Returning a shared pointer keeps the state
// alive for a message still being handled when a nested WM_NCDESTROY takes the entry out of the
// map.
std::shared_ptr<ListState> StateOf(HWND hwnd) {
    std::lock_guard guard(statesMutex);
    auto& slot = States()[hwnd];
    if (!slot)
        slot = std::make_shared<ListState>();
    return slot;
}

DWORD ViewOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & LVS_TYPEMASK;
}

bool IsReport(HWND hwnd) {
    return ViewOf(hwnd) == LVS_REPORT;
}

HFONT FontOf(const ListState& s) {
    return s.font ? s.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Measures in a memory DC, so it works outside painting. The old font is selected back before the
// DC is deleted, so that the list's font is not left selected in it.
int TextHeight(const ListState& s) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FontOf(s));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return tm.tmHeight;
}

int TextWidth(const ListState& s, const std::string& text) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FontOf(s));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    return size.cx;
}

int HeaderHeight(HWND hwnd, const ListState& s) {
    // Only the report view has a header, and LVS_NOCOLUMNHEADER removes it. Zero also tells Paint
    // to draw none and lets the rows start at the top.
    if (!IsReport(hwnd) || (GetWindowLongA(hwnd, GWL_STYLE) & LVS_NOCOLUMNHEADER))
        return 0;
    return TextHeight(s) + 8;
}

int RowHeight(const ListState& s) {
    int cx = 0, cy = 0;
    if (s.small)
        ImageList_GetIconSize(s.small, &cx, &cy);
    // The taller of text and small icon decides: text of 13 and icons of 16 give max(15, 17) = 17.
    return std::max(TextHeight(s) + 2, cy + 1);
}

POINT IconPosition(HWND hwnd, const ListState& s, int index) {
    const Item& item = s.items[static_cast<std::size_t>(index)];
    // Only x is tested, so any negative x leaves the item to the grid.
    if (item.position.x >= 0)
        return item.position;
    RECT client{};
    GetClientRect(hwnd, &client);
    // A client width of 320 gives 320 / 75 = 4 cells per row, and index 5 then lands in column 1
    // of row 1, at (75, 75). The minimum of 1 prevents a division by zero in a window narrower
    // than a cell.
    int perRow = std::max(1, static_cast<int>(client.right / IconCellWidth));
    return POINT{(index % perRow) * IconCellWidth, (index / perRow) * IconCellHeight};
}

// The rectangles of an item: its whole row or cell, its icon, its label.
RECT ItemRect(HWND hwnd, const ListState& s, int index, int part) {
    if (IsReport(hwnd)) {
        // Rows are stacked below the header: with a header of 21 and rows of 17, index 2 starts at
        // 21 + 34 = 55. Painting and hit testing both take their rectangles from here, so they
        // agree.
        int row = RowHeight(s);
        int top = HeaderHeight(hwnd, s) + index * row;
        int width = 0;
        for (const auto& c : s.columns)
            width += c.width;
        int iconWidth = 0, cy = 0;
        if (s.small)
            ImageList_GetIconSize(s.small, &iconWidth, &cy);
        int first = s.columns.empty() ? width : s.columns[0].width;
        if (part == LVIR_ICON)
            return RECT{2, top, 2 + iconWidth, top + row};
        // The label covers the first column only and begins after the icon: 2 + 16 + 2 = 20 for a
        // 16-pixel icon, or 2 without a small image list.
        if (part == LVIR_LABEL)
            return RECT{2 + iconWidth + (iconWidth ? 2 : 0), top, first, top + row};
        return RECT{0, top, std::max(width, first), top + row};
    }
    POINT p = IconPosition(hwnd, s, index);
    int cx = 32, cy = 32;
    if (s.normal)
        ImageList_GetIconSize(s.normal, &cx, &cy);
    // Centres the icon in its cell: for a width of 32 the edges are 21 and 53 from the cell's
    // left. The label below it is as wide as the cell and has room for two lines of text.
    RECT icon{p.x + (IconCellWidth - cx) / 2, p.y + 2, p.x + (IconCellWidth + cx) / 2, p.y + 2 + cy};
    RECT label{p.x, icon.bottom + 2, p.x + IconCellWidth, icon.bottom + 2 + 2 * TextHeight(s)};
    if (part == LVIR_ICON)
        return icon;
    if (part == LVIR_LABEL)
        return label;
    return RECT{p.x, p.y, p.x + IconCellWidth, label.bottom};
}

// Fills in the common header and sends WM_NOTIFY to the parent, waiting for it to return. The
// parent may message the list from its handler, so the state should be up to date before this is
// called. The header has to be the first member of the larger structure, because the parent gets
// only its address. Without a parent nothing is sent.
void Notify(HWND hwnd, NMHDR* header, UINT code) {
    header->hwndFrom = hwnd;
    header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
    header->code = code;
    if (HWND parent = GetParent(hwnd))
        SendMessageA(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

// Changes an item's state bits and tells the parent (LVN_ITEMCHANGED) when they changed.
void ChangeState(HWND hwnd, ListState& s, int index, UINT state, UINT mask) {
    Item& item = s.items[static_cast<std::size_t>(index)];
    UINT old = item.state;
    // Bits outside the mask survive: an item that is selected and focused (3), changed with state
    // 0 and mask LVIS_SELECTED (2), keeps LVIS_FOCUSED (1).
    UINT now = (old & ~mask) | (state & mask);
    if (now == old)
        return;
    // Stored before the notification, so a parent that asks for the state in its handler gets the
    // new one.
    item.state = now;
    NMLISTVIEW nm{};
    nm.iItem = index;
    nm.uNewState = now;
    nm.uOldState = old;
    nm.uChanged = LVIF_STATE;
    nm.lParam = item.data;
    Notify(hwnd, &nm.hdr, LVN_ITEMCHANGED);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// Selects one item (and gives it the focus), as a click or an arrow key does.
void SelectOnly(HWND hwnd, ListState& s, int index) {
    // The other items lose their bits first, so the parent hears of the deselection before the new
    // selection. Items whose bits do not change cause no notification.
    for (int i = 0; i < static_cast<int>(s.items.size()); ++i)
        if (i != index)
            ChangeState(hwnd, s, i, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (index >= 0)
        ChangeState(hwnd, s, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// Returns the first item under the point, so the lower index wins where icons placed by hand
// overlap. The flags are written on a miss too.
int HitTest(HWND hwnd, const ListState& s, POINT p, UINT* flags) {
    for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
        RECT icon = ItemRect(hwnd, s, i, LVIR_ICON), label = ItemRect(hwnd, s, i, LVIR_LABEL);
        RECT bounds = ItemRect(hwnd, s, i, LVIR_BOUNDS);
        if (PtInRect(&icon, p)) {
            *flags = LVHT_ONITEMICON;
            return i;
        }
        // In the report view the rest of the row counts as the label; in the icon views the gaps
        // around icon and label belong to no item.
        if (PtInRect(&label, p) || (IsReport(hwnd) && PtInRect(&bounds, p))) {
            *flags = LVHT_ONITEMLABEL;
            return i;
        }
    }
    *flags = LVHT_NOWHERE;
    return -1;
}

int FocusedItem(const ListState& s) {
    for (int i = 0; i < static_cast<int>(s.items.size()); ++i)
        if (s.items[static_cast<std::size_t>(i)].state & LVIS_FOCUSED)
            return i;
    return -1;
}

void Paint(HWND hwnd, HDC dc, ListState& s) {
    RECT client{};
    GetClientRect(hwnd, &client);
    // A system colour brush is shared and must not be deleted, whereas the one made for a custom
    // colour is deleted right after the fill.
    HBRUSH back =
        s.background == CLR_DEFAULT ? GetSysColorBrush(COLOR_WINDOW) : CreateSolidBrush(s.background);
    FillRect(dc, &client, back);
    if (s.background != CLR_DEFAULT)
        DeleteObject(back);
    HGDIOBJ oldFont = SelectObject(dc, FontOf(s));
    SetBkMode(dc, TRANSPARENT);
    // Without the focus a selection is drawn only under LVS_SHOWSELALWAYS, and then in the button
    // face colour instead of the highlight.
    bool showSelection = s.focused || (GetWindowLongA(hwnd, GWL_STYLE) & LVS_SHOWSELALWAYS);
    int header = HeaderHeight(hwnd, s);
    if (header > 0) {
        // A header of flat buttons: the columns cannot be clicked.
        int x = 0;
        for (const auto& c : s.columns) {
            RECT cell{x, 0, x + c.width, header};
            DrawEdge(dc, &cell, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
            RECT text{cell.left + 6, cell.top, cell.right - 6, cell.bottom};
            SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
            UINT align = c.format == LVCFMT_RIGHT    ? DT_RIGHT
                         : c.format == LVCFMT_CENTER ? DT_CENTER
                                                     : DT_LEFT;
            DrawTextA(dc, c.text.c_str(), -1, &text,
                      align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
            x += c.width;
        }
        // Continues the header from the last column to the window's right edge.
        RECT rest{x, 0, client.right, header};
        DrawEdge(dc, &rest, EDGE_RAISED, BF_RECT | BF_SOFT | BF_MIDDLE);
    }
    for (int i = 0; i < static_cast<int>(s.items.size()); ++i) {
        const Item& item = s.items[static_cast<std::size_t>(i)];
        bool selected = (item.state & LVIS_SELECTED) && showSelection;
        RECT icon = ItemRect(hwnd, s, i, LVIR_ICON);
        RECT label = ItemRect(hwnd, s, i, LVIR_LABEL);
        HIMAGELIST images = IsReport(hwnd) ? s.small : s.normal;
        if (images && item.image >= 0)
            ImageList_Draw(images, item.image, dc, icon.left, icon.top, ILD_TRANSPARENT);
        COLORREF text = s.text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : s.text;
        if (selected) {
            RECT fill = label;
            if (!IsReport(hwnd)) {
                // DT_CALCRECT measures the wrapped text without drawing, so the highlight hugs the
                // text instead of filling the cell. With a label from 0 to 75 and text 41 wide it
                // runs from 17 - 1 = 16 to 58 + 1 = 59.
                RECT calc{0, 0, label.right - label.left, 0};
                DrawTextA(dc, item.texts[0].c_str(), -1, &calc,
                          DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
                int w = calc.right - calc.left;
                fill = RECT{label.left + (label.right - label.left - w) / 2 - 1, label.top,
                            label.left + (label.right - label.left + w) / 2 + 1, label.top + calc.bottom};
            }
            FillRect(dc, &fill, GetSysColorBrush(s.focused ? COLOR_HIGHLIGHT : COLOR_3DFACE));
            text = GetSysColor(s.focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        }
        SetTextColor(dc, text);
        if (IsReport(hwnd)) {
            RECT first{label.left + 2, label.top, label.right - 2, label.bottom};
            DrawTextA(dc, item.texts[0].c_str(), -1, &first,
                      DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
            // The highlight covers only the first column, so the highlight text colour must be
            // undone before the other columns are drawn on the plain background.
            SetTextColor(dc, s.text == CLR_DEFAULT ? GetSysColor(COLOR_WINDOWTEXT) : s.text);
            int x = s.columns.empty() ? 0 : s.columns[0].width;
            for (std::size_t c = 1; c < s.columns.size(); ++c) {
                RECT cell{x + 6, label.top, x + s.columns[c].width - 6, label.bottom};
                // An item may have fewer texts than there are columns; the missing ones are drawn
                // empty.
                std::string sub = c < item.texts.size() ? item.texts[c] : "";
                UINT align = s.columns[c].format == LVCFMT_RIGHT ? DT_RIGHT : DT_LEFT;
                DrawTextA(dc, sub.c_str(), -1, &cell,
                          align | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
                x += s.columns[c].width;
            }
        } else {
            DrawTextA(dc, item.texts[0].c_str(), -1, &label, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        }
        if ((item.state & LVIS_FOCUSED) && s.focused) {
            RECT focus = IsReport(hwnd) ? label : ItemRect(hwnd, s, i, LVIR_LABEL);
            DrawFocusRect(dc, &focus);
        }
    }
    SelectObject(dc, oldFont);
}

void CopyText(const std::string& text, LPSTR out, int size) {
    if (out == nullptr || size <= 0)
        return;
    // Leaves room for the terminator: "Report" into a buffer of 5 becomes "Repo" and a NUL.
    auto n = std::min(text.size(), static_cast<std::size_t>(size - 1));
    text.copy(out, n);
    out[n] = '\0';
}

LRESULT ListViewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto s = StateOf(hwnd);
    // The count is taken once on entry and valid() tests against it, so code that inserts or
    // erases items must not rely on either afterwards. The cast to INT_PTR makes an index of -1
    // fail the first test.
    int count = static_cast<int>(s->items.size());
    auto valid = [&](WPARAM i) { return static_cast<INT_PTR>(i) >= 0 && static_cast<int>(i) < count; };
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc)
            Paint(hwnd, dc, *s);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the background as erased, because Paint fills the whole client area itself;
        // erasing here as well would flicker.
        return 1;
    case WM_NCDESTROY: {
        std::lock_guard guard(statesMutex);
        States().erase(hwnd);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_SETFONT:
        s->font = reinterpret_cast<HFONT>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s->font);
    case WM_GETDLGCODE:
        // Asks the dialog keyboard to leave only the arrow keys to the list, so Tab and Enter keep
        // their meaning in the dialog.
        return DLGC_WANTARROWS;
    case WM_SETFOCUS: {
        s->focused = true;
        NMHDR nm{};
        Notify(hwnd, &nm, NM_SETFOCUS);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_KILLFOCUS: {
        s->focused = false;
        NMHDR nm{};
        Notify(hwnd, &nm, NM_KILLFOCUS);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        // Taking the focus first lets WM_SETFOCUS and its notification run before the selection
        // changes.
        SetFocus(hwnd);
        // The casts to SHORT keep the sign: a low word of 0xFFFF is -1, not 65535.
        POINT p{static_cast<SHORT>(LOWORD(static_cast<UINT_PTR>(lParam))),
                static_cast<SHORT>(HIWORD(static_cast<UINT_PTR>(lParam)))};
        UINT flags = 0;
        int index = HitTest(hwnd, *s, p, &flags);
        if (index >= 0)
            SelectOnly(hwnd, *s, index);
        // Sent after the selection has changed, so the parent can already query it. A click on
        // empty space is reported too, with item -1.
        NMLISTVIEW nm{};
        nm.iItem = index;
        nm.ptAction = p;
        Notify(hwnd, &nm.hdr, NM_CLICK);
        return 0;
    }
    case WM_KEYDOWN: {
        NMLVKEYDOWN nm{};
        nm.wVKey = static_cast<WORD>(wParam);
        // The parent is told before the focused item is looked up, so a focus change made in its
        // handler counts for the move.
        Notify(hwnd, &nm.hdr, LVN_KEYDOWN);
        int focused = FocusedItem(*s);
        int next = focused;
        // All four arrows move by one index, in the icon views too. With nothing focused, Down
        // goes from -1 to item 0; on the last item the minimum gives the same index, and nothing
        // happens.
        if (wParam == VK_DOWN || wParam == VK_RIGHT)
            next = std::min(focused + 1, count - 1);
        else if (wParam == VK_UP || wParam == VK_LEFT)
            next = std::max(focused - 1, 0);
        else if (wParam == VK_HOME)
            next = 0;
        else if (wParam == VK_END)
            next = count - 1;
        if (next != focused && next >= 0)
            SelectOnly(hwnd, *s, next);
        return 0;
    }
    case LVM_SETBKCOLOR:
        s->background = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_SETTEXTCOLOR:
        s->text = static_cast<COLORREF>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_SETTEXTBKCOLOR:
        // Accepted without storing the colour, since Paint draws text with a transparent
        // background.
        return TRUE;
    case LVM_SETIMAGELIST: {
        // Any value other than LVSIL_SMALL chooses the normal list. The replaced handle goes back
        // to the sender and is not destroyed.
        HIMAGELIST& slot = wParam == LVSIL_SMALL ? s->small : s->normal;
        HIMAGELIST previous = slot;
        slot = reinterpret_cast<HIMAGELIST>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(previous);
    }
    case LVM_GETITEMCOUNT:
        return count;
    case LVM_INSERTITEMA: {
        auto* item = reinterpret_cast<const LVITEMA*>(lParam);
        if (item == nullptr)
            return -1;
        Item made;
        // A field counts only when its mask bit is set. A missing or null text still becomes an
        // empty string, which keeps texts[0] present.
        made.texts.push_back((item->mask & LVIF_TEXT) && item->pszText ? item->pszText : "");
        made.image = (item->mask & LVIF_IMAGE) ? item->iImage : -1;
        made.data = (item->mask & LVIF_PARAM) ? item->lParam : 0;
        // The initial state is set directly, so insertion sends no LVN_ITEMCHANGED.
        made.state = (item->mask & LVIF_STATE) ? (item->state & item->stateMask) : 0;
        // An index out of range is moved to the nearest end: with 3 items, 100 inserts at 3 and -5
        // at 0. The sender has to use the returned index, not the requested one.
        int at = std::clamp(item->iItem, 0, count);
        s->items.insert(s->items.begin() + at, std::move(made));
        InvalidateRect(hwnd, nullptr, TRUE);
        return at;
    }
    case LVM_DELETEITEM:
        if (!valid(wParam))
            return FALSE;
        s->items.erase(s->items.begin() + static_cast<std::ptrdiff_t>(wParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_DELETEALLITEMS:
        s->items.clear();
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_SETITEMA:
    case LVM_GETITEMA: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        // Widening a negative iItem keeps its sign, so valid() rejects it.
        if (item == nullptr || !valid(static_cast<WPARAM>(item->iItem)) || item->iSubItem < 0)
            return FALSE;
        Item& target = s->items[static_cast<std::size_t>(item->iItem)];
        auto sub = static_cast<std::size_t>(item->iSubItem);
        if (msg == LVM_GETITEMA) {
            // A subitem never given a text reads as an empty string. Image, data and state belong
            // to the whole item and are returned for any subitem.
            if (item->mask & LVIF_TEXT)
                CopyText(sub < target.texts.size() ? target.texts[sub] : "", item->pszText, item->cchTextMax);
            if (item->mask & LVIF_IMAGE)
                item->iImage = target.image;
            if (item->mask & LVIF_PARAM)
                item->lParam = target.data;
            if (item->mask & LVIF_STATE)
                item->state = target.state & item->stateMask;
            return TRUE;
        }
        if (item->mask & LVIF_TEXT) {
            // Grows the texts on demand: setting subitem 3 on an item with one text leaves empty
            // strings at 1 and 2. The column count is not consulted.
            if (target.texts.size() <= sub)
                target.texts.resize(sub + 1);
            target.texts[sub] = item->pszText ? item->pszText : "";
        }
        if ((item->mask & LVIF_IMAGE) && sub == 0)
            target.image = item->iImage;
        if ((item->mask & LVIF_PARAM) && sub == 0)
            target.data = item->lParam;
        // Comes after the other fields, because it may notify the parent, who should then find the
        // new text, image and data.
        if ((item->mask & LVIF_STATE) && sub == 0)
            ChangeState(hwnd, *s, item->iItem, item->state, item->stateMask);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    case LVM_SETITEMTEXTA: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        if (item == nullptr)
            return FALSE;
        // This message carries the index in wParam and means the text alone. Working on a copy
        // leaves the sender's structure as it was, and the narrowed mask keeps LVM_SETITEMA from
        // using its other fields.
        LVITEMA copy = *item;
        copy.iItem = static_cast<int>(wParam);
        copy.mask = LVIF_TEXT;
        return ListViewProc(hwnd, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&copy));
    }
    case LVM_GETITEMTEXTA: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        if (item == nullptr || !valid(wParam) || item->iSubItem < 0)
            return 0;
        const Item& target = s->items[wParam];
        auto sub = static_cast<std::size_t>(item->iSubItem);
        std::string text = sub < target.texts.size() ? target.texts[sub] : "";
        CopyText(text, item->pszText, item->cchTextMax);
        // Returns the number of characters copied without the terminator: 6 characters into a
        // buffer of 5 give 4, and a buffer size of 0 gives 0.
        return static_cast<LRESULT>(
            std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max(item->cchTextMax - 1, 0))));
    }
    case LVM_SETITEMSTATE: {
        auto* item = reinterpret_cast<const LVITEMA*>(lParam);
        if (item == nullptr)
            return FALSE;
        // An index of -1 applies the change to each item, with a notification for those that
        // really change.
        if (static_cast<INT_PTR>(wParam) == -1) {
            for (int i = 0; i < count; ++i)
                ChangeState(hwnd, *s, i, item->state, item->stateMask);
            return TRUE;
        }
        if (!valid(wParam))
            return FALSE;
        ChangeState(hwnd, *s, static_cast<int>(wParam), item->state, item->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        return valid(wParam) ? static_cast<LRESULT>(s->items[wParam].state & static_cast<UINT>(lParam)) : 0;
    case LVM_GETNEXTITEM: {
        auto flags = static_cast<UINT>(LOWORD(static_cast<UINT_PTR>(lParam)));
        // The search starts after the given index, so -1 includes the first item and a sender can
        // walk the matches by passing each result back in. With both flags set an item must be
        // selected and focused; with neither, the next item matches.
        for (int i = static_cast<int>(static_cast<INT_PTR>(wParam)) + 1; i < count; ++i) {
            UINT state = s->items[static_cast<std::size_t>(i)].state;
            bool wanted = ((flags & LVNI_SELECTED) == 0 || (state & LVIS_SELECTED)) &&
                          ((flags & LVNI_FOCUSED) == 0 || (state & LVIS_FOCUSED));
            if (wanted)
                return i;
        }
        return -1;
    }
    case LVM_GETITEMRECT: {
        // On entry rect->left holds the code of the wanted part. It is read as an argument before
        // the result overwrites the rectangle.
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (rect == nullptr || !valid(wParam))
            return FALSE;
        *rect = ItemRect(hwnd, *s, static_cast<int>(wParam), rect->left);
        return TRUE;
    }
    case LVM_SETITEMPOSITION:
        if (!valid(wParam))
            return FALSE;
        // Stored in any view but used only outside the report view. A negative x returns the item
        // to the grid, because IconPosition takes it as not placed.
        s->items[wParam].position = POINT{static_cast<SHORT>(LOWORD(static_cast<UINT_PTR>(lParam))),
                                          static_cast<SHORT>(HIWORD(static_cast<UINT_PTR>(lParam)))};
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case LVM_GETITEMPOSITION: {
        auto* p = reinterpret_cast<POINT*>(lParam);
        if (p == nullptr || !valid(wParam))
            return FALSE;
        // Gives the cell's corner in the icon views, including a place worked out by the grid, and
        // the row's corner in the report view.
        RECT bounds = ItemRect(hwnd, *s, static_cast<int>(wParam), LVIR_BOUNDS);
        *p = POINT{bounds.left, bounds.top};
        return TRUE;
    }
    case LVM_GETSTRINGWIDTHA:
        return lParam ? TextWidth(*s, reinterpret_cast<LPCSTR>(lParam)) : 0;
    case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (info == nullptr)
            return -1;
        // The flags go straight into the sender's structure, and the item index is both stored
        // there and returned.
        info->iItem = HitTest(hwnd, *s, info->pt, &info->flags);
        info->iSubItem = 0;
        return info->iItem;
    }
    case LVM_INSERTCOLUMNA: {
        auto* column = reinterpret_cast<const LVCOLUMNA*>(lParam);
        if (column == nullptr)
            return -1;
        // Fields without a mask bit keep the defaults of Column: no text, a width of 60, left
        // alignment.
        Column made;
        if (column->mask & LVCF_TEXT)
            made.text = column->pszText ? column->pszText : "";
        if (column->mask & LVCF_WIDTH)
            made.width = column->cx;
        if (column->mask & LVCF_FMT)
            made.format = column->fmt;
        int at = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(s->columns.size()));
        s->columns.insert(s->columns.begin() + at, std::move(made));
        InvalidateRect(hwnd, nullptr, TRUE);
        return at;
    }
    case LVM_GETCOLUMNWIDTH:
        // The index is unsigned, so this one comparison also turns away -1.
        return wParam < s->columns.size() ? s->columns[wParam].width : 0;
    case LVM_SETCOLUMNWIDTH:
        if (wParam >= s->columns.size())
            return FALSE;
        s->columns[wParam].width =
            static_cast<int>(static_cast<SHORT>(LOWORD(static_cast<UINT_PTR>(lParam))));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace

// Has to run before the first list window is created. CS_GLOBALCLASS lets any module of the
// process use the class by name, and no extra window bytes are requested because the state lives
// in the map.
void RegisterListViewClass() {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = ListViewProc;
    wc.lpszClassName = WC_LISTVIEWA;
    RegisterClassA(&wc);
}

} // namespace host
