// The kept pixels of each top-level window of this process, made, found and dropped.
#include "host/gdi/WindowSurfaces.h"

#include "host/window/WindowApi.h"

namespace host {

// Keeps one cairo image for each top-level window in a map behind a single mutex. Painting asks
// for the image, which is made when the window has none or its size has changed, and once drawing
// ends the observer is told. The one instance is made on first use and not destroyed.
WindowSurfaces& WindowSurfaces::Instance() {
    static auto* surfaces = new WindowSurfaces;
    return *surfaces;
}

HWND WindowSurfaces::TopLevelOf(HWND hwnd) {
    for (int depth = 0; hwnd != nullptr && depth < 64; ++depth) {
        if ((static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)) & WS_CHILD) == 0)
            return hwnd;
        hwnd = GetParent(hwnd);
    }
    return nullptr;
}

SurfacePtr WindowSurfaces::SurfaceOf(HWND topLevel) {
    RECT r{};
    if (!GetWindowRect(topLevel, &r))
        return nullptr;
    int width = std::max<LONG>(1, r.right - r.left), height = std::max<LONG>(1, r.bottom - r.top);
    std::lock_guard guard(mutex_);
    auto& slot = surfaces_[topLevel];
    // A window resized from 100 x 50 to 120 x 50 gets a new image here, so its earlier pixels are
    // lost.
    if (!slot || cairo_image_surface_get_width(slot.get()) != width ||
        cairo_image_surface_get_height(slot.get()) != height)
        slot.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height));
    return ShareSurface(slot.get());
}

SurfacePtr WindowSurfaces::Existing(HWND topLevel) {
    std::lock_guard guard(mutex_);
    auto it = surfaces_.find(topLevel);
    return it == surfaces_.end() ? nullptr : ShareSurface(it->second.get());
}

void WindowSurfaces::Drop(HWND topLevel) {
    std::lock_guard guard(mutex_);
    surfaces_.erase(topLevel);
}

void WindowSurfaces::SetObserver(Observer observer) {
    std::lock_guard guard(mutex_);
    observer_ = observer;
}

void WindowSurfaces::Drawn(HWND topLevel) {
    Observer observer;
    {
        // Copying the observer lets it run without the lock, so it may call back into this class
        // without deadlock.
        std::lock_guard guard(mutex_);
        observer = observer_;
    }
    if (observer)
        observer(topLevel);
}

} // namespace host
