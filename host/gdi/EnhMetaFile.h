// Enhanced metafiles: made from their bytes, their header read, played into a rectangle of a DC.
//
// The bytes are outside input: records are checked against the data before they are read, a record
// that does not fit ends the playback, and records this host does not draw are skipped.
#pragma once

#include "host/gdi/GdiTypes.h"

namespace host {

struct HENHMETAFILE__;
using HENHMETAFILE = HENHMETAFILE__*;

struct RECTL {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
struct SIZEL {
    LONG cx;
    LONG cy;
};

// The header record, as stored at the start of the metafile.
struct ENHMETAHEADER {
    DWORD iType;
    DWORD nSize;
    RECTL rclBounds; // device units of the reference device
    RECTL rclFrame;  // hundredths of a millimetre
    DWORD dSignature;
    DWORD nVersion;
    DWORD nBytes;
    DWORD nRecords;
    WORD nHandles;
    WORD sReserved;
    DWORD nDescription;
    DWORD offDescription;
    DWORD nPalEntries;
    SIZEL szlDevice;      // reference device, pixels
    SIZEL szlMillimeters; // reference device, millimetres
    DWORD cbPixelFormat;
    DWORD offPixelFormat;
    DWORD bOpenGL;
    SIZEL szlMicrometers;
};
static_assert(sizeof(ENHMETAHEADER) == 108);

inline constexpr DWORD ENHMETA_SIGNATURE = 0x464D4520; // " EMF"
inline constexpr DWORD ENHMETA_STOCK_OBJECT = 0x80000000;

// Record types.
inline constexpr DWORD EMR_HEADER = 1;
inline constexpr DWORD EMR_POLYGON = 3;
inline constexpr DWORD EMR_POLYLINE = 4;
inline constexpr DWORD EMR_SETWINDOWEXTEX = 9;
inline constexpr DWORD EMR_SETWINDOWORGEX = 10;
inline constexpr DWORD EMR_SETVIEWPORTEXTEX = 11;
inline constexpr DWORD EMR_SETVIEWPORTORGEX = 12;
inline constexpr DWORD EMR_EOF = 14;
inline constexpr DWORD EMR_SETPIXELV = 15;
inline constexpr DWORD EMR_SETMAPMODE = 17;
inline constexpr DWORD EMR_SETBKMODE = 18;
inline constexpr DWORD EMR_SETPOLYFILLMODE = 19;
inline constexpr DWORD EMR_SETROP2 = 20;
inline constexpr DWORD EMR_SETTEXTALIGN = 22;
inline constexpr DWORD EMR_SETTEXTCOLOR = 24;
inline constexpr DWORD EMR_SETBKCOLOR = 25;
inline constexpr DWORD EMR_MOVETOEX = 27;
inline constexpr DWORD EMR_INTERSECTCLIPRECT = 30;
inline constexpr DWORD EMR_SAVEDC = 33;
inline constexpr DWORD EMR_RESTOREDC = 34;
inline constexpr DWORD EMR_SELECTOBJECT = 37;
inline constexpr DWORD EMR_CREATEPEN = 38;
inline constexpr DWORD EMR_CREATEBRUSHINDIRECT = 39;
inline constexpr DWORD EMR_DELETEOBJECT = 40;
inline constexpr DWORD EMR_ELLIPSE = 42;
inline constexpr DWORD EMR_RECTANGLE = 43;
inline constexpr DWORD EMR_LINETO = 54;
inline constexpr DWORD EMR_EXTSELECTCLIPRGN = 75;
inline constexpr DWORD EMR_BITBLT = 76;
inline constexpr DWORD EMR_STRETCHBLT = 77;
inline constexpr DWORD EMR_MASKBLT = 78;
inline constexpr DWORD EMR_SETDIBITSTODEVICE = 80;
inline constexpr DWORD EMR_STRETCHDIBITS = 81;
inline constexpr DWORD EMR_EXTCREATEFONTINDIRECTW = 82;
inline constexpr DWORD EMR_EXTTEXTOUTW = 84;
inline constexpr DWORD EMR_POLYGON16 = 86;
inline constexpr DWORD EMR_POLYLINE16 = 87;
inline constexpr DWORD EMR_CREATEMONOBRUSH = 93;
inline constexpr DWORD EMR_CREATEDIBPATTERNBRUSHPT = 94;
inline constexpr DWORD EMR_EXTCREATEPEN = 95;

// EMR_EXTSELECTCLIPRGN's mode that replaces the clip (with no region: no clip of the metafile's own).
inline constexpr DWORD RGN_COPY = 5;
// EMR_EXTCREATEPEN's style bits.
inline constexpr DWORD PS_STYLE_MASK = 0x0000000F;
inline constexpr DWORD PS_GEOMETRIC = 0x00010000;

// Mapping modes.
inline constexpr int MM_TEXT = 1;
inline constexpr int MM_LOMETRIC = 2;
inline constexpr int MM_HIMETRIC = 3;
inline constexpr int MM_LOENGLISH = 4;
inline constexpr int MM_HIENGLISH = 5;
inline constexpr int MM_TWIPS = 6;
inline constexpr int MM_ISOTROPIC = 7;
inline constexpr int MM_ANISOTROPIC = 8;

// SetEnhMetaFileBits: a metafile from a copy of `size` bytes; NULL (ERROR_INVALID_DATA) unless they
// begin with a header record that has the signature and fits, and nBytes fits in `size`.
HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data);
// GetEnhMetaFileHeader: with a null buffer the size of the stored header record; else copies up to
// `size` bytes of it and answers how many. 0 for a bad handle.
UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header);
BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);
// PlayEnhMetaFile: draws the records into `rect` (logical units of hdc), the picture's frame mapped
// onto it, the DC's state kept as it was. Objects the records create are deleted afterwards. TRUE when
// every record up to EMR_EOF fitted in the data; FALSE for a bad handle or a record that does not.
// Records drawn: mapping modes (window and viewport extents and origins), SaveDC/RestoreDC, pens
// (CREATEPEN, and EXTCREATEPEN's cosmetic and geometric styles as CreatePen draws them), solid, null
// and hatched brushes, monochrome and DIB pattern brushes, fonts, stock objects, text colour,
// background mode and colour, text alignment, polygon fill mode, ROP2 mix, IntersectClipRect and the
// clip reset (EXTSELECTCLIPRGN RGN_COPY without a region; other region records are skipped),
// EXTTEXTOUTW, rectangles, ellipses, lines, polylines and polygons (16- and 32-bit), SETPIXELV, BITBLT
// (without a source: PatBlt), STRETCHBLT, MASKBLT, STRETCHDIBITS and SETDIBITSTODEVICE with DIB_RGB_COLORS
// bitmaps (the source transform taken as the identity). A transfer wider or higher than 2^30 device
// units, or larger than kMaxBlitPixels, is not drawn.
BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE metafile, const RECT* rect);
inline constexpr long long kMaxBlitPixels = 1LL << 26;

} // namespace host
