// The invalid areas of this process's windows: added, validated, taken for WM_PAINT and forgotten.
#include "host/gdi/InvalidAreas.h"

#include "host/gdi/Rects.h"
#include "host/window/ThreadQueue.h"
#include "host/window/WindowApi.h"

#include <vector>

namespace host {

// Keeps at most one pending paint record per window: a bounding rectangle with erase and frame
// flags. Add merges into the record, Peek copies it, and Take, Validate and Forget remove it. Next
// picks the window a thread should paint next but leaves its record in place, so the window stays
// a candidate until one of those three runs. One mutex guards the map for all of them.
InvalidAreas& InvalidAreas::Instance() {
    static auto* areas = new InvalidAreas;
    return *areas;
}

void InvalidAreas::Add(HWND hwnd, const RECT& rect, bool erase, bool frame) {
    std::lock_guard guard(mutex_);
    auto& area = areas_[hwnd];
    // UnionRect ignores an empty rectangle, so a new record takes over `rect` as it is. Later ones
    // grow to the bounding box: (0,0,10,10) and (50,50,60,60) give (0,0,60,60).
    UnionRect(&area.rect, &area.rect, &rect);
    area.erase = area.erase || erase;
    area.frame = area.frame || frame;
}

std::optional<InvalidArea> InvalidAreas::Take(HWND hwnd) {
    std::lock_guard guard(mutex_);
    auto it = areas_.find(hwnd);
    if (it == areas_.end())
        return std::nullopt;
    InvalidArea area = it->second;
    areas_.erase(it);
    return area;
}

std::optional<InvalidArea> InvalidAreas::Peek(HWND hwnd) {
    std::lock_guard guard(mutex_);
    auto it = areas_.find(hwnd);
    if (it == areas_.end())
        return std::nullopt;
    return it->second;
}

void InvalidAreas::Validate(HWND hwnd, const RECT* rect) {
    std::lock_guard guard(mutex_);
    auto it = areas_.find(hwnd);
    if (it == areas_.end())
        return;
    // One rectangle per window: validating a part that covers it all validates it.
    RECT& area = it->second.rect;
    // A partial overlap changes nothing: with (0,0,60,60) pending, validating (0,0,60,30) keeps
    // the whole area. A null `rect` validates everything.
    if (rect == nullptr || (rect->left <= area.left && rect->top <= area.top && rect->right >= area.right &&
                            rect->bottom >= area.bottom))
        areas_.erase(it);
}

void InvalidAreas::Forget(HWND hwnd) {
    std::lock_guard guard(mutex_);
    areas_.erase(hwnd);
}

HWND InvalidAreas::Next(DWORD threadId, const MessageFilter& filter) {
    // The handles are copied so that the window functions below run without the lock, and so that
    // Forget can take the non-recursive mutex itself.
    std::vector<HWND> candidates;
    {
        std::lock_guard guard(mutex_);
        for (auto& [hwnd, area] : areas_)
            candidates.push_back(hwnd);
    }
    HWND best = nullptr;
    int bestDepth = 1 << 30;
    std::vector<HWND> gone;
    for (HWND hwnd : candidates) {
        if (!IsWindow(hwnd)) {
            gone.push_back(hwnd);
            continue;
        }
        if (GetWindowThreadProcessId(hwnd, nullptr) != threadId || !filter.takesWindow(hwnd) ||
            !IsWindowVisible(hwnd))
            continue;
        int depth = 0;
        // Depth counts the WS_CHILD links upwards: 0 for a top-level window, 1 for its child, 2
        // for a grandchild. The limit of 64 ends the climb in any case.
        for (HWND w = hwnd; w != nullptr && (GetWindowLongA(w, GWL_STYLE) & WS_CHILD) && depth < 64;
             w = GetParent(w))
            ++depth;
        // Ties go to the lower handle, so the choice does not depend on the order of the unordered
        // map.
        if (depth < bestDepth || (depth == bestDepth && hwnd < best)) {
            best = hwnd;
            bestDepth = depth;
        }
    }
    // Records of windows that no longer exist are dropped only after the loop, one lock at a time.
    for (HWND hwnd : gone)
        Forget(hwnd);
    return best;
}

} // namespace host
