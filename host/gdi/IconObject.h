// The pixels of one icon (private to host/gdi).
#pragma once

#include "host/gdi/GdiTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace host {

struct IconObject {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> colors; // 0x00RRGGBB, top row first
    std::vector<std::uint8_t> alpha;   // 0..255 when hasAlpha
    std::vector<std::uint8_t> mask;    // 1: transparent (the AND mask)
    bool hasAlpha = false;
    POINT hotspot{};
    bool isIcon = true;
};

HICON AddIcon(std::shared_ptr<IconObject> icon);
std::shared_ptr<IconObject> FindIcon(HICON icon);
// The icon scaled (nearest pixel) to width x height.
std::shared_ptr<IconObject> ScaleIcon(const IconObject& icon, int width, int height);

} // namespace host
