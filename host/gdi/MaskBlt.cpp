// MaskBlt: a block transfer with two raster operations chosen per pixel by a one-bit mask.
#include "host/gdi/Bitmaps.h"

#include "host/base/LastError.h"
#include "host/gdi/BrushPaint.h"
#include "host/gdi/DeviceContext.h"
#include "host/gdi/ObjectTable.h"
#include "host/gdi/Raster.h"

namespace host {
namespace {

// width x height pixels of image from (x, y) on; black outside it.
PixelImage Crop(const PixelImage& image, int x, int y, int width, int height) {
    PixelImage out{width, height, {}};
    out.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int row = 0; row < height; ++row) {
        const std::int64_t sy = std::int64_t{y} + row;
        if (sy < 0 || sy >= image.height)
            continue;
        for (int column = 0; column < width; ++column) {
            const std::int64_t sx = std::int64_t{x} + column;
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
    const DWORD fore = rop4 & 0x00FFFFFF;
    if (mask == nullptr)
        return BitBlt(hdc, x, y, width, height, source, srcX, srcY, fore);
    auto dc = DCOf(hdc);
    if (!dc)
        return FALSE;
    auto maskObject = ObjectTable::Instance().Find(reinterpret_cast<HGDIOBJ>(mask));
    if (!maskObject || maskObject->type != OBJ_BITMAP || maskObject->as<BitmapObject>().bitsPixel != 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (width <= 0 || height <= 0)
        return TRUE;
    const DWORD back = (rop4 >> 8) & 0x00FF0000;
    std::shared_ptr<DeviceContext> src;
    if (RopUsesSource(fore) || RopUsesSource(back)) {
        src = DCOf(source);
        if (!src)
            return FALSE;
    }
    // Only the part of the rectangle inside the clip is drawn; source and mask keep their place over it.
    const RECT device = dc->DeviceRect(RECT{x, y, x + width, y + height});
    if (IsEmpty(device))
        return TRUE;
    const int offsetX = device.left - (x + dc->origin.x), offsetY = device.top - (y + dc->origin.y);
    PixelImage maskPixels =
        Crop(GetPixels(maskObject->as<BitmapObject>().surface.get()), maskX, maskY, width, height);
    PixelImage sourcePixels;
    if (src) {
        sourcePixels =
            Crop(GetPixels(src->surface.get()), srcX + src->origin.x, srcY + src->origin.y, width, height);
        ConvertForDestination(sourcePixels, IsMonochrome(*src), src.get(), *dc);
    }
    ApplyMaskedRop(*dc, device, (back << 8) | fore, BrushPaint::Selected(*dc), src ? &sourcePixels : nullptr,
                   offsetX, offsetY, &maskPixels);
    return TRUE;
}

} // namespace host
