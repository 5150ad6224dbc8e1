// Printer device contexts that record: what a program draws on them becomes the driver's display list
// (the text form the driver core stand-in plays, outside/driver/DisplayList.h) instead of pixels.
//
// Windows counterpart: a printer DC whose driver spools its drawing as display-list records, to be
// rendered band by band later. Recorded with the DC's clip, mix (SetROP2 and the background mode),
// background colour, pen (styled pens as host's dash lengths, their gaps in the background colour when
// opaque) and brush (hatches and patterns as host's own cells, tiled from the page's (0, 0)):
// Rectangle, Ellipse, Polygon, LineTo and Polyline, FillRect, FrameRect, DrawEdge, DrawFocusRect,
// SetPixel, PatBlt and InvertRect, BitBlt, StretchBlt (HALFTONE as host blends), StretchDIBits,
// SetDIBitsToDevice, MaskBlt, DrawIconEx, and text (TextOutA, ExtTextOutA/W, DrawTextA) as one-bit
// glyph images of what host paints, opaque backgrounds included. Bitmaps go as host samples them, at
// the destination's size, cut to the rows of each band. Coordinates are the page's device pixels;
// GetPixel answers CLR_INVALID (a page is not read back).
// With ORB_PRINT_DISPLAY_LIST naming a folder, printer DCs (CreateDCA) record as well: StartDocA to
// EndDoc write FOLDER/DOCUMENT.dspl (the document's name, other characters than letters, digits, '.', '-'
// and '_' as '_') instead of a spooler job, as printing to a file through a display-list driver does.
#pragma once

#include "host/gdi/GdiTypes.h"

#include <string>

namespace host {

// A recording DC for pages of width × height device pixels at `dpi`; null for a size below one pixel.
// DeleteDC ends it.
HDC CreateDisplayListDC(int width, int height, int dpi);
// Page brackets, as StartPage and EndPage on a printer DC; FALSE for a DC that does not record, or a
// page already open (start) or not open (end).
BOOL StartDisplayListPage(HDC hdc);
BOOL EndDisplayListPage(HDC hdc);
// The display list recorded so far, closed with "enddoc"; empty for a DC that does not record.
std::string DisplayListText(HDC hdc);

} // namespace host
