// One drawing object as host keeps it: a pen, brush, font, bitmap or palette (private to host/gdi).
#pragma once

#include "host/gdi/CairoHandle.h"
#include "host/gdi/GdiTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace host {

struct PenObject {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

// A pattern brush's cell, tiled from the device's (0, 0): pixels top row first, 0x00RRGGBB. A monochrome
// cell holds only 0x000000 and 0xFFFFFF, drawn in the text and the background colour of the DC it is
// used on.
struct BrushPattern {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    bool monochrome = false;
};

struct BrushObject {
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;                               // BS_HATCHED: HS_HORIZONTAL to HS_DIAGCROSS
    std::shared_ptr<const BrushPattern> pattern; // BS_PATTERN, BS_DIBPATTERNPT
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
