// Raster operations on the pixels of a DC (private to host/gdi).
#pragma once

#include "host/gdi/DeviceContext.h"
#include "host/gdi/Dib.h"

#include <cstdint>

namespace host {

// Combines pattern, source and destination by the ternary raster operation rop (its byte 2) over a
// device rectangle (already clipped). source, when given, covers the rectangle with its top-left pixel
// at (sourceX, sourceY).
void ApplyRop(DeviceContext& dc, const RECT& deviceRect, DWORD rop, std::uint32_t pattern,
              const PixelImage* source, int sourceX, int sourceY);
// The same on a page that cannot be read back (a printer's): the destination counts as white paper,
// which is what it is until something is drawn there.
void PaintRopOnPage(DeviceContext& dc, const RECT& deviceRect, DWORD rop, std::uint32_t pattern,
                    const PixelImage* source, int sourceX, int sourceY);
// Whether a raster operation reads the source.
bool RopUsesSource(DWORD rop);
// The brush of a handle: a brush object, or a system colour + 1 as window classes give them.
std::shared_ptr<GdiObject> BrushOf(HBRUSH brush);

} // namespace host
