// Where two renderings of a page differ: the 8-connected groups of pixels on which two one-bit images
// disagree, so that a check can allow the stray edge pixels two rasterisers may place differently while
// it refuses any difference that is a shape.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace driver {

struct DifferenceGroup {
    int x0, y0, x1, y1; // bounding box, x1 and y1 inside
    int pixels;
    int width() const { return x1 - x0 + 1; }
    int height() const { return y1 - y0 + 1; }
};

// The groups of pixels (x, y) of a width × height image for which `a` and `b` answer differently.
std::vector<DifferenceGroup> DifferenceGroups(int width, int height, const std::function<bool(int, int)>& a,
                                              const std::function<bool(int, int)>& b);

// The first group wider or taller than `tolerance` pixels, described; empty when there is none.
std::string DifferenceBeyond(const std::vector<DifferenceGroup>& groups, int tolerance);

} // namespace driver
