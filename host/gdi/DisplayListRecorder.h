// What a recording DC keeps: the display list written so far and the records of the open page
// (private to host/gdi).
#pragma once

#include "host/gdi/DeviceContext.h"
#include "host/gdi/PrinterDevice.h"

#include <functional>
#include <string>
#include <vector>

namespace host {

struct DisplayListRecorder {
    int width = 0;
    int height = 0;
    int dpi = 600;
    std::string text;
    std::string file; // a recorded printer document: where EndDoc writes the list
    bool pageOpen = false;
    bool drawingText = false;           // text is being drawn for real, to be turned into a glyph image
    std::string pen, brush, textColour; // the attribute commands of what is drawn next

    // One record of the open page with the attributes it is drawn with and the page rows it touches.
    struct Entry {
        std::string pen, brush, textColour, command;
        int top, bottom;
    };
    std::vector<Entry> entries;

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
    // Adds a record touching rows top to bottom (inclusive) with the current attributes.
    void Add(const std::string& command, int top, int bottom) {
        entries.push_back(Entry{pen, brush, textColour, command, top, bottom});
    }
    // Writes the open page band by band: each 64-row band gets the records that touch it, each with the
    // attributes it needs (the driver starts every band from its defaults).
    void WritePage();
};

// Printer DCs that record (ORB_PRINT_DISPLAY_LIST names a folder): StartDocA begins the document's
// display list instead of a spooler job, EndDoc writes it to FOLDER/DOCUMENT.dspl. Each answers as the
// printing call it stands for.
bool RecordsPrinting();
int StartRecordedDocument(DeviceContext& dc, const char* documentName);
int EndRecordedDocument(DeviceContext& dc, HDC hdc);

} // namespace host
