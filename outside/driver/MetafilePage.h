// A page from a metafile, the two ways the suite draws it: host's straight drawing on an image, and the
// display list host's recording printer DC writes for the driver (native tree).
#pragma once

#include "host/gdi/EnhMetaFile.h"
#include "outside/driver/PageImage.h"

#include <functional>
#include <string>

namespace driver {

// Host's own drawing by `draw` on a white width × height memory DC, one bit per pixel: a pixel whose red
// level is below 128 is black. An empty page (width 0) when the image cannot be read back.
PageImage DrawStraight(const std::function<void(host::HDC)>& draw, int width, int height, int dpi);

// The display list of one page drawn by `draw` on a recording DC of width × height pixels at `dpi`.
std::string RecordPage(const std::function<void(host::HDC)>& draw, int width, int height, int dpi);

// Host's own drawing of `emf` on a white width × height image, one bit per pixel: a pixel whose red
// level is below 128 is black. An empty page (width 0) when the image cannot be read back.
PageImage DrawMetafileStraight(host::HENHMETAFILE emf, int width, int height, int dpi);

// The display list of one page with `emf` drawn over the whole page, as the recording DC writes it.
std::string RecordMetafile(host::HENHMETAFILE emf, int width, int height, int dpi);

} // namespace driver
