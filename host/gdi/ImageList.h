// Image lists: equally sized images with masks, filled from bitmaps or icons and drawn by index.
#pragma once

#include "host/gdi/GdiTypes.h"

namespace host {

struct HIMAGELIST__;
using HIMAGELIST = HIMAGELIST__*;

inline constexpr UINT ILC_MASK = 0x0001;
inline constexpr UINT ILC_COLOR = 0x0000;
inline constexpr UINT ILC_COLOR4 = 0x0004;
inline constexpr UINT ILC_COLOR8 = 0x0008;
inline constexpr UINT ILC_COLOR24 = 0x0018;
inline constexpr UINT ILC_COLOR32 = 0x0020;
inline constexpr UINT ILD_NORMAL = 0x0000;
inline constexpr UINT ILD_TRANSPARENT = 0x0001;
inline constexpr UINT ILD_MASK = 0x0010;

// ImageList_Create: images of cx x cy; with ILC_MASK they have masks. initial and grow are accepted.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// ImageList_Add: the bitmap cut into images of the list's width (its mask bitmap likewise: 1 where the
// background shows); answers the index of the first image, -1 on failure.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// ImageList_AddMasked: pixels of the mask colour become transparent (and black in the image, as Windows
// leaves them).
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF maskColor);
// ImageList_ReplaceIcon: index -1 adds the icon (scaled to the list's size); answers its index.
int ImageList_ReplaceIcon(HIMAGELIST list, int index, HICON icon);
inline int ImageList_AddIcon(HIMAGELIST list, HICON icon) {
    return ImageList_ReplaceIcon(list, -1, icon);
}
BOOL ImageList_Remove(HIMAGELIST list, int index); // -1: all
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* cx, int* cy);
// ImageList_GetIcon: a new icon of an image, for the caller to destroy.
HICON ImageList_GetIcon(HIMAGELIST list, int index, UINT flags);
// ImageList_Draw: the image at (x, y); lists without masks paint their whole rectangle.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC hdc, int x, int y, UINT style);

} // namespace host
