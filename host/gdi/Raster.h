// Raster operations on the pixels of a DC (private to host/gdi).
#pragma once

#include "host/gdi/BrushPaint.h"
#include "host/gdi/DeviceContext.h"
#include "host/gdi/Dib.h"

#include <cstdint>

namespace host {

// Combines pattern, source and destination by the ternary raster operation rop (its byte 2) over a
// device rectangle (already clipped). The pattern is taken at each device pixel; where it has no colour
// (a hatch's background in TRANSPARENT mode) an operation that reads it leaves the pixel alone. source,
// when given, covers the rectangle with its top-left pixel at (sourceX, sourceY).
void ApplyRop(DeviceContext& dc, const RECT& deviceRect, DWORD rop, const BrushPaint& pattern,
              const PixelImage* source, int sourceX, int sourceY);
// The same with a one-bit mask (white for 1) lying over the rectangle as the source does: where it has 1
// the foreground operation (byte 2 of rop4) applies, where 0 the background one (byte 3), as MaskBlt's
// MAKEROP4 gives them.
void ApplyMaskedRop(DeviceContext& dc, const RECT& deviceRect, DWORD rop4, const BrushPaint& pattern,
                    const PixelImage* source, int sourceX, int sourceY, const PixelImage* mask);
// The same on a page that cannot be read back (a printer's): the destination counts as white paper,
// which is what it is until something is drawn there.
void PaintRopOnPage(DeviceContext& dc, const RECT& deviceRect, DWORD rop, const BrushPaint& pattern,
                    const PixelImage* source, int sourceX, int sourceY);
// Whether a raster operation reads the source; the pattern.
bool RopUsesSource(DWORD rop);
bool RopUsesPattern(DWORD rop);
// The result of a ternary raster operation's code for pattern, source and destination pixels.
std::uint32_t CombineRop(BYTE code, std::uint32_t p, std::uint32_t s, std::uint32_t d);
// A block transfer's source pixels converted between monochrome and colour as Windows does: 0 bits in the
// destination's text colour, 1 bits in its background colour; into monochrome, 1 where a colour matches
// the source's background colour.
void ConvertForDestination(PixelImage& image, bool sourceMono, const DeviceContext* source,
                           DeviceContext& dest);
// Whether a DC draws into a monochrome bitmap.
bool IsMonochrome(const DeviceContext& dc);
// The brush of a handle: a brush object, or a system colour + 1 as window classes give them.
std::shared_ptr<GdiObject> BrushOf(HBRUSH brush);

} // namespace host
