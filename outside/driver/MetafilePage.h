// A page from a metafile, the two ways the suite draws it: host's straight drawing on an image, and the
// display list host's recording printer DC writes for the driver (native tree).
#pragma once

#include "host/gdi/EnhMetaFile.h"
#include "outside/driver/PageImage.h"

#include <functional>
#include <string>

namespace driver {

// Host's own drawing by `draw` on a white width × height memory DC, as a printer draws it (text without
// smoothed edges), in grey levels: each pixel's red level (ScreenedBlack shows it as a one-bit printer
// prints it). An empty page (width 0) when the image cannot be read back.
PageImage DrawStraight(const std::function<void(host::HDC)>& draw, int width, int height, int dpi);

// The display list of one page drawn by `draw` on a recording DC of width × height pixels at `dpi`.
std::string RecordPage(const std::function<void(host::HDC)>& draw, int width, int height, int dpi);

// DrawStraight of `emf` over the whole page.
PageImage DrawMetafileStraight(host::HENHMETAFILE emf, int width, int height, int dpi);

// The display list of one page with `emf` drawn over the whole page, as the recording DC writes it.
std::string RecordMetafile(host::HENHMETAFILE emf, int width, int height, int dpi);

} // namespace driver
