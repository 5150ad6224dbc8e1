// A metafile page drawn straight by host and recorded as a display list.
#include "outside/driver/MetafilePage.h"

#include "host/gdi/Bitmaps.h"
#include "host/gdi/DisplayListDC.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/EnhMetaFile.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Text.h"

#include <cstdint>
#include <vector>

namespace driver {

// The drawing goes to a 32-bit bitmap, is read back with GetDIBits and is then narrowed to one
// byte per pixel, so a coloured drawing keeps only its red level.
PageImage DrawStraight(const std::function<void(host::HDC)>& draw, int width, int height, int dpi) {
    using namespace host;
    // A memory DC of the page's resolution, as one compatible with the printer's DC.
    HDC printer = CreateDisplayListDC(1, 1, dpi);
    HDC dc = CreateCompatibleDC(printer);
    // The printer DC only serves as the pattern for the memory DC, so it can go before anything is
    // drawn.
    DeleteDC(printer);
    HBITMAP bitmap = CreateBitmap(width, height, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    // As a printer draws the page: text without smoothed edges, so that the page's greys are its fills'.
    BOOL smoothing = TRUE;
    // Font smoothing is a system-wide setting, so its present value is read first and put back
    // right after the drawing.
    SystemParametersInfoA(SPI_GETFONTSMOOTHING, 0, &smoothing, 0);
    SystemParametersInfoA(SPI_SETFONTSMOOTHING, FALSE, nullptr, 0);
    draw(dc);
    SystemParametersInfoA(SPI_SETFONTSMOOTHING, smoothing, nullptr, 0);
    // GetDIBits requires that the bitmap is not selected into a DC, so the old one goes back
    // first.
    SelectObject(dc, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks for the rows from top to bottom, the order PageImage keeps them in.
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
    page.depth = 8;
    page.bytesPerRow = width;
    page.rows.resize(static_cast<std::size_t>(width) * height);
    // A 32-bit pixel reads 0x00RRGGBB: 0x00804020 gives level 0x80.
    for (std::size_t i = 0; i < page.rows.size(); ++i)
        page.rows[i] = static_cast<std::uint8_t>((pixels[i] >> 16) & 0xFF);
    return page;
}

PageImage DrawMetafileStraight(host::HENHMETAFILE emf, int width, int height, int dpi) {
    const host::RECT target{0, 0, width, height};
    return DrawStraight([&](host::HDC dc) { host::PlayEnhMetaFile(dc, emf, &target); }, width, height, dpi);
}

// Returns an empty string when the recording DC cannot be created; `draw` is not called then.
std::string RecordPage(const std::function<void(host::HDC)>& draw, int width, int height, int dpi) {
    host::HDC recording = host::CreateDisplayListDC(width, height, dpi);
    if (recording == nullptr)
        return {};
    host::StartDisplayListPage(recording);
    draw(recording);
    host::EndDisplayListPage(recording);
    // The text belongs to the recording, so it is fetched after the page is ended and before the
    // DC is deleted.
    std::string list = host::DisplayListText(recording);
    host::DeleteDC(recording);
    return list;
}

std::string RecordMetafile(host::HENHMETAFILE emf, int width, int height, int dpi) {
    const host::RECT target{0, 0, width, height};
    return RecordPage([&](host::HDC dc) { host::PlayEnhMetaFile(dc, emf, &target); }, width, height, dpi);
}

} // namespace driver
