// Creating, selecting, querying and deleting drawing objects.
#include "host/gdi/Gdi.h"

#include "host/base/LastError.h"
#include "host/gdi/BrushPaint.h"
#include "host/gdi/DeviceContext.h"
#include "host/gdi/Dib.h"
#include "host/gdi/FontMatcher.h"
#include "host/gdi/ObjectTable.h"

#include <cstring>
#include <limits>

namespace host {
namespace {

// Makes pens, brushes and fonts as type-tagged objects in ObjectTable, selects them into device
// contexts, and answers queries about them. The creating functions check their arguments, set the
// last error on failure, and end in AddObject; pattern brushes pass through AddPatternBrush first.
// The type tag decides which as<> is valid, so it is tested before the data is read. A DC holds a
// shared pointer to each selected object, which is why DeleteObject can drop a handle while the
// object is still drawing.
template <class Handle>
Handle AddObject(DWORD type, auto data) {
    auto object = std::make_shared<GdiObject>();
    object->type = type;
    object->data = std::move(data);
    return reinterpret_cast<Handle>(ObjectTable::Instance().Add(std::move(object)));
}

// Hands the old object back to the caller, which keeps it alive until its handle has been looked
// up.
std::shared_ptr<GdiObject> Replace(std::shared_ptr<GdiObject>& slot, std::shared_ptr<GdiObject> object) {
    auto previous = std::move(slot);
    slot = std::move(object);
    return previous;
}

} // namespace

HPEN CreatePen(int style, int width, COLORREF color) {
    if (style < PS_SOLID || style > PS_INSIDEFRAME) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Widths of 0 and below are stored as 1.
    return AddObject<HPEN>(OBJ_PEN, PenObject{style, width < 1 ? 1 : width, color});
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
    if (pen == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Only the x part of lopnWidth is the width; y is ignored.
    return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return AddObject<HBRUSH>(OBJ_BRUSH, BrushObject{BS_SOLID, color, 0, nullptr});
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
    if (brush == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The style decides what lbHatch holds: a hatch index, a bitmap handle or a pointer to a
    // packed DIB. The functions called here check it and set the last error themselves.
    switch (brush->lbStyle) {
    case BS_SOLID:
    case BS_NULL:
        return AddObject<HBRUSH>(OBJ_BRUSH, BrushObject{brush->lbStyle, brush->lbColor, 0, nullptr});
    case BS_HATCHED:
        return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    case BS_DIBPATTERNPT:
        // For this style lbColor is not a colour but the usage of the DIB's colour table.
        return CreateDIBPatternBrushPt(reinterpret_cast<LPCVOID>(brush->lbHatch), brush->lbColor);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return AddObject<HBRUSH>(OBJ_BRUSH, BrushObject{BS_HATCHED, color, hatch, nullptr});
}

HBRUSH AddPatternBrush(UINT style, const PixelImage& image, bool monochrome) {
    // The pixel count must match the size exactly, since the pattern is kept as a width, a height
    // and a flat pixel array.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto pattern = std::make_shared<BrushPattern>();
    pattern->width = image.width;
    pattern->height = image.height;
    // The brush gets its own pixels, so the bitmap or DIB they came from may be deleted
    // afterwards.
    pattern->pixels = image.pixels;
    pattern->monochrome = monochrome;
    // Reduces a one-bit pattern to pure black and white, ignoring the top byte: 0xFF000000 becomes
    // 0x000000 and 0x00010101 becomes 0xFFFFFF.
    if (monochrome)
        for (auto& p : pattern->pixels)
            p = (p & 0xFFFFFF) == 0 ? 0x000000 : 0xFFFFFF;
    return AddObject<HBRUSH>(OBJ_BRUSH, BrushObject{style, 0, 0, std::move(pattern)});
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    auto object = ObjectTable::Instance().Find(reinterpret_cast<HGDIOBJ>(bitmap));
    if (!object || object->type != OBJ_BITMAP) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto& source = object->as<BitmapObject>();
    // Only a one-bit bitmap makes a monochrome pattern; deeper ones keep their colours.
    return AddPatternBrush(BS_PATTERN, GetPixels(source.surface.get()), source.bitsPixel == 1);
}

HBRUSH CreateDIBPatternBrushPt(LPCVOID packedDib, UINT usage) {
    // A packed DIB carries no size of its own: its header says how far it reaches. Only colour tables
    // of RGB values can be read without a DC.
    if (packedDib == nullptr || usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto image = DecodePackedDib(packedDib, std::numeric_limits<std::size_t>::max() / 4);
    if (!image) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A one-bit DIB paints its own colour table's colours, not the DC's.
    return AddPatternBrush(BS_DIBPATTERNPT, *image, false);
}

HFONT CreateFontIndirectA(const LOGFONTA* log) {
    if (log == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    FontObject font;
    font.log = *log;
    // Ends the name even if the caller filled the whole array.
    font.log.lfFaceName[LF_FACESIZE - 1] = '\0';
    // Matching works on the local object, so the font is complete before other code can find it by
    // handle.
    MatchFont(font);
    return AddObject<HFONT>(OBJ_FONT, std::move(font));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
    // Zeroed first: a null face name becomes an empty one, and a long name, cut to LF_FACESIZE - 1
    // characters, still ends in a zero.
    LOGFONTA log{};
    log.lfHeight = height;
    log.lfWidth = width;
    log.lfEscapement = escapement;
    log.lfOrientation = orientation;
    log.lfWeight = weight;
    // LOGFONTA keeps these values in single bytes, so only the low 8 bits of each argument
    // survive.
    log.lfItalic = static_cast<BYTE>(italic);
    log.lfUnderline = static_cast<BYTE>(underline);
    log.lfStrikeOut = static_cast<BYTE>(strikeOut);
    log.lfCharSet = static_cast<BYTE>(charSet);
    log.lfOutPrecision = static_cast<BYTE>(outPrecision);
    log.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    log.lfQuality = static_cast<BYTE>(quality);
    log.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (faceName != nullptr)
        std::strncpy(log.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&log);
}

BOOL DeleteObject(HGDIOBJ handle) {
    auto object = ObjectTable::Instance().Find(handle);
    // Checked here because Remove reports an unknown handle without setting the last error.
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // An object still selected in a DC stays usable there, but HandleOf no longer finds a handle
    // for it. Stock objects answer TRUE and stay.
    return ObjectTable::Instance().Remove(handle) ? TRUE : FALSE;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ handle) {
    auto dc = DCOf(hdc);
    auto object = ObjectTable::Instance().Find(handle);
    // Both handles are checked before anything changes, so a failed call leaves the DC as it was.
    if (!dc || !object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    std::shared_ptr<GdiObject> previous;
    switch (object->type) {
    case OBJ_PEN:
        previous = Replace(dc->pen, object);
        break;
    case OBJ_BRUSH:
        previous = Replace(dc->brush, object);
        break;
    case OBJ_FONT:
        previous = Replace(dc->font, object);
        break;
    case OBJ_BITMAP: {
        auto& bitmap = object->as<BitmapObject>();
        // Bitmaps go into memory DCs only, and a bitmap that is not stock into one DC at a time.
        // Selecting the one this DC already holds is allowed.
        if (dc->kind != DeviceContext::Kind::Memory ||
            (bitmap.selected && dc->bitmap != object && !object->stock)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // The old flag is cleared before the new one is set; the other way round, selecting the
        // same bitmap again would leave it marked as free.
        if (dc->bitmap)
            dc->bitmap->as<BitmapObject>().selected = false;
        // Stock bitmaps are never marked, so several DCs can hold the same one.
        bitmap.selected = !object->stock;
        previous = Replace(dc->bitmap, object);
        dc->origin = {0, 0};
        // Points the DC at the new bitmap's surface with bounds that cover all of it. An origin
        // set for the previous bitmap would shift the drawing, so it is reset first.
        dc->Retarget(ShareSurface(bitmap.surface.get()), RECT{0, 0, bitmap.width, bitmap.height});
        break;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Null if nothing was selected before, or if the previous object's handle has been deleted, so
    // null alone does not prove failure.
    return ObjectTable::Instance().HandleOf(previous.get());
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
    auto dc = DCOf(hdc);
    if (!dc)
        return nullptr;
    // Stays null for types not listed below and for empty slots. A palette can be queried here
    // although SelectObject does not take one.
    const GdiObject* object = nullptr;
    switch (type) {
    case OBJ_PEN:
        object = dc->pen.get();
        break;
    case OBJ_BRUSH:
        object = dc->brush.get();
        break;
    case OBJ_FONT:
        object = dc->font.get();
        break;
    case OBJ_BITMAP:
        object = dc->bitmap.get();
        break;
    case OBJ_PAL:
        object = dc->palette.get();
        break;
    default:
        break;
    }
    return object ? ObjectTable::Instance().HandleOf(object) : nullptr;
}

int GetObjectA(HGDIOBJ handle, int size, LPVOID buffer) {
    auto object = ObjectTable::Instance().Find(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // Shared ending for the types below: a null buffer asks for the size needed, otherwise at most
    // `size` bytes are copied and counted. A 16-byte LOGPEN with size 4 gives its first 4 bytes
    // and answers 4.
    auto give = [&](const auto& value) {
        int needed = static_cast<int>(sizeof(value));
        if (buffer == nullptr)
            return needed;
        int copied = size < needed ? size : needed;
        std::memcpy(buffer, &value, static_cast<std::size_t>(copied));
        return copied;
    };
    switch (object->type) {
    case OBJ_PEN: {
        auto& pen = object->as<PenObject>();
        // The width goes into x and y is 0, the same layout CreatePenIndirect reads.
        return give(LOGPEN{static_cast<UINT>(pen.style), POINT{pen.width, 0}, pen.color});
    }
    case OBJ_BRUSH: {
        // As Windows answers: a hatch's index in lbHatch; a pattern's colour 0 (a DIB's: its usage,
        // DIB_RGB_COLORS). The bitmap or DIB a pattern was copied from is not kept: lbHatch 0.
        auto& brush = object->as<BrushObject>();
        const bool hatched = brush.style == BS_HATCHED;
        const bool pattern = brush.style == BS_PATTERN || brush.style == BS_DIBPATTERNPT;
        return give(LOGBRUSH{brush.style, pattern ? 0 : brush.color,
                             hatched ? static_cast<ULONG_PTR>(brush.hatch) : 0});
    }
    case OBJ_FONT:
        // Gives the LOGFONTA stored in the object, as it stands after MatchFont.
        return give(object->as<FontObject>().log);
    case OBJ_BITMAP: {
        auto& bitmap = object->as<BitmapObject>();
        // Rows are rounded up to whole 16-bit words: 17 pixels of 1 bit give (17 + 15) / 16 = 2
        // words, so 4 bytes; 5 pixels of 24 bits give 16 bytes.
        LONG widthBytes = ((bitmap.width * bitmap.bitsPixel + 15) / 16) * 2;
        // The pointer to the bits is always null, so callers must get at the pixels another way.
        return give(BITMAP{0, bitmap.width, bitmap.height, widthBytes, 1, static_cast<WORD>(bitmap.bitsPixel),
                           nullptr});
    }
    case OBJ_PAL:
        // A palette answers its number of entries as a WORD, not the entries themselves.
        return give(static_cast<WORD>(object->as<PaletteObject>().entries.size()));
    default:
        return 0;
    }
}

DWORD GetObjectType(HGDIOBJ handle) {
    if (auto object = ObjectTable::Instance().Find(handle))
        return object->type;
    // Device contexts are in a map of their own, which Find does not search. Both kinds share one
    // counter, so a value cannot match in both maps.
    if (auto dc = ObjectTable::Instance().FindDC(reinterpret_cast<HDC>(handle)))
        return dc->kind == DeviceContext::Kind::Memory ? OBJ_MEMDC : OBJ_DC;
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
}

} // namespace host
