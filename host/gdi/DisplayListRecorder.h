// What a recording DC keeps: the display list written so far and the attributes it last wrote
// (private to host/gdi).
#pragma once

#include "host/gdi/DeviceContext.h"

#include <functional>
#include <string>

namespace host {

struct DisplayListRecorder {
    int width = 0;
    int height = 0;
    int dpi = 600;
    std::string text;
    bool pageOpen = false;
    bool drawingText = false;           // text is being drawn for real, to be turned into a glyph image
    std::string pen, brush, textColour; // the attribute commands last written on this page

    // The drawing calls, with the DC's state; each answers as the call it stands for.
    BOOL Rectangle(DeviceContext& dc, int left, int top, int right, int bottom);
    BOOL Ellipse(DeviceContext& dc, int left, int top, int right, int bottom);
    BOOL Polygon(DeviceContext& dc, const POINT* points, int count);
    BOOL Line(DeviceContext& dc, POINT from, POINT to);
    int FillRect(DeviceContext& dc, const RECT& rect, COLORREF color);
    COLORREF Pixel(DeviceContext& dc, int x, int y, COLORREF color);
    // Draws the text with `draw` (host's own text drawing) on a strip of the page around `y` and writes
    // its dark pixels as one glyph image in the text colour.
    BOOL Text(DeviceContext& dc, int y, const std::function<BOOL()>& draw);

    void Write(const std::string& line) { text += line + "\n"; }
};

} // namespace host
