// The double-byte dialog font rule, and handing a font to every control of a dialog.
#include "monitor/toolkit/DialogFont.h"

#include "host/base/SystemInfo.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"

#include <cstring>

namespace {

bool IsReplacedFace(const char* face) {
    return std::strcmp(face, "MS Sans Serif") == 0 || std::strcmp(face, "Helv") == 0;
}

int ScreenPixelsPerInchY() {
    host::HDC screen = host::GetDC(nullptr);
    int pixels = host::GetDeviceCaps(screen, host::LOGPIXELSY);
    host::ReleaseDC(nullptr, screen);
    return pixels;
}

// The template font's size in points. Templates give character heights (negative); a positive height
// is a cell height in pixels, taken here the same way, so that such a font keeps roughly its size.
int PointSize(int height, int pixelsPerInch) {
    // MulDiv rounds to the nearest: at 96 pixels per inch a height of -11 is 8.25, so 8 points,
    // and -13 is 9.75, so 10.
    if (height < 0)
        return -host::MulDiv(height, 72, pixelsPerInch);
    return host::MulDiv(height, 72, pixelsPerInch);
}

} // namespace

host::HFONT CreateDialogFont(host::HWND dialog) {
    // The double-byte support is what SM_DBCSENABLED reports.
    if (!host::IsDbcsEnabled())
        return nullptr;
    auto current = reinterpret_cast<host::HFONT>(host::SendMessageA(dialog, host::WM_GETFONT, 0, 0));
    if (current == nullptr)
        return nullptr;
    host::LOGFONTA templateFont{};
    if (host::GetObjectA(current, sizeof templateFont, &templateFont) == 0)
        return nullptr;
    templateFont.lfFaceName[host::LF_FACESIZE - 1] = '\0';
    if (!IsReplacedFace(templateFont.lfFaceName))
        return nullptr;

    int pixelsPerInch = ScreenPixelsPerInchY();
    int points = PointSize(templateFont.lfHeight, pixelsPerInch);
    host::HGDIOBJ stock = host::GetStockObject(host::DEFAULT_GUI_FONT);
    if (stock == nullptr)
        stock = host::GetStockObject(host::SYSTEM_FONT);
    if (stock == nullptr)
        return nullptr;
    host::LOGFONTA font{};
    if (host::GetObjectA(stock, sizeof font, &font) == 0)
        return nullptr;
    // 10 points at 96 pixels per inch become a height of -13, negative for character height. 0
    // stays 0, which leaves the height to GDI's default.
    if (points != 8)
        font.lfHeight = points > 0 ? -host::MulDiv(points, pixelsPerInch, 72) : points;

    host::HFONT made = host::CreateFontIndirectA(&font);
    if (made != nullptr)
        host::SendMessageA(dialog, host::WM_SETFONT, reinterpret_cast<host::WPARAM>(made), host::TRUE);
    return made;
}

// WM_SETFONT to a dialog does not reach its controls, so they are sent the font one by one.
host::BOOL SetChildFont(host::HWND child, host::LPARAM font) {
    host::SendMessageA(child, host::WM_SETFONT, static_cast<host::WPARAM>(font), host::TRUE);
    return host::TRUE;
}
