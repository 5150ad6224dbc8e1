// A brush as it paints on one DC: solid, or a hatch or pattern cell tiled from the device's (0, 0)
// (private to host/gdi).
#pragma once

#include "host/gdi/DeviceContext.h"
#include "host/gdi/Dib.h"

#include <cstdint>
#include <vector>

namespace host {

class BrushPaint {
public:
    // One colour everywhere (0x00RRGGBB).
    static BrushPaint Solid(std::uint32_t pixel);
    // The brush's colours as the DC resolves them: palette indexes, the background between hatch lines
    // (none when the background mode is TRANSPARENT), a monochrome pattern in the text and background
    // colours. A null brush paints nothing.
    static BrushPaint Of(const DeviceContext& dc, const BrushObject& brush);
    // The DC's selected brush (black when it has none).
    static BrushPaint Selected(const DeviceContext& dc);

    bool IsSolid() const { return width_ == 1 && height_ == 1; }
    // The colour at a pixel of the DC's surface as 0xFFRRGGBB, or 0 where the brush leaves the page as
    // it is.
    std::uint32_t At(int x, int y) const {
        if (width_ == 1 && height_ == 1)
            return cells_[0];
        const std::int64_t gx = std::int64_t{x} - gridX_, gy = std::int64_t{y} - gridY_;
        const auto cx = static_cast<int>(((gx % width_) + width_) % width_);
        const auto cy = static_cast<int>(((gy % height_) + height_) % height_);
        return cells_[static_cast<std::size_t>(cy) * static_cast<std::size_t>(width_) +
                      static_cast<std::size_t>(cx)];
    }
    // The same brush with each colour passed through mix (0x00RRGGBB to 0x00RRGGBB).
    template <class Mix>
    BrushPaint Mapped(Mix mix) const {
        BrushPaint out = *this;
        for (auto& cell : out.cells_)
            if (cell != 0)
                cell = 0xFF000000u | (mix(cell & 0xFFFFFFu) & 0xFFFFFFu);
        return out;
    }
    // Makes it the cairo source of dc, in the logical coordinates dc draws in.
    void SetSource(DeviceContext& dc) const;

private:
    static BrushPaint Cells(const DeviceContext& dc, const BrushObject& brush);
    BrushPaint(int width, int height, std::vector<std::uint32_t> cells)
        : width_(width), height_(height), cells_(std::move(cells)) {}
    int width_;
    int height_;
    // Where the cells start on the surface: the DC's device (0, 0) (a window DC's window corner).
    int gridX_ = 0;
    int gridY_ = 0;
    std::vector<std::uint32_t> cells_; // 0xFFRRGGBB, or 0 where the page shows through
};

// A BS_PATTERN or BS_DIBPATTERNPT brush of an image (Objects.cpp); null for an empty image.
HBRUSH AddPatternBrush(UINT style, const PixelImage& image, bool monochrome);

} // namespace host
