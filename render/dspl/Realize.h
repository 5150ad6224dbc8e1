// Turns the recorded pen, brush, glyph colour and mix into drawing-module attribute calls. Every value
// sent is remembered in its cache; an equal value is not sent again.
#pragma once

#include "render/DsplState.h"

namespace dspl {

inline constexpr host::SHORT kPenNull = 5;
inline constexpr host::SHORT kBrushNull = 1;

// The pen's style bits (0 to 15; above 8 counts as solid where realised).
inline host::SHORT PenStyle(const DsplState& state) {
    return static_cast<host::SHORT>(state.pen.style & 0x0F);
}

// The ternary operation on pattern and destination for a binary raster operation (1 to 16).
host::SHORT Rop2ToRop3(host::BYTE rop2);

// Sends the pen: the pen's style, kPenNull at once for a null pen, -1 on failure. With
// `useSecondColour` the dashes are inverted and the second colour is sent (the gap pass).
host::LONG RealizePen(DsplState& state, bool useSecondColour);

// Sends the brush: the style actually sent (0 solid, 1 null, 2 hatched, 3 pattern), -1 on failure.
host::LONG RealizeBrush(DsplState& state, bool opaque);

// Paints the built path according to record flags `flags` with `fillMode`; false on failure.
bool PaintPath(DsplState& state, host::BYTE flags, host::DWORD fillMode);

// Solid brush and the glyph colour, for glyph drawing; false on failure.
bool RealizeTextColor(DsplState& state);

// A null pattern, opaque, unless the solid brush is already sent.
bool SendSolidBrush(DsplState& state);
// The foreground colour (its low 8 bits) unless already sent; the cache keeps `cacheValue`.
bool SendForeground(DsplState& state, host::DWORD colour, host::DWORD cacheValue);
inline bool SendForeground(DsplState& state, host::DWORD colour) {
    return SendForeground(state, colour, colour);
}
// The ROP3 unless already sent.
bool SendRop(DsplState& state, host::SHORT rop3);

} // namespace dspl
