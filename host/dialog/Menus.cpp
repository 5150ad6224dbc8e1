// Popup menus and the system menu: building, drawing and tracking them with the mouse and keys.
#include "host/dialog/Menus.h"

#include "host/base/LastError.h"
#include "host/dialog/RemoteControl.h"
#include "host/display/Display.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/FramePainter.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Rects.h"
#include "host/gdi/Text.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/KeyState.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "host/window/WindowHooks.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace host {
namespace {

struct MenuItem {
    UINT flags = 0;
    // The command id, or the submenu's handle when flags has MF_POPUP.
    UINT_PTR id = 0;
    // Stored as given, with '&' marks and any shortcut after a tab; painting and MnemonicOf
    // interpret them.
    std::string text;
};

struct MenuObject {
    bool popup = false;
    std::vector<MenuItem> items;
};

// Guards both tables and nextMenu. It is not recursive, so no function that locks it, Find
// included, may be called while it is held.
std::mutex menusMutex;
std::unordered_map<UINT_PTR, std::shared_ptr<MenuObject>>& Menus() {
    // Allocated once and never freed, so the table stays usable while other static objects are
    // destroyed at exit. Callers hold menusMutex while they use the reference.
    static auto* menus = new std::unordered_map<UINT_PTR, std::shared_ptr<MenuObject>>;
    return *menus;
}
std::unordered_map<HWND, HMENU>& SystemMenus() {
    static auto* menus = new std::unordered_map<HWND, HMENU>;
    return *menus;
}
// The next handle value: 0x30002, then 0x30006 and so on. Destroying a menu does not give its
// value back, so a stale handle does not come to mean a newer menu.
UINT_PTR nextMenu = 0x30002;

// The returned pointer shares ownership, so the object outlives the lock, and even a DestroyMenu
// that happens while the caller works on it. Null for an unknown handle.
std::shared_ptr<MenuObject> Find(HMENU menu) {
    std::lock_guard guard(menusMutex);
    auto it = Menus().find(reinterpret_cast<UINT_PTR>(menu));
    return it == Menus().end() ? nullptr : it->second;
}

// The window whose system menu this is, or NULL.
HWND SystemMenuOwner(HMENU handle) {
    std::lock_guard guard(menusMutex);
    for (const auto& [hwnd, menu] : SystemMenus())
        if (menu == handle)
            return hwnd;
    return nullptr;
}

HMENU Make(bool popup) {
    auto menu = std::make_shared<MenuObject>();
    menu->popup = popup;
    std::lock_guard guard(menusMutex);
    auto value = nextMenu;
    nextMenu += 4;
    Menus()[value] = std::move(menu);
    return reinterpret_cast<HMENU>(value);
}

// By position, any kind of item can be found. By command, separators and submenus are passed over,
// since their id is no command, and the first of several equal ids wins. The pointer goes into the
// item vector, so adding or erasing items invalidates it.
MenuItem* ItemOf(MenuObject& menu, UINT item, UINT flags) {
    if (flags & MF_BYPOSITION)
        return item < menu.items.size() ? &menu.items[item] : nullptr;
    for (auto& i : menu.items)
        if (!(i.flags & (MF_SEPARATOR | MF_POPUP)) && i.id == item)
            return &i;
    return nullptr;
}

// The popup window of a tracked menu: one row per item; a click or a key (TakeKey) chooses, Escape or a
// click elsewhere dismisses.
struct Tracking {
    std::shared_ptr<MenuObject> menu;
    int rowHeight = 18;
    // Row under the highlight, -1 for none. Mouse movement stores any row here, even a separator
    // or one past the end, so readers check it before use.
    int hot = -1;
    bool done = false;
    // Zero means nothing was chosen, which is how a dismissal is told from a choice.
    UINT_PTR chosen = 0;
};
// Points at the Tracking on TrackPopupMenu's stack and is null outside that call. Being per
// thread, it lets different threads track menus at the same time.
thread_local Tracking* tracking = nullptr;

// The 2 is the popup's top edge: y = 40 gives 38 / 18, row 2. There is no upper limit: in a popup
// of three items, 58 pixels high, y = 57 gives row 3, one past the last.
int RowAt(int y) {
    return tracking ? (y - 2) / tracking->rowHeight : -1;
}

// Submenu rows count as not choosable, so they are drawn but neither highlighted nor chosen.
bool Choosable(const MenuItem& item) {
    return !(item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED | MF_POPUP));
}

// The choosable item `step` rows on from `from` (-1: before the first, the item count: after the last),
// wrapping; `from` itself when no other item can be chosen.
int StepToChoosable(const MenuObject& menu, int from, int step) {
    int count = static_cast<int>(menu.items.size());
    // Going up from "none" has to start after the last row. With three items, -1 would become -2
    // and wrap to row 1, skipping row 2; starting from 3 gives row 2.
    if (from < 0 && step < 0)
        from = count;
    for (int k = 1; k <= count; ++k) {
        // The added count keeps the remainder from going negative: with three items, one up from
        // row 0 is -1 % 3 = -1, then 2. As k runs up to count, a valid `from` is tried last, after
        // every other row.
        int row = ((from + step * k) % count + count) % count;
        if (Choosable(menu.items[static_cast<std::size_t>(row)]))
            return row;
    }
    return from >= 0 && from < count ? from : -1;
}

// The key of an item's mnemonic: the letter or digit after a single '&' of its text, upper case; 0 when
// it has none ("&&" is an ampersand shown).
UINT MnemonicOf(const std::string& text) {
    // Stops at the tab so that the shortcut text is not searched, and before the last character,
    // so a trailing '&' counts for nothing. "&Close\tAlt+F4" gives 'C' and "Mi&nimize" gives 'N'.
    for (std::size_t i = 0; i + 1 < text.size() && text[i] != '\t'; ++i) {
        if (text[i] != '&')
            continue;
        unsigned char next = static_cast<unsigned char>(text[i + 1]);
        if (next == '&') {
            ++i;
            continue;
        }
        if (next >= 'a' && next <= 'z')
            return next - 'a' + 'A';
        // The first single '&' decides, even when neither a letter nor a digit follows. Upper case
        // letters and digits equal their virtual key codes, so TakeKey can compare the result with
        // vk directly.
        return (next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9') ? next : 0;
    }
    return 0;
}

// A key pressed in a tracked menu: Up/Down move the highlight over the items that can be chosen
// (wrapping; from none, Down goes to the first and Up to the last), Home/End go to the first/last, Enter
// chooses the highlighted item (with none highlighted it dismisses), Escape dismisses, and a mnemonic
// chooses its item, or, when several items share it, highlights the next of them. Other keys do nothing.
void TakeKey(Tracking& state, UINT vk) {
    const MenuObject& menu = *state.menu;
    // With no rows there is nothing to highlight, and only Escape or Enter has an effect.
    if (menu.items.empty()) {
        state.done = vk == VK_ESCAPE || vk == VK_RETURN;
        return;
    }
    int count = static_cast<int>(menu.items.size());
    switch (vk) {
    case VK_DOWN:
        state.hot = StepToChoosable(menu, state.hot, 1);
        return;
    case VK_UP:
        state.hot = StepToChoosable(menu, state.hot, -1);
        return;
    case VK_HOME:
        state.hot = StepToChoosable(menu, -1, 1);
        return;
    case VK_END:
        state.hot = StepToChoosable(menu, count, -1);
        return;
    case VK_RETURN:
        // The highlight may have come from the mouse, so its range and kind are checked here; on a
        // separator or a grayed row Enter dismisses with chosen still 0.
        if (state.hot >= 0 && state.hot < count && Choosable(menu.items[static_cast<std::size_t>(state.hot)]))
            state.chosen = menu.items[static_cast<std::size_t>(state.hot)].id;
        state.done = true;
        return;
    case VK_ESCAPE:
        state.done = true;
        return;
    default:
        break;
    }
    std::vector<int> matching;
    for (int row = 0; row < count; ++row) {
        const auto& item = menu.items[static_cast<std::size_t>(row)];
        if (Choosable(item) && MnemonicOf(item.text) == vk)
            matching.push_back(row);
    }
    // A mnemonic that fits one item chooses it at once, without Enter.
    if (matching.size() == 1) {
        state.hot = matching[0];
        state.chosen = menu.items[static_cast<std::size_t>(matching[0])].id;
        state.done = true;
    } else if (!matching.empty()) {
        // The rows were collected in ascending order, so the first one beyond the highlight is the
        // next. With matches in rows 1 and 4, repeated presses go from none to 1, to 4, and back
        // to 1.
        auto next = std::find_if(matching.begin(), matching.end(), [&](int row) { return row > state.hot; });
        state.hot = next == matching.end() ? matching.front() : *next;
    }
}

LRESULT PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (tracking == nullptr)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client{};
        GetClientRect(hwnd, &client);
        FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
        RECT edge = client;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        for (std::size_t i = 0; i < tracking->menu->items.size(); ++i) {
            const auto& item = tracking->menu->items[i];
            RECT row{2, 2 + static_cast<LONG>(i) * tracking->rowHeight, client.right - 2,
                     2 + static_cast<LONG>(i + 1) * tracking->rowHeight};
            if (item.flags & MF_SEPARATOR) {
                RECT line{row.left + 1, (row.top + row.bottom) / 2 - 1, row.right - 1, row.bottom};
                DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
                continue;
            }
            bool hot = static_cast<int>(i) == tracking->hot && Choosable(item);
            if (hot)
                FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor((item.flags & (MF_GRAYED | MF_DISABLED)) ? COLOR_GRAYTEXT
                                         : hot                                    ? COLOR_HIGHLIGHTTEXT
                                                                                  : COLOR_MENUTEXT));
            RECT text{row.left + 18, row.top, row.right - 8, row.bottom};
            std::string label = item.text.substr(0, item.text.find('\t'));
            DrawTextA(dc, label.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER);
            if (item.flags & MF_CHECKED) {
                RECT mark{row.left + 4, row.top, row.left + 16, row.bottom};
                DrawTextA(dc, "\xd7", -1, &mark, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            }
        }
        SelectObject(dc, old);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEMOVE: {
        int row = RowAt(static_cast<SHORT>(HIWORD(static_cast<UINT_PTR>(lParam))));
        if (row != tracking->hot) {
            tracking->hot = row;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        RECT client{};
        GetClientRect(hwnd, &client);
        POINT p{static_cast<SHORT>(LOWORD(static_cast<UINT_PTR>(lParam))),
                static_cast<SHORT>(HIWORD(static_cast<UINT_PTR>(lParam)))};
        int row = RowAt(p.y);
        if (PtInRect(&client, p) && row >= 0 && row < static_cast<int>(tracking->menu->items.size())) {
            const auto& item = tracking->menu->items[static_cast<std::size_t>(row)];
            if (!Choosable(item))
                return 0;
            tracking->chosen = item.id;
        }
        tracking->done = true;
        return 0;
    }
    case WM_KEYDOWN:
        TakeKey(*tracking, static_cast<UINT>(wParam));
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_ACTIVATE:
        // Another window taking the activation ends the menu; its own owner does not (a window manager
        // may hand the owner its focus a moment after the menu opened, as the menu never owns it on
        // Windows), and a click elsewhere still dismisses it.
        if (LOWORD(wParam) == WA_INACTIVE) {
            const HWND activated = reinterpret_cast<HWND>(lParam);
            HWND owner = GetWindow(hwnd, GW_OWNER);
            while (owner != nullptr && owner != activated && (GetWindowLongA(owner, GWL_STYLE) & WS_CHILD))
                owner = GetParent(owner); // a control's menu belongs to its dialog as well
            if (owner == nullptr || owner != activated)
                tracking->done = true;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

} // namespace

HMENU CreateMenu() {
    return Make(false);
}

HMENU CreatePopupMenu() {
    return Make(true);
}

BOOL DestroyMenu(HMENU handle) {
    auto menu = Find(handle);
    if (!menu) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A menu owns its submenus, so they go first. The recursion has to finish before menusMutex is
    // taken below, because each level locks it for itself.
    for (const auto& item : menu->items)
        if (item.flags & MF_POPUP)
            DestroyMenu(reinterpret_cast<HMENU>(item.id));
    std::lock_guard guard(menusMutex);
    Menus().erase(reinterpret_cast<UINT_PTR>(handle));
    return TRUE;
}

BOOL AppendMenuA(HMENU handle, UINT flags, UINT_PTR id, LPCSTR text) {
    auto menu = Find(handle);
    if (!menu) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The text is copied, so the caller's buffer need not last. Null text and any text given for a
    // separator become the empty string.
    MenuItem item{flags, id, (text && !(flags & MF_SEPARATOR)) ? text : ""};
    menu->items.push_back(std::move(item));
    return TRUE;
}

BOOL DeleteMenu(HMENU handle, UINT item, UINT flags) {
    auto menu = Find(handle);
    if (!menu)
        return FALSE;
    MenuItem* found = ItemOf(*menu, item, flags);
    if (found == nullptr)
        return FALSE;
    // A submenu is reached here by position only, as ItemOf does not match one by command. Its
    // handle must be read before the item is erased.
    if (found->flags & MF_POPUP)
        DestroyMenu(reinterpret_cast<HMENU>(found->id));
    menu->items.erase(menu->items.begin() + (found - menu->items.data()));
    return TRUE;
}

int GetMenuItemCount(HMENU handle) {
    auto menu = Find(handle);
    return menu ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU handle, int position) {
    auto menu = Find(handle);
    if (!menu || position < 0 || position >= static_cast<int>(menu->items.size()))
        return static_cast<UINT>(-1);
    // For a submenu the result is -1, the same as for a bad handle or position, because its id is
    // a handle and no command.
    const auto& item = menu->items[static_cast<std::size_t>(position)];
    if (item.flags & MF_POPUP)
        return static_cast<UINT>(-1);
    return static_cast<UINT>(item.id);
}

UINT EnableMenuItem(HMENU handle, UINT item, UINT enable) {
    auto menu = Find(handle);
    MenuItem* found = menu ? ItemOf(*menu, item, enable) : nullptr;
    if (found == nullptr)
        return static_cast<UINT>(-1);
    UINT previous = found->flags & (MF_GRAYED | MF_DISABLED);
    found->flags = (found->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    // A system menu's Close is the close box's state too (drawn greyed, Alt+F4 and the close box refused).
    if (found->id == SC_CLOSE && !(found->flags & (MF_SEPARATOR | MF_POPUP)))
        if (HWND owner = SystemMenuOwner(handle))
            SetCloseEnabled(owner, (found->flags & (MF_GRAYED | MF_DISABLED)) == 0);
    return previous;
}

DWORD CheckMenuItem(HMENU handle, UINT item, UINT check) {
    auto menu = Find(handle);
    MenuItem* found = menu ? ItemOf(*menu, item, check) : nullptr;
    if (found == nullptr)
        return static_cast<DWORD>(-1);
    DWORD previous = found->flags & MF_CHECKED;
    found->flags = (found->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

UINT GetMenuState(HMENU handle, UINT item, UINT flags) {
    auto menu = Find(handle);
    MenuItem* found = menu ? ItemOf(*menu, item, flags) : nullptr;
    if (found == nullptr)
        return static_cast<UINT>(-1);
    return found->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP);
}

int GetMenuStringA(HMENU handle, UINT item, LPSTR text, int maxCount, UINT flags) {
    auto menu = Find(handle);
    MenuItem* found = menu ? ItemOf(*menu, item, flags) : nullptr;
    if (found == nullptr)
        return 0;
    // Without a usable buffer the full length is returned, which lets a caller size one first.
    if (text == nullptr || maxCount <= 0)
        return static_cast<int>(found->text.size());
    // One place is kept for the terminator, which string::copy does not write. "&Close" with
    // maxCount 4 yields "&Cl" and returns 3.
    int copied = std::min(static_cast<int>(found->text.size()), maxCount - 1);
    found->text.copy(text, static_cast<std::size_t>(copied));
    text[copied] = '\0';
    return copied;
}

// Builds the window's system menu on first use and returns the same handle afterwards, so changes
// to it last. With revert set, it discards that menu and returns null; the next plain call builds
// a fresh one from the window's style at that time.
HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
    if (!IsWindow(hwnd))
        return nullptr;
    HMENU existing = nullptr;
    {
        // The lock is confined to this block, since DestroyMenu, CreatePopupMenu and AppendMenuA
        // below take it themselves and would deadlock.
        std::lock_guard guard(menusMutex);
        auto it = SystemMenus().find(hwnd);
        if (it != SystemMenus().end())
            existing = it->second;
        if (revert)
            SystemMenus().erase(hwnd);
    }
    if (revert) {
        if (existing)
            DestroyMenu(existing);
        return nullptr;
    }
    if (existing)
        return existing;
    auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    HMENU menu = CreatePopupMenu();
    // Restore, Size, Minimize and Maximize appear together, only for a sizable window with at
    // least one of the two boxes. Other windows get Move and Close.
    bool boxes = (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) && (style & WS_THICKFRAME);
    if (boxes)
        AppendMenuA(menu, MF_STRING | MF_GRAYED, SC_RESTORE, "&Restore");
    AppendMenuA(menu, MF_STRING, SC_MOVE, "&Move");
    if (boxes) {
        AppendMenuA(menu, MF_STRING, 0xF000 /* SC_SIZE */, "&Size");
        AppendMenuA(menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
        AppendMenuA(menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
    }
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(menu, MF_STRING, SC_CLOSE, "&Close\tAlt+F4");
    std::lock_guard guard(menusMutex);
    SystemMenus()[hwnd] = menu;
    return menu;
}

namespace {
// Searches by handle, as the table is keyed by window; TrackPopupMenu uses it to pick the message
// for a choice.
bool IsSystemMenu(HMENU handle) {
    std::lock_guard guard(menusMutex);
    return std::any_of(SystemMenus().begin(), SystemMenus().end(),
                       [&](const auto& entry) { return entry.second == handle; });
}
} // namespace

BOOL TrackPopupMenu(HMENU handle, UINT flags, int x, int y, int, HWND owner, LPCRECT) {
    auto menu = Find(handle);
    if (!menu || tracking != nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Tracking state;
    state.menu = menu;
    tracking = &state;
    if (SelectDisplayPresenter()) {
        static std::once_flag once;
        std::call_once(once, [] {
            WNDCLASSA wc{};
            wc.style = CS_SAVEBITS;
            wc.lpfnWndProc = PopupProc;
            wc.lpszClassName = "#32768";
            RegisterClassA(&wc);
        });
        int width = 160;
        int height = 4 + state.rowHeight * static_cast<int>(menu->items.size());
        HWND popup = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, "#32768", "", WS_POPUP | WS_VISIBLE, x,
                                     y, width, height, owner, nullptr, nullptr, nullptr);
        if (popup) {
            SetForegroundWindow(popup);
            MSG msg;
            while (!state.done && IsWindow(popup) && GetMessageA(&msg, nullptr, 0, 0)) {
                // The keys of the thread are the menu's while it is tracked, wherever the focus was; the
                // keys that go up and the characters they type are not the focus's either.
                if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
                    TakeKey(state, static_cast<UINT>(msg.wParam));
                    InvalidateRect(popup, nullptr, FALSE);
                    continue;
                }
                if (msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST)
                    continue;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            DestroyWindow(popup);
        }
    } else {
        // Headless nobody types while the menu is open: the keys already queued for the thread when it
        // opens (and those that join them while they are taken) are its keys; when they run out before
        // choosing or dismissing, it is dismissed.
        MSG msg;
        while (!state.done && PeekMessageA(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
            if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
                TakeKey(state, static_cast<UINT>(msg.wParam));
    }
    UINT_PTR chosen = state.chosen;
    tracking = nullptr;
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    // A command of a window's system menu goes to it as WM_SYSCOMMAND, as from its title bar.
    if (chosen != 0 && owner && !(flags & TPM_NONOTIFY)) {
        if (IsSystemMenu(handle))
            SendMessageA(owner, WM_SYSCOMMAND, chosen, 0);
        else
            SendMessageA(owner, WM_COMMAND, MAKELONG(static_cast<WORD>(chosen), 0), 0);
    }
    return TRUE;
}

namespace {

bool SystemMenuDefaults(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // A right click on the caption (WM_CONTEXTMENU with a point on it) opens it too.
    POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    bool onCaption =
        msg == WM_CONTEXTMENU && (HitTest(hwnd, point) == HTCAPTION || HitTest(hwnd, point) == HTSYSMENU);
    WPARAM command = wParam & 0xFFF0;
    bool opens = onCaption || (msg == WM_SYSCOMMAND &&
                               (command == SC_MOUSEMENU || (command == SC_KEYMENU && lParam == VK_SPACE)));
    auto style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
    if (!opens || (style & WS_CHILD) || !(style & WS_SYSMENU))
        return false;
    POINT at{0, 0}; // below the caption's icon: the client area's top left
    ClientToScreen(hwnd, &at);
    TrackPopupMenu(GetSystemMenu(hwnd, FALSE), TPM_LEFTALIGN, at.x, at.y, 0, hwnd, nullptr);
    *result = 0;
    return true;
}

} // namespace

void InstallSystemMenu() {
    static std::once_flag once;
    std::call_once(once, [] { AddDefaultHandler(&SystemMenuDefaults); });
}

} // namespace host
