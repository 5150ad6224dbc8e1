// The printer picture control: bitmap resources painted, cycled, and overlay icons blinking on them.
#include "monitor/toolkit/CPictureControl.h"

#include "monitor/toolkit/ControlSubclass.h"
#include "monitor/toolkit/ResourceModule.h"

#include "host/base/module/Resource.h"
#include "host/dialog/Controls.h"
#include "host/gdi/Bitmaps.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/Icons.h"
#include "host/gdi/ResourceImages.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

constexpr host::DWORD kCoreHeaderSize = sizeof(host::BITMAPCOREHEADER);
constexpr host::DWORD kInfoHeaderSize = sizeof(host::BITMAPINFOHEADER);

// Byte offsets and sizes of one packed DIB, filled by MeasurePicture and meaningful only when that
// returns true. Colours and table entries can differ: a 16-bit bit-field picture with no used
// count has 3 table entries (its masks) but 0 colours.
struct PictureLayout {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    host::DWORD colours = 0;      // colours the picture uses
    host::DWORD tableEntries = 0; // entries of its colour table
    host::DWORD bitsOffset = 0;   // from the header to the first row
    host::DWORD bitsSize = 0;
};

// Both header kinds begin with their own size, so biSize can be read before the kind is known.
bool IsCoreHeader(const host::BITMAPINFOHEADER* header) {
    return header->biSize == kCoreHeaderSize;
}

// Pictures of more than 8 bits per pixel have no colour table (a table of 1 << bitCount entries
// would lie far past the resource); bit-field pictures carry their three masks instead.
host::DWORD DefaultTableEntries(int bitCount) {
    return bitCount <= 8 ? (1u << bitCount) : 0;
}

// Where the parts of a packed DIB resource lie; false when it is not one or is cut short.
bool MeasurePicture(const host::BITMAPINFOHEADER* header, host::DWORD size, PictureLayout& layout) {
    // The smaller header must fit before biSize is read; the info branch then checks its own
    // larger header before touching further fields.
    if (size < kCoreHeaderSize)
        return false;
    host::DWORD entrySize = 4;
    if (IsCoreHeader(header)) {
        const auto* core = reinterpret_cast<const host::BITMAPCOREHEADER*>(header);
        layout.width = core->bcWidth;
        layout.height = core->bcHeight;
        layout.bitCount = core->bcBitCount;
        layout.tableEntries = DefaultTableEntries(layout.bitCount);
        layout.colours = layout.tableEntries;
        entrySize = 3;
    } else {
        if (header->biSize < kInfoHeaderSize || size < header->biSize)
            return false;
        // The control's size takes the low 16 bits; a top-down picture counts by its row count.
        layout.width = static_cast<host::WORD>(std::abs(header->biWidth));
        layout.height = static_cast<host::WORD>(std::abs(header->biHeight));
        layout.bitCount = header->biBitCount;
        bool usedCount = header->biSize >= 36 && header->biClrUsed != 0;
        layout.tableEntries = usedCount ? header->biClrUsed : DefaultTableEntries(layout.bitCount);
        if (!usedCount && header->biCompression == host::BI_BITFIELDS)
            layout.tableEntries = 3;
        layout.colours = header->biClrUsed != 0 ? header->biClrUsed : DefaultTableEntries(layout.bitCount);
    }
    // The limit of 256 entries also keeps the offset computed next small, whatever count the
    // header claims.
    if (layout.bitCount == 0 || layout.bitCount > 32 || layout.tableEntries > 256)
        return false;
    layout.bitsOffset = header->biSize + layout.tableEntries * entrySize;
    // Rows are padded to 4 bytes. A picture 75 wide at 8 bits gives (600 + 31) / 32 = 19 words, so
    // 76 bytes a row and 4560 for 60 rows; with a 40-byte header and 256 entries of 4 bytes the
    // rows start at 1064.
    auto stride = static_cast<host::DWORD>(((layout.width * layout.bitCount + 31) / 32) * 4);
    layout.bitsSize = stride * static_cast<host::DWORD>(layout.height);
    // The offset is tested first, so the unsigned subtraction cannot wrap around.
    return layout.bitsOffset <= size && layout.bitsSize <= size - layout.bitsOffset;
}

// A palette display of 5 to 8 bits per pixel needs the picture's own 256 colours realised.
bool NeedsPalette(host::HWND window, const PictureLayout& layout) {
    if (layout.colours != 256)
        return false;
    host::HDC dc = host::GetDC(window);
    int bits = host::GetDeviceCaps(dc, host::BITSPIXEL);
    bool palette = (host::GetDeviceCaps(dc, host::RASTERCAPS) & host::RC_PALETTE) != 0;
    host::ReleaseDC(window, dc);
    return palette && bits >= 5 && bits <= 8;
}

} // namespace

// The timer is stopped while the handle is still at hand, then the window gets its former
// procedure back, so no message reaches a destroyed object.
CPictureControl::~CPictureControl() {
    KillOwnTimer();
    UnsubclassControl(m_hWnd, WindowProc, m_pfnPrevProc);
}

void CPictureControl::Attach(host::HWND window) {
    if (window != nullptr)
        m_hWnd = window;
    m_pfnPrevProc = SubclassControl(m_hWnd, this, WindowProc, m_pfnPrevProc);
}

void CPictureControl::SetModule(host::HMODULE module) {
    m_hModule = module;
}

void CPictureControl::SetDrawSize(int width, int height) {
    m_nDrawWidth = width;
    m_nDrawHeight = height;
}

// Setting the current id again does nothing, so repeated updates cause no reload and no flicker.
void CPictureControl::SetPicture(int pictureId) {
    if (pictureId == m_nPictureId)
        return;
    m_nPictureId = pictureId;
    // The control takes the picture's size now, before it paints: a child resized inside its own paint
    // cycle has the dialog's repaint of the uncovered area drawn over it afterwards.
    if (LoadPicture())
        FitToPicture();
    // A palette that LoadPicture may just have built is not needed here: Paint loads the picture
    // again and builds its own.
    m_pPalette.reset();
    host::InvalidateRect(m_hWnd, nullptr, host::TRUE);
}

// Bad arguments are refused before anything is touched, so a running animation goes on. Otherwise
// the old timer and list go first, and a single picture needs neither.
int CPictureControl::SetFrames(int count, const int* pictureIds) {
    if (count <= 0 || pictureIds == nullptr)
        return 0;
    KillOwnTimer();
    m_pFrames.reset();
    m_nFrameCount = 0;
    m_nFrameIndex = 0;
    if (count == 1) {
        SetPicture(pictureIds[0]);
        return 1;
    }
    std::unique_ptr<int[]> frames(new (std::nothrow) int[static_cast<std::size_t>(count)]);
    if (!frames) {
        SetPicture(pictureIds[count - 1]);
        return 0;
    }
    std::copy(pictureIds, pictureIds + count, frames.get());
    // The first picture shows at once and the timer brings the rest: with three frames, index 1
    // follows after 500 ms, 2 after 1000 ms and 0 again after 1500 ms.
    m_pFrames = std::move(frames);
    m_nFrameCount = count;
    SetPicture(m_pFrames[0]);
    StartTimer();
    return 1;
}

// The icons are loaded here once, from the module and in the draw size set at this moment, so
// SetModule and SetDrawSize belong before this call. A count of 40 is cut to 32, a negative one
// becomes 0.
int CPictureControl::SetOverlays(const host::UINT* overlayIds, int count) {
    count = std::clamp(count, 0, kMaxOverlays);
    if (overlayIds == nullptr)
        count = 0;
    // New overlays start in the visible phase, so they appear with the next paint and not only
    // after a tick.
    m_bOverlaysVisible = 1;
    // Clearing all slots first keeps ids of a longer earlier list from surviving behind a shorter
    // new one.
    m_OverlayIds.fill(0);
    std::copy(overlayIds, overlayIds + count, m_OverlayIds.begin());
    m_nOverlayCount = count;
    KillOwnTimer();
    if (m_OverlayIds[0] != 0)
        StartTimer();
    for (auto& icon : m_hOverlayIcons)
        icon.reset();
    for (int i = 0; i < kMaxOverlays; ++i) {
        if (m_OverlayIds[i] == 0)
            continue;
        // Loaded without the shared flag, each icon belongs to this object and is freed by its
        // handle wrapper.
        m_hOverlayIcons[i].reset(static_cast<host::HICON>(
            host::LoadImageA(m_hModule, host::MAKEINTRESOURCEA(static_cast<host::WORD>(m_OverlayIds[i])),
                             host::IMAGE_ICON_TYPE, m_nDrawWidth, m_nDrawHeight, host::LR_DEFAULTCOLOR)));
    }
    host::InvalidateRect(m_hWnd, nullptr, host::TRUE);
    return 1;
}

void CPictureControl::StopFrames() {
    KillOwnTimer();
    m_pFrames.reset();
    m_nFrameCount = 0;
    m_nFrameIndex = 0;
}

// When no timer can be had the id stays 0, and WindowProc then takes no WM_TIMER as its own.
void CPictureControl::StartTimer() {
    if (host::SetTimer(m_hWnd, kTimerId, kTimerPeriod, nullptr) != 0)
        m_nTimerId = kTimerId;
}

// The window may already be gone, and its timers with it; the id is cleared in either case.
void CPictureControl::KillOwnTimer() {
    if (m_nTimerId != 0 && host::IsWindow(m_hWnd))
        host::KillTimer(m_hWnd, m_nTimerId);
    m_nTimerId = 0;
}

// The header pointer is cleared first, so after a failure no earlier picture is left in it. It
// points into the module's resource memory, so it is not freed here and is valid only while the
// module stays loaded.
bool CPictureControl::LoadPicture() {
    m_pBitmapHeader = nullptr;
    if (m_nPictureId == 0)
        return false;
    host::HMODULE module = m_hModule != nullptr ? m_hModule : GetResourceModule();
    auto name = host::MAKEINTRESOURCEA(static_cast<host::WORD>(m_nPictureId));
    host::HRSRC resource = host::FindResourceA(module, name, host::RT_BITMAP);
    if (resource == nullptr)
        return false;
    const auto* header =
        static_cast<const host::BITMAPINFOHEADER*>(host::LockResource(host::LoadResource(module, resource)));
    PictureLayout layout;
    if (header == nullptr || !MeasurePicture(header, host::SizeofResource(module, resource), layout))
        return false;
    m_pBitmapHeader = header;
    if (NeedsPalette(m_hWnd, layout))
        BuildPalette();
    return true;
}

void CPictureControl::BuildPalette() {
    constexpr int kEntries = 256;
    // LOGPALETTE already contains one entry, hence 255 more. If the allocation fails, Paint goes
    // on without a palette.
    std::size_t size = sizeof(host::LOGPALETTE) + (kEntries - 1) * sizeof(host::PALETTEENTRY);
    m_pPalette.reset(new (std::nothrow) host::BYTE[size]());
    if (!m_pPalette)
        return;
    auto* palette = reinterpret_cast<host::LOGPALETTE*>(m_pPalette.get());
    palette->palVersion = 0x300;
    palette->palNumEntries = kEntries;
    auto* entries =
        reinterpret_cast<host::PALETTEENTRY*>(m_pPalette.get() + offsetof(host::LOGPALETTE, palPalEntry));
    const auto* table = reinterpret_cast<const host::RGBQUAD*>(
        reinterpret_cast<const host::BYTE*>(m_pBitmapHeader) + m_pBitmapHeader->biSize);
    // Copied field by field because the two structures store red, green and blue in different
    // orders.
    for (int i = 0; i < kEntries; ++i)
        entries[i] = host::PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
}

// Needs a header that LoadPicture has accepted. The size passed to MeasurePicture is the largest
// possible because the real one was checked there; only the layout is wanted.
void CPictureControl::FitToPicture() {
    PictureLayout layout;
    MeasurePicture(m_pBitmapHeader, ~host::DWORD{0}, layout);
    host::RECT window{};
    host::RECT client{};
    host::GetWindowRect(m_hWnd, &window);
    host::GetClientRect(m_hWnd, &client);
    if (client.right == layout.width && client.bottom == layout.height)
        return;
    // The border is kept: a window 79 wide with a client area of 75 has 4 for its frame, so a
    // picture 100 wide makes it 104.
    int frameWidth = (window.right - window.left) - client.right;
    int frameHeight = (window.bottom - window.top) - client.bottom;
    host::SetWindowPos(m_hWnd, nullptr, 0, 0, layout.width + frameWidth, layout.height + frameHeight,
                       host::SWP_NOMOVE | host::SWP_NOZORDER | host::SWP_NOACTIVATE);
}

void CPictureControl::Paint() {
    if (!LoadPicture()) {
        // Nothing to show: the control keeps what it showed.
        host::ValidateRect(m_hWnd, nullptr);
        return;
    }
    // Usually changes nothing, since SetPicture has already fitted the control.
    FitToPicture();
    host::PAINTSTRUCT paint{};
    host::HDC dc = host::BeginPaint(m_hWnd, &paint);
    UniquePalette palette;
    host::HPALETTE previousPalette = nullptr;
    // The palette must be selected and realised before CreateDIBitmap, which converts the colours
    // for this device context.
    if (m_pPalette) {
        palette.reset(host::CreatePalette(reinterpret_cast<const host::LOGPALETTE*>(m_pPalette.get())));
        if (palette) {
            previousPalette = host::SelectPalette(dc, palette.get(), host::FALSE);
            host::RealizePalette(dc);
        }
    }

    PictureLayout layout;
    MeasurePicture(m_pBitmapHeader, ~host::DWORD{0}, layout);
    const auto* bits = reinterpret_cast<const host::BYTE*>(m_pBitmapHeader) + layout.bitsOffset;
    UniqueBitmap bitmap(host::CreateDIBitmap(dc, m_pBitmapHeader, host::CBM_INIT, bits,
                                             reinterpret_cast<const host::BITMAPINFO*>(m_pBitmapHeader),
                                             host::DIB_RGB_COLORS));
    if (bitmap) {
        host::HDC memory = host::CreateCompatibleDC(dc);
        host::HGDIOBJ previous = host::SelectObject(memory, bitmap.get());
        // Copies without scaling: whatever lies beyond the draw size is cut off.
        host::BitBlt(dc, 0, 0, m_nDrawWidth, m_nDrawHeight, memory, 0, 0, host::SRCCOPY);
        // A bitmap cannot be deleted while selected, so the old one goes back in before the
        // wrapper frees it. The palette below follows the same rule.
        host::SelectObject(memory, previous);
        host::DeleteDC(memory);
    }
    if (previousPalette != nullptr)
        host::SelectPalette(dc, previousPalette, host::FALSE);
    palette.reset();
    m_pPalette.reset();

    // The first slot decides for all: without its id or its icon none is drawn. In the hidden
    // phase the picture just painted has covered the icons.
    if (m_bOverlaysVisible != 0 && m_OverlayIds[0] != 0 && m_hOverlayIcons[0]) {
        for (const auto& icon : m_hOverlayIcons)
            if (icon)
                host::DrawIconEx(dc, 0, 0, icon.get(), 0, 0, 0, nullptr, host::DI_NORMAL);
    }
    host::EndPaint(m_hWnd, &paint);
}

// One tick advances both effects. Visibility flips every 500 ms, so a full blink lasts a second.
void CPictureControl::TimerStep() {
    bool changed = false;
    if (m_pFrames && m_nFrameCount > 0) {
        m_nFrameIndex = (m_nFrameIndex + 1) % m_nFrameCount;
        SetPicture(m_pFrames[m_nFrameIndex]);
        changed = true;
    }
    if (m_OverlayIds[0] != 0) {
        m_bOverlaysVisible = m_bOverlaysVisible != 0 ? 0 : 1;
        changed = true;
    }
    // Needed besides SetPicture, which does not repaint for an unchanged id and knows nothing of
    // the blink phase.
    if (changed)
        host::InvalidateRect(m_hWnd, nullptr, host::TRUE);
}

host::LRESULT CPictureControl::WindowProc(host::HWND window, host::UINT msg, host::WPARAM wParam,
                                          host::LPARAM lParam) {
    auto* self = SubclassObject<CPictureControl>(window);
    if (self == nullptr)
        return host::DefWindowProcA(window, msg, wParam, lParam);
    // A WM_TIMER already queued when the timer was killed still arrives; the id is 0 by then, so
    // it causes no step.
    if (msg == host::WM_PAINT)
        self->Paint();
    else if (msg == host::WM_TIMER && self->m_nTimerId != 0 && wParam == self->m_nTimerId)
        self->TimerStep();
    // The static control sees WM_PAINT too, but by then Paint has emptied the update region, so it
    // has nothing left to draw over the picture.
    return CallPrevious(self->m_pfnPrevProc, window, msg, wParam, lParam);
}
