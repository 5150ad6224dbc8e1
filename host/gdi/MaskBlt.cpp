// MaskBlt: a block transfer with two raster operations chosen per pixel by a one-bit mask.
#include "host/gdi/Bitmaps.h"

#include "host/base/LastError.h"
#include "host/gdi/BrushPaint.h"
#include "host/gdi/DeviceContext.h"
#include "host/gdi/DisplayListRecorder.h"
#include "host/gdi/ObjectTable.h"
#include "host/gdi/Raster.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace host {
namespace {

// width x height pixels of image from (x, y) on; black outside it.
PixelImage Crop(const PixelImage& image, std::int64_t x, std::int64_t y, int width, int height) {
    PixelImage out{width, height, {}};
    out.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int row = 0; row < height; ++row) {
        // Computed in 64 bits so that a large offset plus the row cannot wrap round into the
        // image.
        const std::int64_t sy = y + row;
        if (sy < 0 || sy >= image.height)
            continue;
        for (int column = 0; column < width; ++column) {
            const std::int64_t sx = x + column;
            if (sx < 0 || sx >= image.width)
                continue;
            out.pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(column)] =
                image.pixels[static_cast<std::size_t>(sy) * static_cast<std::size_t>(image.width) +
                             static_cast<std::size_t>(sx)];
        }
    }
    return out;
}

} // namespace

BOOL MaskBlt(HDC hdc, int x, int y, int width, int height, HDC source, int srcX, int srcY, HBITMAP mask,
             int maskX, int maskY, DWORD rop4) {
    // The low 24 bits are an ordinary raster operation, used where the mask is 1; the high byte
    // belongs to the pixels where it is 0.
    const DWORD fore = rop4 & 0x00FFFFFF;
    // Without a mask the background operation is dropped and the whole rectangle uses the
    // foreground one.
    if (mask == nullptr)
        return BitBlt(hdc, x, y, width, height, source, srcX, srcY, fore);
    auto dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    // A recording DC takes the call with its original arguments, before the mask and the size are
    // checked here.
    if (dc->recorder)
        return dc->recorder->MaskBlt(*dc, x, y, width, height, source, srcX, srcY, mask, maskX, maskY, rop4);
    auto maskObject = ObjectTable::Instance().Find(reinterpret_cast<HGDIOBJ>(mask));
    // Only a one-bit bitmap can serve as a mask; other objects and deeper bitmaps fail.
    if (!maskObject || maskObject->type != OBJ_BITMAP || maskObject->as<BitmapObject>().bitsPixel != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (width <= 0 || height <= 0)
        return TRUE;
    // Moves the high byte to where an ordinary raster operation has its code: 0xAACC0020 gives
    // fore 0xCC0020 and back 0xAA0000.
    const DWORD back = (rop4 >> 8) & 0x00FF0000;
    std::shared_ptr<DeviceContext> src;
    // The source DC is needed only if one of the two operations reads it, so `source` may be null
    // for pairs that use just the brush and the destination.
    if (RopUsesSource(fore) || RopUsesSource(back)) {
        src = DCOf(source);
        if (!src)
            return FALSE;
    }
    // Only the part of the rectangle inside the clip is drawn; source and mask keep their place over it.
    const auto end = [](int from, int length) {
        // The sum is made in 64 bits and capped, so a start of 2147483000 with length 1000 ends at
        // 2147483647 and does not turn negative.
        return static_cast<LONG>(
            std::min<std::int64_t>(std::int64_t{from} + length, std::numeric_limits<int>::max()));
    };
    const RECT device = dc->DeviceRect(RECT{x, y, end(x, width), end(y, height)});
    // Nothing visible is still a success.
    if (IsEmpty(device))
        return TRUE;
    // Source and mask pixels of the visible part only.
    const std::int64_t offsetX = std::int64_t{device.left} - (std::int64_t{x} + dc->origin.x);
    const std::int64_t offsetY = std::int64_t{device.top} - (std::int64_t{y} + dc->origin.y);
    const int visibleWidth = device.right - device.left, visibleHeight = device.bottom - device.top;
    PixelImage maskPixels = Crop(GetPixels(maskObject->as<BitmapObject>().surface.get()), maskX + offsetX,
                                 maskY + offsetY, visibleWidth, visibleHeight);
    PixelImage sourcePixels;
    if (src) {
        sourcePixels = Crop(GetPixels(src->surface.get()), std::int64_t{srcX} + src->origin.x + offsetX,
                            std::int64_t{srcY} + src->origin.y + offsetY, visibleWidth, visibleHeight);
        // Conversion follows the crop, so only visible pixels are converted, and comes before the
        // raster operation, which combines them with the destination's.
        ConvertForDestination(sourcePixels, IsMonochrome(*src), src.get(), *dc);
    }
    // Both images were cropped to `device`, so they are read from (0, 0). The two operations are
    // packed again as in rop4: 0xAA0000 and 0xCC0020 give 0xAACC0020.
    ApplyMaskedRop(*dc, device, (back << 8) | fore, BrushPaint::Selected(*dc), src ? &sourcePixels : nullptr,
                   0, 0, &maskPixels);
    return TRUE;
}

} // namespace host
