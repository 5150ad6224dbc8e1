// Icons: a colour image with a mask, made from icon resources or bitmaps, drawn at any size.
#pragma once

#include "host/gdi/GdiTypes.h"

namespace host {

inline constexpr UINT LR_DEFAULTCOLOR = 0x0000;
inline constexpr UINT LR_MONOCHROME = 0x0001;
inline constexpr UINT LR_DEFAULTSIZE = 0x0040;
inline constexpr UINT LR_SHARED = 0x8000;

// CreateIconIndirect: from a mask bitmap (1 where the screen shows through) and a colour bitmap; the
// bitmaps are copied and stay the caller's.
HICON CreateIconIndirect(const ICONINFO* info);
// GetIconInfo: new copies of the icon's bitmaps, for the caller to delete.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
// CreateIconFromResourceEx: from the bytes of one RT_ICON resource (a DIB of twice the icon's height:
// colours, then the AND mask; 32-bit ones with alpha), scaled to cx x cy (0: its own size; with
// LR_DEFAULTSIZE the system icon size).
HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL icon, DWORD version, int cx, int cy,
                               UINT flags);
// LookupIconIdFromDirectoryEx: the RT_ICON id in an RT_GROUP_ICON directory nearest to cx x cy (0: the
// system size) with the most colours; 0 when the directory is damaged.
int LookupIconIdFromDirectoryEx(const BYTE* directory, BOOL icon, int cx, int cy, UINT flags);
BOOL DestroyIcon(HICON icon);
HICON CopyIcon(HICON icon);
// DrawIconEx: the mask clears, the colours combine (alpha blended for 32-bit icons); cx, cy 0 draw at the
// icon's size (DI_DEFAULTSIZE: the system size).
BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH flicker, UINT flags);
// DrawIcon: at the system icon size (SM_CXICON x SM_CYICON, 32 x 32).
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
// The size of an icon; FALSE for no icon.
BOOL GetIconSize(HICON icon, SIZE* size);

} // namespace host
