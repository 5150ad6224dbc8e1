// Differences between two page images, grouped by 8-connected neighbourhood.
#include "outside/driver/PageDifference.h"

#include <algorithm>
#include <cstdint>

namespace driver {

// A flood fill with its own stack instead of recursion, so a large shape cannot exhaust the call
// stack. In `differs` 0 is equal, 1 a difference not yet grouped and 2 one already taken. Groups
// come in the row order of their first pixel.
std::vector<DifferenceGroup> DifferenceGroups(int width, int height, const std::function<bool(int, int)>& a,
                                              const std::function<bool(int, int)>& b) {
    std::vector<std::uint8_t> differs(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            differs[static_cast<std::size_t>(y) * width + x] = a(x, y) != b(x, y) ? 1 : 0;
    }
    std::vector<DifferenceGroup> groups;
    std::vector<int> stack;
    for (int start = 0; start < width * height; ++start) {
        if (differs[start] != 1)
            continue;
        // The count starts at 0 because the first pixel is counted when it comes off the stack,
        // like the others.
        DifferenceGroup group{start % width, start / width, start % width, start / width, 0};
        differs[start] = 2;
        stack.push_back(start);
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const int x = at % width, y = at / width;
            ++group.pixels;
            group.x0 = std::min(group.x0, x), group.x1 = std::max(group.x1, x);
            group.y0 = std::min(group.y0, y), group.y1 = std::max(group.y1, y);
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    // Without the test on nx, a pixel on the right edge would join the first pixel
                    // of a later row, since the index runs on.
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    const int next = ny * width + nx;
                    if (differs[next] == 1) {
                        // Marked when pushed, not when popped, so that no pixel is stacked and
                        // counted twice.
                        differs[next] = 2;
                        stack.push_back(next);
                    }
                }
            }
        }
        groups.push_back(group);
    }
    return groups;
}

// One extent over the tolerance is enough: at tolerance 2 a 2 x 2 group passes and a 3 x 1 group
// is reported.
std::string DifferenceBeyond(const std::vector<DifferenceGroup>& groups, int tolerance) {
    for (const DifferenceGroup& g : groups) {
        if (g.width() > tolerance || g.height() > tolerance) {
            return std::to_string(g.pixels) + " differing pixels in " + std::to_string(g.width()) + " x " +
                   std::to_string(g.height()) + " at (" + std::to_string(g.x0) + ", " + std::to_string(g.y0) +
                   ") in " + std::to_string(groups.size()) + " groups";
        }
    }
    return "";
}

} // namespace driver
