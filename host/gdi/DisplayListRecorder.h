// What a recording DC keeps: the display list written so far and the records of the open page
// (private to host/gdi).
#pragma once

#include "host/gdi/DeviceContext.h"
#include "host/gdi/Dib.h"
#include "host/gdi/PrinterDevice.h"

#include <functional>
#include <string>
#include <vector>

namespace host {

struct IconObject;

struct DisplayListRecorder {
    int width = 0;
    int height = 0;
    int dpi = 600;
    std::string text;
    std::string file; // a recorded printer document: where EndDoc writes the list
    bool pageOpen = false;
    bool drawingText = false; // text is being drawn for real, to be turned into a glyph image
    // The attribute commands of what is drawn next; an empty clip or mix is the band's default (the
    // whole page, both raster operations copying).
    std::string pen, brush, textColour, clip, mix;
    // The mix of a record that does not use one (transfers, colour fills, glyphs): whatever is current.
    static constexpr const char* kAnyMix = "*";

    // One record of the open page with the attributes it is drawn with and the page rows it touches.
    // A record whose data depends on the band (a bitmap cut to the band's rows) is written by `banded`,
    // given the rows of the band that the record touches.
    struct Entry {
        std::string pen, brush, textColour, clip, mix, command;
        int top, bottom;
        std::function<std::string(int top, int bottom)> banded;
    };
    std::vector<Entry> entries;

    // The drawing calls, with the DC's state; each answers as the call it stands for.
    BOOL Rectangle(DeviceContext& dc, int left, int top, int right, int bottom);
    BOOL Ellipse(DeviceContext& dc, int left, int top, int right, int bottom);
    BOOL Polygon(DeviceContext& dc, const POINT* points, int count);
    BOOL Line(DeviceContext& dc, POINT from, POINT to);
    int FillRect(DeviceContext& dc, const RECT& rect, const BrushObject& brush);
    COLORREF Pixel(DeviceContext& dc, int x, int y, COLORREF color);
    // Draws the text with `draw` (host's own text drawing) on a strip of the page around `y` and its
    // rectangle (ExtTextOut's, or null) and writes what it paints as glyph images (see Strip).
    BOOL Text(DeviceContext& dc, int y, const RECT* rect, const std::function<BOOL()>& draw);
    // DrawTextA the same way, on a strip of the page around the rectangle.
    int DrawText(DeviceContext& dc, const RECT& rect, const std::function<int()>& draw);
    // Bitmap transfers (DisplayListBitmaps.cpp): the source as host samples it, at the destination's
    // size, cut to each band's rows.
    BOOL StretchBlt(DeviceContext& dc, int x, int y, int width, int height, HDC source, int srcX, int srcY,
                    int srcWidth, int srcHeight, DWORD rop);
    int StretchDIBits(DeviceContext& dc, int x, int y, int width, int height, int srcX, int srcY,
                      int srcWidth, int srcHeight, LPCVOID bits, const BITMAPINFO* info, UINT usage,
                      DWORD rop);
    BOOL MaskBlt(DeviceContext& dc, int x, int y, int width, int height, HDC source, int srcX, int srcY,
                 HBITMAP mask, int maskX, int maskY, DWORD rop4);
    BOOL PatBlt(DeviceContext& dc, int x, int y, int width, int height, DWORD rop);
    int FrameRect(DeviceContext& dc, const RECT& rect, const BrushObject& brush);
    // DrawIconEx: the icon at cx × cy (0: its own size, or the system's with DI_DEFAULTSIZE).
    BOOL DrawIcon(DeviceContext& dc, int x, int y, const IconObject& icon, int cx, int cy, UINT flags);
    BOOL DrawEdge(DeviceContext& dc, RECT& rect, UINT edge, UINT flags);
    BOOL DrawFocusRect(DeviceContext& dc, const RECT& rect);

    // Text drawn by `draw` on a strip of stripHeight page rows from `top`: what host paints there as
    // glyph images (an opaque background too); answers what `draw` answers.
    int Strip(DeviceContext& dc, int top, int stripHeight, const std::function<int()>& draw);
    // The pixels of a strip for which `ink` holds as one glyph image in `colour` (a textcolor value).
    void Glyph(const std::string& colour, int top, int stripHeight, const std::function<bool(int, int)>& ink);
    // Takes the DC's clip and mix for the records that follow; false when the clip leaves nothing to
    // draw on.
    bool Begin(const DeviceContext& dc);
    // The fill of a figure with a pen, under a mix that reads the page, as spans of the pixels host fills
    // beside the pen (`shape` draws the figure on a DC); false when it cannot be worked out.
    bool FillBesidePen(DeviceContext& dc, const RECT& box, const std::function<void(HDC)>& shape);
    void Write(const std::string& line) { text += line + "\n"; }
    // Adds a record touching rows top to bottom (inclusive) with the current attributes.
    void Add(const std::string& command, int top, int bottom) {
        entries.push_back(Entry{pen, brush, textColour, clip, mix, command, top, bottom, nullptr});
    }
    void AddBanded(std::function<std::string(int, int)> banded, int top, int bottom) {
        entries.push_back(Entry{pen, brush, textColour, clip, mix, "", top, bottom, std::move(banded)});
    }
    // Writes the open page band by band: each 64-row band gets the records that touch it, each with the
    // attributes it needs (the driver starts every band from its defaults).
    void WritePage();
};

// The pieces of the recorder's records (DisplayListDC.cpp), for its bitmap transfers.
namespace displaylist {
// A colour as the driver takes it: a Windows colour value (red in the low byte).
std::string Colour(const DeviceContext& dc, COLORREF color);
// The brush command for a brush used on the DC (hatches and patterns as host tiles them); with
// `transparent` a monochrome pattern leaves its background pixels alone, which the command can only
// say through a raster operation: `rop3`, the operation a copy becomes, is changed accordingly.
std::string BrushCommand(const DeviceContext& dc, const BrushObject& brush, bool transparent, int& rop3);
// A bitmap in the driver's layout as the words of a display list: one bit per pixel with a two-level
// palette when the image has two levels at most, else eight-bit levels (the red byte of each pixel).
std::string BitmapWords(const PixelImage& image, int top, int bottom);
// A one-bit bitmap of width × height whose pixel (x, y) is `set`, with a palette taking 0 to `zero` and
// 1 to `one` (0x00RRGGBB), as words.
std::string OneBitWords(int width, int height, const std::function<bool(int, int)>& set, std::uint32_t zero,
                        std::uint32_t one);
std::string Box(int left, int top, int right, int bottom);
} // namespace displaylist

// Printer DCs that record (ORB_PRINT_DISPLAY_LIST names a folder): StartDocA begins the document's
// display list instead of a spooler job, EndDoc writes it to FOLDER/DOCUMENT.dspl. Each answers as the
// printing call it stands for.
bool RecordsPrinting();
int StartRecordedDocument(DeviceContext& dc, const char* documentName);
int EndRecordedDocument(DeviceContext& dc, HDC hdc);

} // namespace host
