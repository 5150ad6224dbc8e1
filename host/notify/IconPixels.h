// The pixels of an icon as the desktop's protocols carry them (notification images, tray pixmaps).
#pragma once

#include "host/gdi/GdiTypes.h"

#include <cstdint>
#include <vector>

namespace host {

// An icon's image: width x height pixels, top row first, each R, G, B, A (A 0 where the mask shows
// through, else 255).
struct IconPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Reads the icon through GetIconInfo and GetDIBits; false for no icon.
bool GetIconPixels(HICON icon, IconPixels& pixels);

} // namespace host
