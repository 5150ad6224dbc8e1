// Icon objects: made from mask and colour bitmaps, scaled, read back and drawn with their masks.
#include "host/gdi/Icons.h"

#include "host/base/LastError.h"
#include "host/gdi/DeviceContext.h"
#include "host/gdi/Dib.h"
#include "host/gdi/DisplayListRecorder.h"
#include "host/gdi/IconObject.h"
#include "host/gdi/ObjectTable.h"
#include "host/window/WindowApi.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

namespace host {
namespace {

// Keeps the process's icons in one table from handle to shared IconObject and creates, reads back,
// scales and draws them. The creating functions turn bitmaps or resource bytes into an IconObject,
// finish it, and publish it through AddIcon; the others start with FindIcon. The mutex guards the
// table and the handle counter, not the pixels: those are read without a lock, which works because
// nothing here changes an icon once it has been added. Keep to that order, and alter a copy when
// an icon must differ.
std::mutex iconsMutex;
// Call with iconsMutex held. The map is allocated once and not freed, so it can still be used
// while static objects are being destroyed at exit.
std::unordered_map<UINT_PTR, std::shared_ptr<IconObject>>& Icons() {
    static auto* icons = new std::unordered_map<UINT_PTR, std::shared_ptr<IconObject>>;
    return *icons;
}
// Guarded by iconsMutex. Starting above 0 keeps handles apart from NULL; the first are 0x10002 and
// 0x10006. DestroyIcon doesn't give a number back, so a stale handle doesn't turn into a newer
// icon.
UINT_PTR nextIcon = 0x10002;

// Index of a pixel in a top-row-first array. Both factors are widened before multiplying, so the
// product isn't limited to int. At(0, n, width) is the size of n full rows and serves as an offset
// below.
std::size_t At(int x, int y, int width) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

// The new bitmap goes into the object table, so whoever receives the handle has to delete it.
HBITMAP BitmapFrom(const std::vector<std::uint32_t>& pixels, int width, int height, int bitsPixel) {
    auto object = NewBitmap(width, height, bitsPixel);
    PutPixels(object->as<BitmapObject>().surface.get(), PixelImage{width, height, pixels}, 0, 0);
    return reinterpret_cast<HBITMAP>(ObjectTable::Instance().Add(std::move(object)));
}

} // namespace

HICON AddIcon(std::shared_ptr<IconObject> icon) {
    std::lock_guard guard(iconsMutex);
    auto value = nextIcon;
    nextIcon += 4;
    Icons()[value] = std::move(icon);
    return reinterpret_cast<HICON>(value);
}

// Returning a shared pointer lets a caller go on using the icon when another thread destroys the
// handle meanwhile. An unknown handle gives null without setting the last error; callers do that
// where they need to.
std::shared_ptr<IconObject> FindIcon(HICON icon) {
    std::lock_guard guard(iconsMutex);
    auto it = Icons().find(reinterpret_cast<UINT_PTR>(icon));
    return it == Icons().end() ? nullptr : it->second;
}

// Works on a copy, so the source icon stays as it was. A target pixel takes the source pixel at x
// * old / new, rounded down: from 32 to 16 wide, x = 5 reads column 10; from 16 to 32 it reads
// column 2, and the last one, 31, reads 15, so the index stays inside the source.
std::shared_ptr<IconObject> ScaleIcon(const IconObject& icon, int width, int height) {
    auto out = std::make_shared<IconObject>();
    *out = icon;
    if (width == icon.width && height == icon.height)
        return out;
    out->width = width;
    out->height = height;
    std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    out->colors.assign(count, 0);
    out->mask.assign(count, 1);
    out->alpha.assign(icon.hasAlpha ? count : 0, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::size_t from = At(x * icon.width / width, y * icon.height / height, icon.width);
            std::size_t to = At(x, y, width);
            out->colors[to] = icon.colors[from];
            out->mask[to] = icon.mask[from];
            if (icon.hasAlpha)
                out->alpha[to] = icon.alpha[from];
        }
    return out;
}

HICON CreateIconIndirect(const ICONINFO* info) {
    if (info == nullptr || info->hbmMask == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto maskObject = ObjectTable::Instance().Find(info->hbmMask);
    auto colorObject = info->hbmColor ? ObjectTable::Instance().Find(info->hbmColor) : nullptr;
    if (!maskObject || maskObject->type != OBJ_BITMAP || (colorObject && colorObject->type != OBJ_BITMAP)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The mask's pixels come back as 32-bit values whatever its depth; nonzero means transparent.
    PixelImage mask = GetPixels(maskObject->as<BitmapObject>().surface.get());
    auto icon = std::make_shared<IconObject>();
    icon->isIcon = info->fIcon != FALSE;
    icon->hotspot = POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
    icon->width = mask.width;
    if (colorObject) {
        PixelImage colors = GetPixels(colorObject->as<BitmapObject>().surface.get());
        // The smaller height keeps the row copies below inside both bitmaps when their sizes
        // differ.
        icon->height = std::min(mask.height, colors.height);
        icon->colors.assign(colors.pixels.begin(),
                            colors.pixels.begin() +
                                static_cast<std::ptrdiff_t>(At(0, icon->height, colors.width)));
        icon->width = colors.width;
    } else {
        // A monochrome icon: the mask bitmap holds the AND mask over the XOR bits.
        icon->height = mask.height / 2;
        // A 32 x 64 mask gives a 32 x 32 icon: At(0, 32, 32) = 1024, so the pixels from 1024 on
        // are the XOR bits and the first 1024 the AND mask read in the loop below.
        icon->colors.assign(mask.pixels.begin() +
                                static_cast<std::ptrdiff_t>(At(0, icon->height, mask.width)),
                            mask.pixels.end());
    }
    icon->mask.resize(static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height));
    // The icon is as wide as the colour bitmap; columns beyond a narrower mask become opaque.
    for (int y = 0; y < icon->height; ++y)
        for (int x = 0; x < icon->width; ++x)
            icon->mask[At(x, y, icon->width)] =
                x < mask.width && mask.pixels[At(x, y, mask.width)] != 0 ? 1 : 0;
    return AddIcon(std::move(icon));
}

// Each successful call creates two new bitmaps, which stay in the object table until the caller
// deletes them. hbmColor is filled even for an icon that was made from a mask alone.
BOOL GetIconInfo(HICON handle, ICONINFO* info) {
    auto icon = FindIcon(handle);
    if (!icon || info == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::vector<std::uint32_t> mask(icon->mask.size());
    for (std::size_t i = 0; i < mask.size(); ++i)
        mask[i] = icon->mask[i] ? 0xFFFFFF : 0;
    info->fIcon = icon->isIcon;
    info->xHotspot = static_cast<DWORD>(icon->hotspot.x);
    info->yHotspot = static_cast<DWORD>(icon->hotspot.y);
    info->hbmMask = BitmapFrom(mask, icon->width, icon->height, 1);
    info->hbmColor = BitmapFrom(icon->colors, icon->width, icon->height, 32);
    return TRUE;
}

HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL isIcon, DWORD, int cx, int cy, UINT flags) {
    if (bits == nullptr || size < sizeof(BITMAPINFOHEADER)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const BYTE* data = bits;
    POINT hotspot{};
    if (!isIcon) {
        // Cursor resources start with the hotspot.
        WORD hx, hy;
        // Copied bytewise because resource data need not be aligned for a WORD.
        std::memcpy(&hx, bits, 2);
        std::memcpy(&hy, bits + 2, 2);
        hotspot = POINT{hx, hy};
        data += 4;
        // At least 40 bytes were checked above, so the unsigned subtraction can't wrap.
        size -= 4;
    }
    auto layout = ReadDibLayout(data, size, DIB_RGB_COLORS, nullptr);
    // The height counts two images of equal height, 64 for a 32-pixel icon, so an odd one can't be
    // split.
    if (!layout || layout->height % 2 != 0) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // The header's height covers the colours and the mask.
    DibLayout colorLayout = *layout;
    colorLayout.height /= 2;
    std::size_t offset = layout->headerSize + layout->colorTableSize;
    auto colors = DecodeDib(colorLayout, data + offset, size - offset);
    // The mask has the same dimensions as the colours but one bit per pixel, with its own
    // two-colour table so that a set bit decodes to nonzero. Rows are padded to 32 bits: 48 pixels
    // need (48 + 31) / 32 = 2 words, 8 bytes.
    DibLayout maskLayout = colorLayout;
    maskLayout.bitCount = 1;
    maskLayout.colors = {0x000000, 0xFFFFFF};
    maskLayout.stride = ((static_cast<std::size_t>(maskLayout.width) + 31) / 32) * 4;
    std::size_t maskOffset = offset + colorLayout.imageSize();
    if (!colors) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    auto icon = std::make_shared<IconObject>();
    icon->isIcon = isIcon != FALSE;
    icon->hotspot = hotspot;
    icon->width = colors->width;
    icon->height = colors->height;
    icon->colors = colors->pixels;
    std::size_t count = icon->colors.size();
    icon->mask.assign(count, 0);
    // When the data ends before a full mask, the mask stays 0 and the icon is opaque.
    if (maskOffset + maskLayout.imageSize() <= size) {
        auto mask = DecodeDib(maskLayout, data + maskOffset, size - maskOffset);
        for (std::size_t i = 0; mask && i < count; ++i)
            icon->mask[i] = mask->pixels[i] != 0 ? 1 : 0;
    }
    if (layout->bitCount == 32) {
        // The fourth byte of each pixel is its alpha; an icon whose alpha is all zero has none.
        icon->alpha.assign(count, 0);
        for (int row = 0; row < colorLayout.height; ++row) {
            // DIB rows are stored bottom up: in a 32-row icon, stored row 0 belongs to y = 31.
            int y = colorLayout.height - 1 - row;
            const BYTE* src = data + offset + static_cast<std::size_t>(row) * colorLayout.stride;
            for (int x = 0; x < colorLayout.width; ++x)
                icon->alpha[At(x, y, icon->width)] = src[4 * x + 3];
        }
        for (auto a : icon->alpha)
            icon->hasAlpha = icon->hasAlpha || a != 0;
        // Without alpha the array is emptied, matching ScaleIcon's handling of hasAlpha, and
        // drawing falls back to the mask.
        if (!icon->hasAlpha)
            icon->alpha.clear();
    }
    // The system size replaces a dimension that is 0; one the caller gave is kept.
    if (flags & LR_DEFAULTSIZE) {
        cx = cx ? cx : GetSystemMetrics(SM_CXICON);
        cy = cy ? cy : GetSystemMetrics(SM_CYICON);
    }
    // A dimension still 0 here means the icon keeps its own size.
    if (cx > 0 && cy > 0)
        icon = ScaleIcon(*icon, cx, cy);
    return AddIcon(std::move(icon));
}

// Answers the resource id of the best entry, or 0 for a null or empty directory. The icon/cursor
// argument and the flags are ignored.
int LookupIconIdFromDirectoryEx(const BYTE* directory, BOOL, int cx, int cy, UINT) {
    if (directory == nullptr)
        return 0;
    // GRPICONDIR: reserved, type, count, then 14-byte entries (width, height, colours, reserved, planes,
    // bit count, bytes in resource, id).
    WORD count;
    std::memcpy(&count, directory + 4, 2);
    if (cx == 0)
        cx = GetSystemMetrics(SM_CXICON);
    if (cy == 0)
        cy = GetSystemMetrics(SM_CYICON);
    int best = 0;
    long bestScore = -1;
    for (WORD i = 0; i < count; ++i) {
        const BYTE* entry = directory + 6 + 14 * i;
        // The directory stores sizes in one byte, with 0 standing for 256.
        int width = entry[0] ? entry[0] : 256;
        int height = entry[1] ? entry[1] : 256;
        WORD bitCount, id;
        std::memcpy(&bitCount, entry + 6, 2);
        std::memcpy(&id, entry + 12, 2);
        // Nearest size first, then the most colours.
        long distance = std::abs(width - cx) + std::abs(height - cy);
        // One pixel of distance costs 64, more than the gap between usual colour depths. Asked for
        // 32 x 32, a 32 x 32 entry of 8 bits scores 6400008 and a 48 x 48 one of 32 bits 99968 *
        // 64 + 32 = 6397984, so size wins. On equal scores the earlier entry stays.
        long score = (100000 - distance) * 64 + bitCount;
        if (score > bestScore) {
            bestScore = score;
            best = id;
        }
    }
    return best;
}

// Drops the table's reference; code that already holds the icon from FindIcon keeps its pixels. An
// unknown handle answers FALSE.
BOOL DestroyIcon(HICON icon) {
    std::lock_guard guard(iconsMutex);
    return Icons().erase(reinterpret_cast<UINT_PTR>(icon)) > 0 ? TRUE : FALSE;
}

HICON CopyIcon(HICON handle) {
    auto icon = FindIcon(handle);
    if (!icon)
        return nullptr;
    // Copies the pixels too, so the two handles can be destroyed independently.
    return AddIcon(std::make_shared<IconObject>(*icon));
}

BOOL GetIconSize(HICON handle, SIZE* size) {
    auto icon = FindIcon(handle);
    if (!icon || size == nullptr)
        return FALSE;
    *size = SIZE{icon->width, icon->height};
    return TRUE;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON handle, int cx, int cy, UINT, HBRUSH, UINT flags) {
    auto dc = DCOf(hdc);
    auto icon = FindIcon(handle);
    // A recording DC gets the sizes as passed, before zeros are replaced below, so the recorder
    // must deal with 0 itself.
    if (dc && icon && dc->recorder)
        return dc->recorder->DrawIcon(*dc, x, y, *icon, cx, cy, flags);
    // Icons are mixed into pixels; a printer's page has none to mix with.
    if (!dc || !icon || !dc->HasPixels())
        return FALSE;
    if (cx == 0)
        cx = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CXICON) : icon->width;
    if (cy == 0)
        cy = (flags & DI_DEFAULTSIZE) ? GetSystemMetrics(SM_CYICON) : icon->height;
    auto scaled = ScaleIcon(*icon, cx, cy);
    cairo_surface_t* surface = dc->surface.get();
    // Cairo must finish pending drawing before the pixels are touched directly, and be told by
    // cairo_surface_mark_dirty afterwards; otherwise it may work with stale contents.
    cairo_surface_flush(surface);
    int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    RECT device = dc->DeviceRect(RECT{x, y, x + cx, y + cy});
    for (int dy = device.top; dy < device.bottom; ++dy) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(dy) * stride);
        for (int dx = device.left; dx < device.right; ++dx) {
            // Turns a device position back into an icon pixel: with x = 10 and an origin of 5,
            // device column 18 is icon column 3. Starting from the device rectangle's edge would
            // shift the picture whenever its left or top is cut off.
            std::size_t i = At(dx - (x + dc->origin.x), dy - (y + dc->origin.y), cx);
            std::uint32_t d = row[dx];
            std::uint32_t c = scaled->colors[i];
            // With alpha the mask is ignored and the colour blended by weight. Adding 127 rounds
            // to nearest: s = 200, t = 100, a = 128 gives (38300 + 127) / 255 = 150. Alpha 255
            // yields exactly the icon's colour, 0 exactly the page's.
            if (scaled->hasAlpha && (flags & DI_IMAGE)) {
                std::uint32_t a = scaled->alpha[i];
                std::uint32_t out = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    std::uint32_t s = (c >> shift) & 0xFF, t = (d >> shift) & 0xFF;
                    out |= ((s * a + t * (255 - a) + 127) / 255) << shift;
                }
                row[dx] = out;
                continue;
            }
            // Mask 0 blackens the page pixel, so the XOR below leaves the icon's colour. Mask 1
            // keeps it: a black icon pixel then shows the page, a white one inverts it. With
            // DI_IMAGE alone the colour replaces the page.
            if (flags & DI_MASK)
                d = scaled->mask[i] ? d : 0;
            if (flags & DI_IMAGE)
                d = (flags & DI_MASK) ? (d ^ c) : c;
            row[dx] = d & 0xFFFFFF;
        }
    }
    cairo_surface_mark_dirty(surface);
    return TRUE;
}

// Stretches to the system icon size, not the icon's own; call DrawIconEx with 0 for both sizes and
// without DI_DEFAULTSIZE to draw it unscaled.
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) {
    return DrawIconEx(hdc, x, y, icon, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0, nullptr,
                      DI_NORMAL);
}

} // namespace host
