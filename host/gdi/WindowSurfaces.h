// The backing stores of the top-level windows of this process (private to host/gdi).
#pragma once

#include "host/gdi/CairoHandle.h"
#include "host/gdi/GdiTypes.h"

#include <functional>
#include <mutex>
#include <unordered_map>

namespace host {

class WindowSurfaces {
public:
    static WindowSurfaces& Instance();

    // The top-level window a window is drawn into (itself when top-level), or NULL.
    static HWND TopLevelOf(HWND hwnd);
    // The pixels of a top-level window, made (or remade, blank) to fit its window rectangle.
    SurfacePtr SurfaceOf(HWND topLevel);
    // A copy of the pixels as they are, or null when the window has none yet.
    SurfacePtr Existing(HWND topLevel);
    void Drop(HWND topLevel);

    // Called when drawing into a top-level window ended (EndPaint, ReleaseDC): the display shows it.
    using Observer = void (*)(HWND topLevel);
    void SetObserver(Observer observer);
    void Drawn(HWND topLevel);

private:
    WindowSurfaces() = default;
    std::mutex mutex_;
    std::unordered_map<HWND, SurfacePtr> surfaces_;
    Observer observer_ = nullptr;
};

} // namespace host
