// This file reads an icon's colours and mask into RGBA pixels.
#include "host/notify/IconPixels.h"

#include "host/gdi/Bitmaps.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Icons.h"

namespace host {

namespace {

// A bitmap's pixels as 32-bit BGRX, top row first.
bool ReadBitmap(HDC dc, HBITMAP bitmap, int width, int height, std::vector<std::uint8_t>& bgrx) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bgrx.assign(static_cast<std::size_t>(width) * height * 4, 0);
    return GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bgrx.data(), &info, DIB_RGB_COLORS) == height;
}

} // namespace

bool GetIconPixels(HICON icon, IconPixels& pixels) {
    SIZE size{};
    ICONINFO info{};
    if (!GetIconSize(icon, &size) || size.cx <= 0 || size.cy <= 0 || !GetIconInfo(icon, &info))
        return false;
    HDC dc = CreateCompatibleDC(nullptr);
    std::vector<std::uint8_t> colors;
    std::vector<std::uint8_t> mask;
    const bool read = ReadBitmap(dc, info.hbmColor, size.cx, size.cy, colors) &&
                      ReadBitmap(dc, info.hbmMask, size.cx, size.cy, mask);
    DeleteDC(dc);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    if (!read)
        return false;
    pixels.width = size.cx;
    pixels.height = size.cy;
    pixels.rgba.resize(colors.size());
    for (std::size_t i = 0; i < colors.size(); i += 4) {
        pixels.rgba[i] = colors[i + 2];
        pixels.rgba[i + 1] = colors[i + 1];
        pixels.rgba[i + 2] = colors[i];
        pixels.rgba[i + 3] = mask[i] != 0 ? 0 : 255; // a set mask bit lets the screen show through
    }
    return true;
}

} // namespace host
