// Matching a LOGFONTA to an installed font through fontconfig (private to host/gdi).
#pragma once

#include "host/gdi/GdiObject.h"

namespace host {

// Fills font.description and font.japanese from font.log.
void MatchFont(FontObject& font);
// The pixel size of the em square a LOGFONT height asks for, 1 to kMaxEmPixels.
int EmPixels(const LOGFONTA& log);
// Larger em squares are drawn at this size: ten pages at 600 dpi, far beyond any text a program shows,
// and small enough for the font machinery's fixed-point sizes.
inline constexpr int kMaxEmPixels = 0xFFFF;

} // namespace host
