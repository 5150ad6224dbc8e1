// A metafile page drawn straight by host and recorded as a display list.
#include "outside/driver/MetafilePage.h"

#include "host/gdi/Bitmaps.h"
#include "host/gdi/DisplayListDC.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/EnhMetaFile.h"
#include "host/gdi/Gdi.h"

#include <cstdint>
#include <vector>

namespace driver {

PageImage DrawStraight(const std::function<void(host::HDC)>& draw, int width, int height, int dpi) {
    using namespace host;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    draw(dc);
    SelectObject(dc, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    const int rows = GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(dc);
    PageImage page;
    if (rows != height)
        return page;
    page.width = width;
    page.height = height;
    page.resolution = page.yResolution = dpi;
    page.depth = 1;
    page.bytesPerRow = (width + 7) / 8;
    page.rows.assign(static_cast<std::size_t>(page.bytesPerRow) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (((pixels[static_cast<std::size_t>(y) * width + x] >> 16) & 0xFF) < 128)
                page.rows[static_cast<std::size_t>(y) * page.bytesPerRow + x / 8] |= 0x80 >> (x % 8);
        }
    }
    return page;
}

PageImage DrawMetafileStraight(host::HENHMETAFILE emf, int width, int height, int dpi) {
    const host::RECT target{0, 0, width, height};
    return DrawStraight([&](host::HDC dc) { host::PlayEnhMetaFile(dc, emf, &target); }, width, height, dpi);
}

std::string RecordPage(const std::function<void(host::HDC)>& draw, int width, int height, int dpi) {
    host::HDC recording = host::CreateDisplayListDC(width, height, dpi);
    if (recording == nullptr)
        return {};
    host::StartDisplayListPage(recording);
    draw(recording);
    host::EndDisplayListPage(recording);
    std::string list = host::DisplayListText(recording);
    host::DeleteDC(recording);
    return list;
}

std::string RecordMetafile(host::HENHMETAFILE emf, int width, int height, int dpi) {
    const host::RECT target{0, 0, width, height};
    return RecordPage([&](host::HDC dc) { host::PlayEnhMetaFile(dc, emf, &target); }, width, height, dpi);
}

} // namespace driver
