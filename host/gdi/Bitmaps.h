// Device-independent bitmaps and block transfers between device contexts.
#pragma once

#include "host/gdi/GdiTypes.h"

namespace host {

// CreateDIBitmap: a device bitmap of the DIB's size (BITMAPINFOHEADER or BITMAPCOREHEADER; 1, 4, 8, 16,
// 24 and 32 bits, uncompressed, bottom-up or top-down); with CBM_INIT the bits are converted through
// the colour table (DIB_RGB_COLORS) or the DC's palette (DIB_PAL_COLORS).
HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, LPCVOID bits,
                       const BITMAPINFO* info, UINT usage);
// SetDIBits: rows start..start+lines of the bitmap (counted from the bottom for a bottom-up DIB).
int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPCVOID bits, const BITMAPINFO* info,
              UINT usage);
// GetDIBits: the bitmap as a 24 or 32-bit DIB (info->bmiHeader says which), or with bits NULL just the
// header filled in. Answers the lines copied.
int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, BITMAPINFO* info, UINT usage);
// StretchDIBits: a DIB (or part of it) stretched into the DC with a raster operation; answers the lines.
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                  int srcHeight, LPCVOID bits, const BITMAPINFO* info, UINT usage, DWORD rop);
int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan,
                      UINT lines, LPCVOID bits, const BITMAPINFO* info, UINT usage);
// BitBlt/StretchBlt: any ternary raster operation; the source may be NULL when the operation does not
// read it. Monochrome sources paint 0 bits in the destination's text colour and 1 bits in its background
// colour; colour sources into a monochrome bitmap give 1 where they match the source's background.
// Stretching samples the nearest pixel (HALFTONE mode: filtered); negative sizes mirror.
BOOL BitBlt(HDC hdc, int x, int y, int width, int height, HDC source, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC hdc, int x, int y, int width, int height, HDC source, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop);
// MaskBlt: BitBlt with two raster operations, MAKEROP4(foreground, background): where the one-bit mask
// (at maskX, maskY) has 1 the foreground operation's byte applies, where 0 the background one's; without
// a mask it is BitBlt with the foreground operation.
inline constexpr DWORD MAKEROP4(DWORD foreground, DWORD background) {
    return ((background << 8) & 0xFF000000) | foreground;
}
BOOL MaskBlt(HDC hdc, int x, int y, int width, int height, HDC source, int srcX, int srcY, HBITMAP mask,
             int maskX, int maskY, DWORD rop4);

} // namespace host
