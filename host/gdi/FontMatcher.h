// Matching a LOGFONTA to an installed font through fontconfig (private to host/gdi).
#pragma once

#include "host/gdi/GdiObject.h"

namespace host {

// Fills font.description and font.japanese from font.log.
void MatchFont(FontObject& font);
// The pixel size of the em square a LOGFONT height asks for.
int EmPixels(const LOGFONTA& log);

} // namespace host
