// Menus: popup menus tracked at a point, and the system menu of a window.
#pragma once

#include "host/window/UserTypes.h"

namespace host {

inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_SEPARATOR = 0x0800;
inline constexpr UINT TPM_LEFTALIGN = 0x0000;
inline constexpr UINT TPM_RIGHTBUTTON = 0x0002;
inline constexpr UINT TPM_NONOTIFY = 0x0080;
inline constexpr UINT TPM_RETURNCMD = 0x0100;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// DestroyMenu: the menu and the submenus it holds.
BOOL DestroyMenu(HMENU menu);
// AppendMenuA: an item (MF_STRING with its text in the system code page, MF_SEPARATOR, or MF_POPUP with
// the submenu's handle as id) with MF_GRAYED/MF_DISABLED/MF_CHECKED.
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
BOOL DeleteMenu(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
// EnableMenuItem/CheckMenuItem: the item's previous state bits, -1 (as UINT) when there is no such item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT enable);
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check);
// GetMenuState: MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP bits of an item, or -1.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int maxCount, UINT flags);
// GetSystemMenu: the window's system menu, made on first use with Move and Close (and Restore, Size,
// Minimize, Maximize for windows with those boxes); TRUE for `revert` drops it again and answers NULL.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// TrackPopupMenu: shows the menu at (x, y) until an item is chosen or it is dismissed. With TPM_RETURNCMD
// answers the command chosen (0: none); otherwise sends it to the owner, as WM_SYSCOMMAND for the
// owner's system menu and WM_COMMAND for other menus, and answers TRUE. Keys (WM_HOST_KEY, as orbui and
// the display type them) are the menu's while it is tracked: Up/Down over the items that can be chosen,
// Home/End, Enter, Escape, mnemonics. Headless nobody can type while it is open: the keys already queued
// for the thread are taken, and when they run out it is dismissed (TPM_RETURNCMD answers 0; nothing is
// sent).
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, LPCRECT rect);

// Makes the default window procedure open a window's system menu below its caption icon for
// WM_SYSCOMMAND SC_KEYMENU with VK_SPACE (Alt+Space) and SC_MOUSEMENU (the caption icon, a right click
// on the caption), as on Windows (once per process; dialogs do it).
void InstallSystemMenu();

} // namespace host
