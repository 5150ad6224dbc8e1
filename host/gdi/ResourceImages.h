// Icons and bitmaps from the resources of a module, and the system's own icons.
#pragma once

#include "host/gdi/GdiTypes.h"

namespace host {

inline constexpr UINT IMAGE_BITMAP_TYPE = 0;
inline constexpr UINT IMAGE_ICON_TYPE = 1;
inline constexpr UINT IMAGE_CURSOR_TYPE = 2;
// The system icons (LoadIconA with a NULL instance).
inline LPCSTR const IDI_APPLICATION = reinterpret_cast<LPCSTR>(32512);
inline LPCSTR const IDI_HAND = reinterpret_cast<LPCSTR>(32513);
inline LPCSTR const IDI_QUESTION = reinterpret_cast<LPCSTR>(32514);
inline LPCSTR const IDI_EXCLAMATION = reinterpret_cast<LPCSTR>(32515);
inline LPCSTR const IDI_ASTERISK = reinterpret_cast<LPCSTR>(32516);
inline LPCSTR const IDI_ERROR = IDI_HAND;
inline LPCSTR const IDI_WARNING = IDI_EXCLAMATION;
inline LPCSTR const IDI_INFORMATION = IDI_ASTERISK;
inline LPCSTR const IDC_ARROW = reinterpret_cast<LPCSTR>(32512);

// LoadIconA: an RT_GROUP_ICON resource at the system icon size (32 x 32), the image nearest that size;
// with a NULL instance one of the system icons (drawn by host in the classic colours). The same icon is
// answered on every call (a shared icon: DestroyIcon is not needed). NULL with
// ERROR_RESOURCE_NAME_NOT_FOUND.
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
// LoadCursorA: cursors are not shown; answers a shared placeholder for any name.
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// LoadBitmapA: an RT_BITMAP resource (a packed DIB) as a device bitmap.
HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name);
// LoadImageA: IMAGE_BITMAP or IMAGE_ICON from resources at cx x cy (0 x 0: the image's own size, or with
// LR_DEFAULTSIZE the system size); LR_SHARED answers the same handle each time.
HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags);

} // namespace host
