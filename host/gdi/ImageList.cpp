// Image lists: strips of bitmaps or icons cut into masked images and drawn by index.
#include "host/gdi/ImageList.h"

#include "host/base/LastError.h"
#include "host/gdi/Dib.h"
#include "host/gdi/IconObject.h"
#include "host/gdi/Icons.h"
#include "host/gdi/ObjectTable.h"

#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace host {
namespace {

// Keeps image lists in one process-wide table that maps a handle value to a shared list of equally
// sized icon objects. Bitmaps enter through AddStrip, which cuts them into icons, while icons
// enter through ImageList_ReplaceIcon, which scales them to the list's size. Drawing copies an
// image out as a temporary icon and hands it to DrawIconEx. The exported functions turn their
// handle into a shared pointer with Find first, so a list that is destroyed meanwhile lives on
// until the call using it returns.
struct ImageListObject {
    int cx = 0;
    int cy = 0;
    bool masked = false;
    std::vector<std::shared_ptr<IconObject>> images;
};

// Guards the table and nextList; it is held only while a handle is looked up, added or erased.
std::mutex listsMutex;
std::unordered_map<UINT_PTR, std::shared_ptr<ImageListObject>>& Lists() {
    // Allocated once and never freed, so the table can still be used while static destructors run.
    static auto* lists = new std::unordered_map<UINT_PTR, std::shared_ptr<ImageListObject>>;
    return *lists;
}
// Values go up in steps of 4 (0x20002, 0x20006, ...), so they are never multiples of 4 and cannot
// equal a handle from ObjectTable.
UINT_PTR nextList = 0x20002;

std::shared_ptr<ImageListObject> Find(HIMAGELIST list) {
    std::lock_guard guard(listsMutex);
    auto it = Lists().find(reinterpret_cast<UINT_PTR>(list));
    return it == Lists().end() ? nullptr : it->second;
}

std::optional<PixelImage> PixelsOf(HBITMAP bitmap) {
    auto object = ObjectTable::Instance().Find(bitmap);
    // The type must be checked before as<BitmapObject>, because the same table also holds pens,
    // brushes and fonts.
    if (!object || object->type != OBJ_BITMAP)
        return std::nullopt;
    return GetPixels(object->as<BitmapObject>().surface.get());
}

// Cuts a strip of images; `transparent` says per pixel whether it is masked out.
template <class Transparent>
int AddStrip(ImageListObject& list, const PixelImage& image, Transparent transparent) {
    // The images are appended, so the old count is the index of the first new one.
    int first = static_cast<int>(list.images.size());
    // Only whole images are cut: a strip 50 wide in a list with cx 16 gives images at 0, 16 and
    // 32, and the last 2 columns are dropped.
    for (int left = 0; left + list.cx <= image.width; left += list.cx) {
        auto icon = std::make_shared<IconObject>();
        icon->width = list.cx;
        icon->height = list.cy;
        // Colours and mask start at 0, so when the bitmap is shorter than the list's height the
        // rows below it stay black and opaque.
        icon->colors.assign(static_cast<std::size_t>(list.cx * list.cy), 0);
        icon->mask.assign(static_cast<std::size_t>(list.cx * list.cy), 0);
        for (int y = 0; y < list.cy && y < image.height; ++y)
            for (int x = 0; x < list.cx; ++x) {
                // An index into the whole strip, which is also what `transparent` receives: in a
                // strip 50 wide, y 1, left 16 and x 2 give 68.
                auto from = static_cast<std::size_t>(y * image.width + left + x);
                auto to = static_cast<std::size_t>(y * list.cx + x);
                // A list made without ILC_MASK never asks the predicate, so its strip images are
                // fully opaque.
                bool clear = list.masked && transparent(from);
                icon->mask[to] = clear ? 1 : 0;
                // Masked pixels are stored as black so that they add nothing when the colours are
                // combined with the cleared background.
                icon->colors[to] = clear ? 0 : image.pixels[from];
            }
        list.images.push_back(std::move(icon));
    }
    // A strip narrower than one image adds nothing and answers -1.
    return static_cast<int>(list.images.size()) > first ? first : -1;
}

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
    if (cx <= 0 || cy <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto list = std::make_shared<ImageListObject>();
    list->cx = cx;
    list->cy = cy;
    list->masked = (flags & ILC_MASK) != 0;
    std::lock_guard guard(listsMutex);
    auto value = nextList;
    nextList += 4;
    Lists()[value] = std::move(list);
    return reinterpret_cast<HIMAGELIST>(value);
}

BOOL ImageList_Destroy(HIMAGELIST list) {
    std::lock_guard guard(listsMutex);
    // Drops only the table's reference. A second call with the same handle finds nothing and
    // answers FALSE.
    return Lists().erase(reinterpret_cast<UINT_PTR>(list)) > 0 ? TRUE : FALSE;
}

int ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP mask) {
    auto list = Find(handle);
    auto pixels = PixelsOf(image);
    if (!list || !pixels)
        return -1;
    // With no mask, or a handle that is not a bitmap, this stays empty and every pixel counts as
    // opaque.
    auto maskPixels = mask ? PixelsOf(mask) : std::nullopt;
    return AddStrip(*list, *pixels, [&](std::size_t i) {
        // The index was computed from the image's width, so the mask must be equally wide to line
        // up. Pixels past the mask's end count as opaque.
        return maskPixels && i < maskPixels->pixels.size() && maskPixels->pixels[i] != 0;
    });
}

int ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF maskColor) {
    auto list = Find(handle);
    auto pixels = PixelsOf(image);
    if (!list || !pixels)
        return -1;
    // A COLORREF has red in its low byte, while the pixels have blue there, so the bytes are
    // swapped round: RGB(255, 0, 128) is 0x008000FF as a COLORREF and 0xFF0080 as a key.
    std::uint32_t key = (std::uint32_t{GetRValue(maskColor)} << 16) |
                        (std::uint32_t{GetGValue(maskColor)} << 8) | GetBValue(maskColor);
    return AddStrip(*list, *pixels, [&](std::size_t i) { return pixels->pixels[i] == key; });
}

int ImageList_ReplaceIcon(HIMAGELIST handle, int index, HICON icon) {
    auto list = Find(handle);
    auto source = FindIcon(icon);
    // -1 is valid here and means append; anything lower, or at or past the count, fails.
    if (!list || !source || index < -1 || index >= static_cast<int>(list->images.size()))
        return -1;
    // Every image must have the list's size, because ImageList_Draw draws an image at its own
    // size.
    auto scaled = ScaleIcon(*source, list->cx, list->cy);
    if (index == -1) {
        list->images.push_back(std::move(scaled));
        return static_cast<int>(list->images.size()) - 1;
    }
    list->images[static_cast<std::size_t>(index)] = std::move(scaled);
    return index;
}

BOOL ImageList_Remove(HIMAGELIST handle, int index) {
    auto list = Find(handle);
    if (!list || index < -1 || index >= static_cast<int>(list->images.size()))
        return FALSE;
    if (index == -1)
        list->images.clear();
    else
        list->images.erase(list->images.begin() + index);
    return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST handle) {
    auto list = Find(handle);
    return list ? static_cast<int>(list->images.size()) : 0;
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy) {
    auto list = Find(handle);
    if (!list || cx == nullptr || cy == nullptr)
        return FALSE;
    *cx = list->cx;
    *cy = list->cy;
    return TRUE;
}

HICON ImageList_GetIcon(HIMAGELIST handle, int index, UINT) {
    auto list = Find(handle);
    if (!list || index < 0 || index >= static_cast<int>(list->images.size()))
        return nullptr;
    // The new handle gets its own copy of the icon object, so destroying it leaves the list's
    // image alone.
    return AddIcon(std::make_shared<IconObject>(*list->images[static_cast<std::size_t>(index)]));
}

BOOL ImageList_Draw(HIMAGELIST handle, int index, HDC hdc, int x, int y, UINT style) {
    HICON icon = ImageList_GetIcon(handle, index, 0);
    if (icon == nullptr)
        return FALSE;
    // Width and height 0 without DI_DEFAULTSIZE mean the icon's own size. ILD_MASK is the only
    // style bit looked at.
    BOOL drawn = DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, (style & ILD_MASK) ? DI_MASK : DI_NORMAL);
    // Each draw registers a new icon, so it must be destroyed here whether or not the drawing
    // worked.
    DestroyIcon(icon);
    return drawn;
}

} // namespace host
