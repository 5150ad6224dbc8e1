// LoadIconA, LoadBitmapA and LoadImageA from module resources, shared images, and the system icons.
#include "host/gdi/ResourceImages.h"

#include "host/base/LastError.h"
#include "host/base/module/Resource.h"
#include "host/gdi/Bitmaps.h"
#include "host/gdi/Dib.h"
#include "host/gdi/IconObject.h"
#include "host/gdi/Icons.h"
#include "host/gdi/ObjectTable.h"
#include "host/window/WindowApi.h"

#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace host {
namespace {

// Turns a resource name or a system icon number into an icon or bitmap handle. LoadIconA,
// LoadCursorA and LoadBitmapA all end in LoadImageA, which looks in the shared map, then draws a
// system icon, builds an icon from resources or decodes a packed DIB. Shared results are stored in
// the map under sharedMutex, so later calls with the same key get the same handle. This struct
// carries resource bytes between those steps without owning them.
struct Bytes {
    const BYTE* data = nullptr;
    DWORD size = 0;
};

// A missing resource gives null data, which callers must test before reading. The pointer refers
// to the loaded resource itself, so nothing here is copied or freed.
Bytes FindBytes(HINSTANCE instance, LPCSTR name, LPCSTR type) {
    HRSRC resource = FindResourceA(instance, name, type);
    if (resource == nullptr)
        return {};
    return Bytes{static_cast<const BYTE*>(LockResource(LoadResource(instance, resource))),
                 SizeofResource(instance, resource)};
}

// Shared icons and bitmaps by module, name and size, as LR_SHARED keeps them.
using SharedKey = std::tuple<HINSTANCE, std::string, UINT, int, int>;
// Guards the map from Shared(); hold it for each lookup and store.
std::mutex sharedMutex;
std::map<SharedKey, HANDLE>& Shared() {
    // Allocated once and never deleted, so the map still exists for calls made while static
    // objects are being destroyed.
    static auto* shared = new std::map<SharedKey, HANDLE>;
    return *shared;
}

// Gives ordinals and strings one key form: ordinal 101 becomes "#101", the same key as the string
// "#101". The text is copied, so the key does not depend on the caller's buffer.
std::string NameKey(LPCSTR name) {
    if (IS_INTRESOURCE(name))
        return "#" + std::to_string(reinterpret_cast<UINT_PTR>(name));
    return name;
}

// Works in two steps: the group directory yields the id of the image that suits cx by cy, then
// that id is looked up as an RT_ICON of the same module.
HICON IconFromResources(HINSTANCE instance, LPCSTR name, int cx, int cy) {
    Bytes group = FindBytes(instance, name, RT_GROUP_ICON);
    // The directory lookup below receives no size, so a group that is too short has to be turned
    // away here.
    if (group.data == nullptr || group.size < 6)
        return nullptr;
    int id = LookupIconIdFromDirectoryEx(group.data, TRUE, cx, cy, 0);
    Bytes image = FindBytes(instance, MAKEINTRESOURCEA(static_cast<WORD>(id)), RT_ICON);
    if (image.data == nullptr)
        return nullptr;
    return CreateIconFromResourceEx(image.data, image.size, TRUE, 0x30000, cx, cy, 0);
}

// The system icons in the classic colours: a red circle with a white cross, a yellow triangle with "!",
// a white speech circle with a blue "i" or "?", a window for the application.
HICON SystemIcon(UINT_PTR id) {
    auto icon = std::make_shared<IconObject>();
    const int size = 32;
    icon->width = icon->height = size;
    icon->colors.assign(size * size, 0);
    // Mask 1 means transparent. The icon starts fully transparent, and put clears the mask for
    // each pixel it paints.
    icon->mask.assign(size * size, 1);
    auto put = [&](int x, int y, COLORREF c) {
        if (x < 0 || y < 0 || x >= size || y >= size)
            return;
        auto i = static_cast<std::size_t>(y * size + x);
        // COLORREF keeps red in its low byte, while the icon's pixels keep it in bits 16 to 23:
        // RGB(255, 0, 0) is stored as 0xFF0000.
        icon->colors[i] =
            (std::uint32_t{GetRValue(c)} << 16) | (std::uint32_t{GetGValue(c)} << 8) | GetBValue(c);
        icon->mask[i] = 0;
    };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Pixels run from 0 to 31, so the centre lies between 15 and 16. Measuring from 15.5
            // keeps the shapes symmetric.
            double dx = x - 15.5, dy = y - 15.5, r = std::sqrt(dx * dx + dy * dy);
            switch (id) {
            case 32513: // hand: red disc, white cross
                // The cross is made of the pixels near either diagonal, where |dx| and |dy| differ
                // by less than 2.2, cut off at radius 9.
                if (r <= 14)
                    put(x, y,
                        std::abs(std::abs(dx) - std::abs(dy)) < 2.2 && r < 9 ? RGB(255, 255, 255)
                                                                             : RGB(255, 0, 0));
                break;
            case 32515: { // exclamation: yellow triangle, black "!"
                // The half-width grows by 0.55 a row from the tip: at y = 29 it is 27 * 0.55 =
                // 14.85, which covers x from 1 to 30.
                bool inside = y >= 2 && y <= 29 && std::abs(dx) <= (y - 2) * 0.55;
                if (!inside)
                    break;
                bool bang = std::abs(dx) < 2 && ((y >= 9 && y <= 21) || (y >= 24 && y <= 26));
                bool rim = std::abs(dx) > (y - 2) * 0.55 - 1.5 || y == 29;
                put(x, y, bang || rim ? RGB(0, 0, 0) : RGB(255, 255, 0));
                break;
            }
            case 32514:   // question
            case 32516: { // asterisk (information): white disc, blue letter
                if (r > 14)
                    break;
                bool rim = r > 13;
                // The "i" is a stem with a dot above it. The "?" is a ring of radius 5 around
                // (15.5, 12) without its lower left quarter, then a short stem and a dot.
                bool letter = false;
                if (id == 32516)
                    letter =
                        (std::abs(dx) < 2 && y >= 13 && y <= 25) || (std::abs(dx) < 2 && y >= 7 && y <= 9);
                else
                    letter = (std::abs(r - 0) >= 0 &&
                              ((std::abs(std::sqrt(dx * dx + (y - 12.0) * (y - 12.0)) - 5) < 1.6 &&
                                !(dx < 0 && y > 12)) ||
                               (std::abs(dx) < 1.6 && y >= 17 && y <= 20) ||
                               (std::abs(dx) < 1.6 && y >= 23 && y <= 25)));
                put(x, y, rim ? RGB(0, 0, 0) : letter ? RGB(0, 0, 255) : RGB(255, 255, 255));
                break;
            }
            // Any id without a case of its own lands here, so an unknown system icon number gets
            // the window picture instead of failing.
            default: // application: a small window
                if (x >= 2 && x <= 29 && y >= 4 && y <= 27) {
                    bool frame = x == 2 || x == 29 || y == 4 || y == 27;
                    put(x, y, frame ? RGB(0, 0, 0) : y <= 8 ? RGB(10, 36, 106) : RGB(255, 255, 255));
                }
                break;
            }
        }
    return AddIcon(std::move(icon));
}

} // namespace

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    return static_cast<HICON>(LoadImageA(instance, name, IMAGE_ICON_TYPE, 0, 0, LR_DEFAULTSIZE | LR_SHARED));
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR) {
    return LoadIconA(nullptr, IDI_APPLICATION);
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    return static_cast<HBITMAP>(LoadImageA(instance, name, IMAGE_BITMAP_TYPE, 0, 0, 0));
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int cx, int cy, UINT flags) {
    // Defaults are filled in before the key is built, so a request for 0 x 0 and one naming the
    // system size share an entry.
    if (type == IMAGE_ICON_TYPE && (flags & LR_DEFAULTSIZE)) {
        cx = cx ? cx : GetSystemMetrics(SM_CXICON);
        cy = cy ? cy : GetSystemMetrics(SM_CYICON);
    }
    SharedKey key{instance, NameKey(name), type, cx, cy};
    bool shared = (flags & LR_SHARED) != 0;
    if (shared) {
        std::lock_guard guard(sharedMutex);
        auto it = Shared().find(key);
        if (it != Shared().end())
            return it->second;
    }
    HANDLE made = nullptr;
    if (type == IMAGE_ICON_TYPE || type == IMAGE_CURSOR_TYPE) {
        // Only a number with a null instance means a system icon; a string name with a null
        // instance is still looked up in resources.
        HICON icon = instance == nullptr && IS_INTRESOURCE(name)
                         ? SystemIcon(reinterpret_cast<UINT_PTR>(name))
                         : IconFromResources(instance, name, cx, cy);
        // System icons are drawn at 32 x 32 only, so other sizes are scaled from that. The scaled
        // copy must be made before DestroyIcon, because it reads the first icon.
        if (icon && instance == nullptr && cx > 0 && cy > 0 && (cx != 32 || cy != 32)) {
            auto scaled = ScaleIcon(*FindIcon(icon), cx, cy);
            DestroyIcon(icon);
            icon = AddIcon(std::move(scaled));
        }
        made = icon;
    } else if (type == IMAGE_BITMAP_TYPE) {
        Bytes bytes = FindBytes(instance, name, RT_BITMAP);
        if (bytes.data != nullptr) {
            if (auto image = DecodePackedDib(bytes.data, bytes.size)) {
                // The layout is read only for its bit count: a 1-bit DIB becomes a 1-bit bitmap,
                // anything else a 32-bit one.
                auto layout = ReadDibLayout(bytes.data, bytes.size, DIB_RGB_COLORS, nullptr);
                // Each dimension falls back on its own, so giving only cx keeps the image's height
                // and changes the proportions.
                int width = cx > 0 ? cx : image->width, height = cy > 0 ? cy : image->height;
                auto object = NewBitmap(width, height, layout && layout->bitCount == 1 ? 1 : 32);
                if (width != image->width || height != image->height) {
                    PixelImage scaled{width, height,
                                      std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
                    // Nearest-pixel scaling. Multiplying before dividing keeps the fraction: from
                    // 32 to 64 wide, x = 5 reads source column 5 * 32 / 64 = 2.
                    for (int y = 0; y < height; ++y)
                        for (int x = 0; x < width; ++x)
                            scaled.pixels[static_cast<std::size_t>(y * width + x)] =
                                image->pixels[static_cast<std::size_t>(
                                    (y * image->height / height) * image->width + x * image->width / width)];
                    image = std::move(scaled);
                }
                // The pixels go in before Add, since the move leaves object empty.
                PutPixels(object->as<BitmapObject>().surface.get(), *image, 0, 0);
                made = ObjectTable::Instance().Add(std::move(object));
            }
        }
    }
    // Every failure ends here with the same error, whether the resource is missing, its bitmap
    // cannot be decoded or the type is unknown.
    if (made == nullptr) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // Reached only on success, so a failed load is not remembered and the next call tries again.
    if (shared) {
        std::lock_guard guard(sharedMutex);
        Shared()[key] = made;
    }
    return made;
}

} // namespace host
