// Device contexts: creation, drawing state, clipping, capabilities, palettes.
#include "host/gdi/Gdi.h"

#include "host/base/LastError.h"
#include "host/base/Root.h"
#include "host/gdi/DeviceContext.h"
#include "host/gdi/Dib.h"
#include "host/gdi/ObjectTable.h"
#include "host/gdi/PrinterDevice.h"
#include "host/gdi/StockObjects.h"
#include "host/window/WindowApi.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace host {
namespace {

// The states SaveDC keeps, per DC.
struct SavedState {
    // Serves only as an identity to compare with, not as an owner, so entries have to be removed
    // when their DC is deleted: a later context could be allocated at the same address and inherit
    // them.
    DeviceContext* dc;
    // Counts from 1 separately for each DC, rising in the order of the saves.
    int level;
    // Shared ownership keeps the saved objects alive until the state is restored or dropped, even
    // if nothing else holds them by then.
    std::shared_ptr<GdiObject> pen, brush, font, palette;
    COLORREF textColor, bkColor;
    int bkMode, polyFillMode, rop2, stretchMode;
    UINT textAlign;
    POINT origin;
    RECT clip;
};
// One list for all DCs of a thread, with their entries interleaved, which is why each walk over it
// filters by DC. A state saved on one thread is not visible to another.
thread_local std::vector<SavedState> savedStates;

// The variable is read on each call and must be exactly "1"; any other value, or none, means a
// true-colour display.
bool PaletteDisplay() {
    const char* value = std::getenv("ORB_PALETTE_DISPLAY");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

template <class T>
T Swap(T& slot, T value) {
    T previous = slot;
    slot = value;
    return previous;
}

} // namespace

// With a null hdc the new DC keeps its default resolution, and DCOf is not called, so no
// invalid-handle error is set.
HDC CreateCompatibleDC(HDC hdc) {
    auto dc = MakeDeviceContext(DeviceContext::Kind::Memory);
    if (hdc != nullptr && DCOf(hdc)) {
        // Asking through GetDeviceCaps instead of copying the fields lets a printer DC answer with
        // its own device's resolution.
        dc->logPixelsX = GetDeviceCaps(hdc, LOGPIXELSX);
        dc->logPixelsY = GetDeviceCaps(hdc, LOGPIXELSY);
    }
    auto& table = ObjectTable::Instance();
    auto initial = table.Find(table.Stock(DefaultBitmap));
    // The new DC takes another reference to the stock bitmap's surface, not a copy, and is clipped
    // to one pixel until another bitmap is selected.
    dc->Retarget(ShareSurface(initial->as<BitmapObject>().surface.get()), RECT{0, 0, 1, 1});
    dc->bitmap = initial;
    return ObjectTable::Instance().AddDC(std::move(dc));
}

BOOL DeleteDC(HDC hdc) {
    auto dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    if (dc->bitmap)
        dc->bitmap->as<BitmapObject>().selected = false;
    // Drops the states still saved for this DC, along with their references to pens, brushes,
    // fonts and palettes. The local shared pointer keeps the context valid through RemoveDC.
    std::erase_if(savedStates, [&](const SavedState& s) { return s.dc == dc.get(); });
    ObjectTable::Instance().RemoveDC(hdc);
    return TRUE;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    auto dc = DCOf(hdc);
    if (!dc || width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A memory DC still holding its initial bitmap is monochrome.
    bool mono = dc->kind == DeviceContext::Kind::Memory && dc->bitmap &&
                dc->bitmap->as<BitmapObject>().bitsPixel == 1;
    // A zero width or height is raised to 1, so a 0 by 20 request gives a 1 by 20 bitmap; negative
    // sizes were refused above.
    auto bitmap = NewBitmap(width == 0 ? 1 : width, height == 0 ? 1 : height, mono ? 1 : 32);
    return reinterpret_cast<HBITMAP>(ObjectTable::Instance().Add(std::move(bitmap)));
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, LPCVOID bits) {
    if (width <= 0 || height <= 0 || planes != 1 ||
        (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // With bits null the bitmap keeps whatever contents NewBitmap gave it.
    auto object = NewBitmap(width, height, static_cast<int>(bitsPerPixel));
    if (bits != nullptr) {
        PixelImage image{width, height, {}};
        image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        auto* data = static_cast<const BYTE*>(bits);
        // Device-dependent rows are padded to 16 bits.
        std::size_t stride = ((static_cast<std::size_t>(width) * bitsPerPixel + 15) / 16) * 2;
        for (int y = 0; y < height; ++y) {
            // Rows are read top first. A 10-pixel one-bit row takes (10 + 15) / 16 * 2 = 2 bytes,
            // and a 3-pixel 24-bit row (72 + 15) / 16 * 2 = 10 bytes, one of them padding.
            const BYTE* row = data + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < width; ++x) {
                std::uint32_t pixel;
                // One-bit pixels start at the high bit: x = 10 is bit 5 of byte 1, and a set bit
                // becomes white. The 24 and 32-bit forms store blue, green, red; the fourth byte
                // of a 32-bit pixel is ignored.
                if (bitsPerPixel == 1)
                    pixel = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 0xFFFFFF : 0;
                else if (bitsPerPixel == 24)
                    pixel = (std::uint32_t{row[3 * x + 2]} << 16) | (std::uint32_t{row[3 * x + 1]} << 8) |
                            row[3 * x];
                else
                    pixel = (std::uint32_t{row[4 * x + 2]} << 16) | (std::uint32_t{row[4 * x + 1]} << 8) |
                            row[4 * x];
                image.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(x)] = pixel;
            }
        }
        PutPixels(object->as<BitmapObject>().surface.get(), image, 0, 0);
    }
    return reinterpret_cast<HBITMAP>(ObjectTable::Instance().Add(std::move(object)));
}

int SaveDC(HDC hdc) {
    auto dc = DCOf(hdc);
    if (!dc)
        return 0;
    // The DC's last entry in the list is its deepest, so the loop ends with that level plus one. 0
    // is kept for failure.
    int level = 1;
    for (auto& s : savedStates)
        if (s.dc == dc.get())
            level = s.level + 1;
    savedStates.push_back(SavedState{dc.get(), level, dc->pen, dc->brush, dc->font, dc->palette,
                                     dc->textColor, dc->bkColor, dc->bkMode, dc->polyFillMode, dc->rop2,
                                     dc->stretchMode, dc->textAlign, dc->origin, dc->clip});
    return level;
}

BOOL RestoreDC(HDC hdc, int saved) {
    auto dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    int top = 0;
    for (auto& s : savedStates)
        if (s.dc == dc.get())
            top = s.level;
    // A negative value counts back from the latest save: with three states saved, -1 means level 3
    // and -3 means level 1, while -4 gives 0 and is refused below.
    int wanted = saved < 0 ? top + 1 + saved : saved;
    if (wanted <= 0 || wanted > top) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (auto it = savedStates.begin(); it != savedStates.end(); ++it) {
        if (it->dc != dc.get() || it->level != wanted)
            continue;
        dc->pen = it->pen;
        dc->brush = it->brush;
        dc->font = it->font;
        dc->palette = it->palette;
        dc->textColor = it->textColor;
        dc->bkColor = it->bkColor;
        dc->bkMode = it->bkMode;
        dc->polyFillMode = it->polyFillMode;
        dc->rop2 = it->rop2;
        dc->stretchMode = it->stretchMode;
        dc->textAlign = it->textAlign;
        dc->origin = it->origin;
        dc->clip = it->clip;
        // Origin and clip are also held inside the cairo context, so they take effect only once it
        // is rebuilt. The colours and modes are plain fields and need no such step.
        dc->ResetCairo();
        break;
    }
    // The restored level goes too, together with the later ones: restoring level 1 of 3 leaves
    // none, and the next SaveDC answers 1 again.
    std::erase_if(savedStates, [&](const SavedState& s) { return s.dc == dc.get() && s.level >= wanted; });
    return TRUE;
}

// The COLORREF is stored as given; a palette index is turned into a colour only when
// DeviceContext::Pixel resolves it, through the palette selected at that moment.
COLORREF SetTextColor(HDC hdc, COLORREF color) {
    auto dc = DCOf(hdc);
    return dc ? Swap(dc->textColor, color) : CLR_INVALID;
}
COLORREF GetTextColor(HDC hdc) {
    auto dc = DCOf(hdc);
    return dc ? dc->textColor : CLR_INVALID;
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
    auto dc = DCOf(hdc);
    return dc ? Swap(dc->bkColor, color) : CLR_INVALID;
}
COLORREF GetBkColor(HDC hdc) {
    auto dc = DCOf(hdc);
    return dc ? dc->bkColor : CLR_INVALID;
}
int SetBkMode(HDC hdc, int mode) {
    auto dc = DCOf(hdc);
    // An unknown mode leaves the DC unchanged. 0 is neither of the accepted modes, so callers can
    // tell failure from a previous mode.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    return Swap(dc->bkMode, mode);
}
int GetBkMode(HDC hdc) {
    auto dc = DCOf(hdc);
    return dc ? dc->bkMode : 0;
}
COLORREF SetDCBrushColor(HDC hdc, COLORREF color) {
    auto dc = DCOf(hdc);
    return dc ? Swap(dc->dcBrushColor, color) : CLR_INVALID;
}
COLORREF SetDCPenColor(HDC hdc, COLORREF color) {
    auto dc = DCOf(hdc);
    return dc ? Swap(dc->dcPenColor, color) : CLR_INVALID;
}
UINT SetTextAlign(HDC hdc, UINT align) {
    auto dc = DCOf(hdc);
    return dc ? Swap(dc->textAlign, align) : 0xFFFFFFFF;
}
int SetPolyFillMode(HDC hdc, int mode) {
    auto dc = DCOf(hdc);
    if (!dc || (mode != ALTERNATE && mode != WINDING))
        return 0;
    return Swap(dc->polyFillMode, mode);
}
int SetROP2(HDC hdc, int mix) {
    auto dc = DCOf(hdc);
    if (!dc)
        return 0;
    // The mix codes form one unbroken range from R2_BLACK to R2_WHITE, so checking both ends is
    // enough.
    if (mix < R2_BLACK || mix > R2_WHITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return Swap(dc->rop2, mix);
}
int GetROP2(HDC hdc) {
    auto dc = DCOf(hdc);
    return dc ? dc->rop2 : 0;
}
int SetStretchBltMode(HDC hdc, int mode) {
    auto dc = DCOf(hdc);
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return Swap(dc->stretchMode, mode);
}
int GetStretchBltMode(HDC hdc) {
    auto dc = DCOf(hdc);
    return dc ? dc->stretchMode : 0;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
    auto dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    // The origin is kept in device terms: the window's own offset plus the viewport origin.
    POINT base = dc->origin;
    // Has to run before the origin changes, since the old viewport origin is derived from it.
    if (previous)
        GetViewportOrgEx(hdc, previous);
    POINT now;
    GetViewportOrgEx(hdc, &now);
    // Subtracting the old viewport origin leaves the window's own offset. With an origin of 15, of
    // which 5 is viewport, setting x to 0 gives 15 - 5 + 0 = 10. For a DC that is not a window's
    // the offset is 0.
    dc->origin = POINT{base.x - now.x + x, base.y - now.y + y};
    dc->ResetCairo();
    return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, LPPOINT point) {
    auto dc = DCOf(hdc);
    if (!dc || point == nullptr)
        return FALSE;
    POINT windowOrigin{0, 0};
    if (dc->kind == DeviceContext::Kind::Window && dc->window) {
        // A window DC starts with its client (or window) origin; the viewport origin is what was added.
        windowOrigin = dc->windowOrigin;
    }
    *point = POINT{dc->origin.x - windowOrigin.x, dc->origin.y - windowOrigin.y};
    return TRUE;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    auto dc = DCOf(hdc);
    if (!dc)
        return 0;
    // DeviceRect shifts the rectangle by the origin and cuts it with the current clip, so repeated
    // calls can only shrink the clip; SelectClipRgn with a null region widens it again.
    dc->clip = dc->DeviceRect(RECT{left, top, right, bottom});
    dc->ResetCairo();
    return IsEmpty(dc->clip) ? NULLREGION : SIMPLEREGION;
}

int SelectClipRgn(HDC hdc, HRGN region) {
    auto dc = DCOf(hdc);
    if (!dc)
        return RGN_ERROR;
    // Only a null region is accepted, meaning that the clip returns to the one Retarget set; a
    // region handle is refused and the clip stays as it was.
    if (region != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return RGN_ERROR;
    }
    dc->clip = dc->baseClip;
    dc->ResetCairo();
    return SIMPLEREGION;
}

int GetClipBox(HDC hdc, LPRECT rect) {
    auto dc = DCOf(hdc);
    if (!dc || rect == nullptr)
        return 0;
    *rect = RECT{dc->clip.left - dc->origin.x, dc->clip.top - dc->origin.y, dc->clip.right - dc->origin.x,
                 dc->clip.bottom - dc->origin.y};
    return IsEmpty(dc->clip) ? NULLREGION : SIMPLEREGION;
}

int GetDeviceCaps(HDC hdc, int index) {
    auto dc = DCOf(hdc);
    if (!dc)
        return 0;
    if (dc->kind == DeviceContext::Kind::Printer)
        return PrinterDeviceCaps(*dc, index);
    bool palette = PaletteDisplay();
    bool memory = dc->kind == DeviceContext::Kind::Memory;
    switch (index) {
    case DRIVERVERSION:
        return 0x4000;
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
        // A memory DC reports the size of its bitmap's surface, other DCs that reach this point
        // the whole screen.
        return memory ? dc->SurfaceWidth() : GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
        return memory ? dc->SurfaceHeight() : GetSystemMetrics(SM_CYSCREEN);
    case HORZSIZE: // millimetres at 96 dpi
        // 254 / 960 is 25.4 / 96 in whole numbers: 1920 pixels give 508 mm, and 1080 give 285.75,
        // rounded to 286.
        return MulDiv(GetDeviceCaps(hdc, HORZRES), 254, 960);
    case VERTSIZE:
        return MulDiv(GetDeviceCaps(hdc, VERTRES), 254, 960);
    case BITSPIXEL:
        // A monochrome bitmap in a memory DC reports its own depth even on a palette display;
        // other bitmaps report the display's.
        if (memory && dc->bitmap && dc->bitmap->as<BitmapObject>().bitsPixel == 1)
            return 1;
        return palette ? 8 : 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        return palette ? 20 : -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
               (palette ? RC_PALETTE : 0);
    case LOGPIXELSX:
        return dc->logPixelsX;
    case LOGPIXELSY:
        return dc->logPixelsY;
    case SIZEPALETTE:
        return palette ? 256 : 0;
    case NUMRESERVED:
        return palette ? 20 : 0;
    case COLORRES:
        return palette ? 18 : 24;
    default:
        return 0;
    }
}

HPALETTE CreatePalette(const LOGPALETTE* log) {
    if (log == nullptr || log->palVersion != 0x300 || log->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto object = std::make_shared<GdiObject>();
    object->type = OBJ_PAL;
    PaletteObject palette;
    // Copies palNumEntries entries from the array at the end of the structure, so the caller must
    // supply that many; the structure is not needed afterwards.
    palette.entries.assign(log->palPalEntry, log->palPalEntry + log->palNumEntries);
    object->data = std::move(palette);
    return reinterpret_cast<HPALETTE>(ObjectTable::Instance().Add(std::move(object)));
}

HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL) {
    auto dc = DCOf(hdc);
    auto object = ObjectTable::Instance().Find(reinterpret_cast<HGDIOBJ>(palette));
    if (!dc || !object || object->type != OBJ_PAL) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Both handles are checked before this move, so a failed call leaves the DC its palette. No
    // cairo reset is needed, because colours look up the palette when they are resolved.
    auto previous = std::move(dc->palette);
    dc->palette = object;
    return reinterpret_cast<HPALETTE>(ObjectTable::Instance().HandleOf(previous.get()));
}

UINT RealizePalette(HDC hdc) {
    auto dc = DCOf(hdc);
    if (!dc)
        return 0xFFFFFFFF;
    if (!PaletteDisplay())
        return 0;
    // The system palette keeps its twenty static colours; the rest of its 256 entries take the DC's.
    auto count = dc->palette->as<PaletteObject>().entries.size();
    // Only the count is worked out here, nothing is remapped: a 256-entry palette answers 236, a
    // 16-entry one 16.
    return static_cast<UINT>(std::min<std::size_t>(count, 236));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries) {
    auto object = ObjectTable::Instance().Find(reinterpret_cast<HGDIOBJ>(palette));
    if (!object || object->type != OBJ_PAL)
        return 0;
    auto& list = object->as<PaletteObject>().entries;
    // Without a buffer the answer is the palette's full size, whatever start and count say.
    if (entries == nullptr)
        return static_cast<UINT>(list.size());
    UINT copied = 0;
    // Stops at the end of the palette or at count, whichever comes first: start 12 and count 10 on
    // 16 entries copy 4, and a start past the end copies none.
    for (UINT i = start; i < list.size() && copied < count; ++i)
        entries[copied++] = list[i];
    return copied;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
    auto object = ObjectTable::Instance().Find(reinterpret_cast<HGDIOBJ>(palette));
    if (!object || object->type != OBJ_PAL)
        return CLR_INVALID;
    auto& list = object->as<PaletteObject>().entries;
    UINT best = 0;
    // -1 marks that nothing has been compared yet, so entry 0 is taken first. Later entries must
    // be strictly nearer, so among equal distances the lowest index wins.
    long bestDistance = -1;
    for (UINT i = 0; i < list.size(); ++i) {
        long dr = long{list[i].peRed} - GetRValue(color);
        long dg = long{list[i].peGreen} - GetGValue(color);
        long db = long{list[i].peBlue} - GetBValue(color);
        long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Multiplies in 64 bits, so the product of two ints cannot overflow, and rounds halves away from
// zero: -7 * 1 / 2 works on 7 + 1 = 8, halves it to 4 and answers -4.
int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0)
        return -1;
    long long product = static_cast<long long>(number) * numerator;
    long long half = (denominator < 0 ? -static_cast<long long>(denominator) : denominator) / 2;
    bool negative = (product < 0) != (denominator < 0);
    long long magnitude = (product < 0 ? -product : product) + half;
    long long result = magnitude / (denominator < 0 ? -static_cast<long long>(denominator) : denominator);
    if (negative)
        result = -result;
    // A quotient that does not fit an int answers -1, as a zero denominator does; -1 can also be a
    // genuine result.
    if (result > 0x7FFFFFFF || result < -0x7FFFFFFFLL - 1)
        return -1;
    return static_cast<int>(result);
}

} // namespace host
