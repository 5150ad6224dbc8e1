// One drawing object as host keeps it: a pen, brush, font, bitmap or palette (private to host/gdi).
#pragma once

#include "host/gdi/CairoHandle.h"
#include "host/gdi/GdiTypes.h"

#include <string>
#include <variant>
#include <vector>

namespace host {

struct PenObject {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct BrushObject {
    UINT style = BS_SOLID;
    COLORREF color = 0;
};

struct FontObject {
    LOGFONTA log{};
    FontDescriptionPtr description; // the matched installed face at the pixel size
    bool japanese = false;          // matched to the Japanese gothic face
};

// Pixels are cairo RGB24 (0x00RRGGBB per pixel); bitsPixel is what the bitmap answers to GetObject.
struct BitmapObject {
    SurfacePtr surface;
    int width = 0;
    int height = 0;
    int bitsPixel = 32;
    bool selected = false; // in a memory DC: a bitmap is in at most one at a time
};

struct PaletteObject {
    std::vector<PALETTEENTRY> entries;
};

struct GdiObject {
    DWORD type = 0; // OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_PAL
    bool stock = false;
    std::variant<PenObject, BrushObject, FontObject, BitmapObject, PaletteObject> data;

    template <class T>
    T& as() {
        return std::get<T>(data);
    }
};

} // namespace host
