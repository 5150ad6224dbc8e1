// The classic colour scheme and the stock objects.
#include "host/gdi/Gdi.h"

#include "host/gdi/Dib.h"
#include "host/gdi/FontMatcher.h"
#include "host/gdi/ObjectTable.h"
#include "host/gdi/StockObjects.h"

#include <array>
#include <cstring>

namespace host {
namespace {

// The classic ("Windows Standard") scheme.
constexpr std::array<COLORREF, COLOR_COUNT> ClassicColors = {
    RGB(212, 208, 200), // COLOR_SCROLLBAR
    RGB(58, 110, 165),  // COLOR_BACKGROUND
    RGB(10, 36, 106),   // COLOR_ACTIVECAPTION
    RGB(128, 128, 128), // COLOR_INACTIVECAPTION
    RGB(212, 208, 200), // COLOR_MENU
    RGB(255, 255, 255), // COLOR_WINDOW
    RGB(0, 0, 0),       // COLOR_WINDOWFRAME
    RGB(0, 0, 0),       // COLOR_MENUTEXT
    RGB(0, 0, 0),       // COLOR_WINDOWTEXT
    RGB(255, 255, 255), // COLOR_CAPTIONTEXT
    RGB(212, 208, 200), // COLOR_ACTIVEBORDER
    RGB(212, 208, 200), // COLOR_INACTIVEBORDER
    RGB(128, 128, 128), // COLOR_APPWORKSPACE
    RGB(10, 36, 106),   // COLOR_HIGHLIGHT
    RGB(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200), // COLOR_BTNFACE
    RGB(128, 128, 128), // COLOR_BTNSHADOW
    RGB(128, 128, 128), // COLOR_GRAYTEXT
    RGB(0, 0, 0),       // COLOR_BTNTEXT
    RGB(212, 208, 200), // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255), // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),    // COLOR_3DDKSHADOW
    RGB(212, 208, 200), // COLOR_3DLIGHT
    RGB(0, 0, 0),       // COLOR_INFOTEXT
    RGB(255, 255, 225), // COLOR_INFOBK
    RGB(181, 181, 181), // 25: unused
    RGB(0, 0, 128),     // COLOR_HOTLIGHT
    RGB(166, 202, 240), // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192), // COLOR_GRADIENTINACTIVECAPTION
};

// A new object is made on each call, so two requests for equal brushes give separate objects;
// nothing is cached here.
std::shared_ptr<GdiObject> Brush(COLORREF color, UINT style = BS_SOLID) {
    auto object = std::make_shared<GdiObject>();
    object->type = OBJ_BRUSH;
    object->data = BrushObject{style, color, 0, nullptr};
    return object;
}

// The width is fixed at one pixel. For PS_NULL the colour has no effect, which is why NULL_PEN
// passes 0.
std::shared_ptr<GdiObject> Pen(COLORREF color, int style = PS_SOLID) {
    auto object = std::make_shared<GdiObject>();
    object->type = OBJ_PEN;
    object->data = PenObject{style, 1, color};
    return object;
}

// A positive height asks for a cell height and a negative one for the height of the em, as LOGFONT
// defines it, so 16 and -11 below are measured differently.
std::shared_ptr<GdiObject> Font(LONG height, LONG weight, const char* face, BYTE pitch = VARIABLE_PITCH) {
    auto object = std::make_shared<GdiObject>();
    object->type = OBJ_FONT;
    FontObject font;
    font.log.lfHeight = height;
    font.log.lfWeight = weight;
    font.log.lfCharSet = DEFAULT_CHARSET;
    font.log.lfPitchAndFamily = pitch;
    // The last byte of the field is not written. The names passed here are short, so strncpy fills
    // the rest up to that byte with zeros.
    std::strncpy(font.log.lfFaceName, face, LF_FACESIZE - 1);
    // Matching needs the filled log fields, and it has to come before the move below, which
    // empties the local font.
    MatchFont(font);
    object->data = std::move(font);
    return object;
}

} // namespace

// An index out of range answers 0, which is also black, so a caller can't tell an error from a
// colour such as COLOR_WINDOWTEXT.
DWORD GetSysColor(int index) {
    if (index < 0 || index >= COLOR_COUNT)
        return 0;
    return ClassicColors[static_cast<std::size_t>(index)];
}

// The colour is shifted into the table's own index range: COLOR_WINDOW, 5, asks for stock object
// 0x105. Unlike GetSysColor, a bad index can be told here by the null answer.
HBRUSH GetSysColorBrush(int index) {
    if (index < 0 || index >= COLOR_COUNT)
        return nullptr;
    return reinterpret_cast<HBRUSH>(ObjectTable::Instance().Stock(SysColorBrushBase + index));
}

// Three index ranges meet here and must stay apart: the public stock numbers, the colour brushes
// from SysColorBrushBase and DefaultBitmap. For example 0x10F is colour 15, COLOR_BTNFACE, and
// gives a brush of (212, 208, 200).
std::shared_ptr<GdiObject> MakeStockObject(int index) {
    if (index >= SysColorBrushBase && index < SysColorBrushBase + COLOR_COUNT)
        return Brush(GetSysColor(index - SysColorBrushBase));
    if (index == DefaultBitmap)
        return NewBitmap(1, 1, 1);
    switch (index) {
    case WHITE_BRUSH:
        return Brush(RGB(255, 255, 255));
    case LTGRAY_BRUSH:
        return Brush(RGB(192, 192, 192));
    case GRAY_BRUSH:
        return Brush(RGB(128, 128, 128));
    case DKGRAY_BRUSH:
        return Brush(RGB(64, 64, 64));
    case BLACK_BRUSH:
        return Brush(RGB(0, 0, 0));
    case NULL_BRUSH:
        // With BS_NULL nothing is painted, so the colour doesn't matter.
        return Brush(0, BS_NULL);
    case DC_BRUSH:
        return Brush(RGB(255, 255, 255));
    case WHITE_PEN:
        return Pen(RGB(255, 255, 255));
    case BLACK_PEN:
    case DC_PEN:
        return Pen(RGB(0, 0, 0));
    case NULL_PEN:
        return Pen(0, PS_NULL);
    case SYSTEM_FONT:
        return Font(16, FW_BOLD, "System");
    case DEVICE_DEFAULT_FONT:
        return Font(16, FW_NORMAL, "System");
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT:
        // At 96 dots per inch an em of 11 pixels is about 8 points (8 * 96 / 72 = 10.67).
        return Font(-11, FW_NORMAL, "MS Shell Dlg");
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
        return Font(-12, FW_NORMAL, "Courier", FIXED_PITCH);
    case DEFAULT_PALETTE: {
        auto object = std::make_shared<GdiObject>();
        object->type = OBJ_PAL;
        PaletteObject palette;
        // The twenty static colours of the system palette.
        static constexpr BYTE Static[20][3] = {
            {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
            {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
            {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
            {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
        for (auto& c : Static)
            palette.entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
        object->data = std::move(palette);
        return object;
    }
    default:
        // Gaps in the public numbering end here too: 9 passes the range check of GetStockObject
        // but names no object.
        return nullptr;
    }
}

// The upper bound keeps callers away from the internal indices at 0x100 and 0x200, which share the
// table with the public ones.
HGDIOBJ GetStockObject(int index) {
    if (index < 0 || index > DC_PEN)
        return nullptr;
    return ObjectTable::Instance().Stock(index);
}

} // namespace host
