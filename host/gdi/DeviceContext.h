// One device context as host keeps it: its target pixels, selected objects and drawing state
// (private to host/gdi).
#pragma once

#include "host/gdi/CairoHandle.h"
#include "host/gdi/GdiObject.h"

#include <cstdint>
#include <memory>

namespace host {

struct PrinterDevice;
struct DisplayListRecorder;

struct DeviceContext {
    enum class Kind { Window, Memory, Printer };

    Kind kind = Kind::Memory;
    HWND window = nullptr; // window DCs: the window drawn into
    // Printer DCs: the printer and its document. Declared before the surface, so that a PDF surface
    // still writing into the document's bytes goes first.
    std::shared_ptr<PrinterDevice> printer;
    SurfacePtr surface;  // the pixels drawn into (RGB24), or a printer's PDF page
    double scaleX = 1.0; // device units of the surface per device pixel (PDF points for printers)
    double scaleY = 1.0;
    CairoPtr cairo;       // over surface, clipped to clip, translated to origin
    POINT origin{};       // device position of logical (0, 0)
    POINT windowOrigin{}; // window DCs: device position of the window's own (0, 0)
    RECT clip{};          // device coordinates; nothing is drawn outside
    RECT baseClip{};      // the clip the target was given (SelectClipRgn(NULL) goes back to it)
    std::shared_ptr<GdiObject> pen, brush, font, bitmap, palette;
    COLORREF textColor = 0x000000;
    COLORREF bkColor = 0xFFFFFF;
    COLORREF dcBrushColor = 0xFFFFFF;
    COLORREF dcPenColor = 0x000000;
    int bkMode = OPAQUE;
    int polyFillMode = ALTERNATE;
    int rop2 = R2_COPYPEN; // how pens and shape fills mix with the page
    int stretchMode = BLACKONWHITE;
    UINT textAlign = TA_LEFT | TA_TOP;
    POINT current{};
    // Memory and recording DCs: dots per inch (those of the DC they were made compatible with).
    int logPixelsX = 96, logPixelsY = 96;
    std::int64_t dashPhase = 0; // pixels of a styled pen's dashes drawn since MoveToEx: LineTo goes on
    // Recording DCs (DisplayListDC.h): the drawing calls go to the display list instead.
    std::shared_ptr<DisplayListRecorder> recorder;

    // Points drawing at a new surface (the window's or a bitmap's) with a device clip rectangle.
    void Retarget(SurfacePtr target, const RECT& deviceClip);
    // Applies clip and origin to the cairo context again after either changed.
    void ResetCairo();
    // A COLORREF as 0x00RRGGBB, palette indexes looked up in the selected palette.
    std::uint32_t Pixel(COLORREF color) const;
    // The clip rectangle in device coordinates intersected with a logical rectangle.
    RECT DeviceRect(const RECT& logical) const;
    int SurfaceWidth() const;
    int SurfaceHeight() const;
    // Whether the surface holds pixels that can be read back (not a printer's PDF page).
    bool HasPixels() const;
};

// The device context behind a handle, or null (with ERROR_INVALID_HANDLE).
std::shared_ptr<DeviceContext> DCOf(HDC hdc);
// Sets a cairo source colour from a COLORREF of a DC.
void SetSourceColor(DeviceContext& dc, COLORREF color);
// Intersection of two rectangles; empty when they do not meet.
RECT Intersect(const RECT& a, const RECT& b);
inline bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

} // namespace host

namespace host {

// A new DC with the default objects selected (black pen, white brush, system font, default palette).
std::shared_ptr<DeviceContext> MakeDeviceContext(DeviceContext::Kind kind);

} // namespace host
