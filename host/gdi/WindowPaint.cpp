// Window DCs, BeginPaint and EndPaint, invalidation and snapshots of the windows' kept pixels.
#include "host/gdi/WindowPaint.h"

#include "host/base/LastError.h"
#include "host/gdi/DeviceContext.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/FramePainter.h"
#include "host/gdi/Gdi.h"
#include "host/gdi/InvalidAreas.h"
#include "host/gdi/ObjectTable.h"
#include "host/gdi/Rects.h"
#include "host/gdi/WindowSurfaces.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/Presenter.h"
#include "host/window/WindowApi.h"
#include "host/window/WindowHooks.h"
#include "host/window/WindowTable.h"

#include <vector>

namespace host {
namespace {

// Where a window's client area (or, for the whole window, its corner) lies in its top-level window's
// pixels.
POINT DeviceOrigin(HWND hwnd, HWND top, bool whole) {
    // Offsets are measured from the outer corner of the top-level window, frame included. With
    // that window at (100, 80) and a client area starting at (104, 103) on screen, the client
    // origin is (4, 23).
    RECT topRect{};
    GetWindowRect(top, &topRect);
    POINT p{0, 0};
    if (whole) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        p = POINT{r.left, r.top};
    } else {
        ClientToScreen(hwnd, &p);
    }
    return POINT{p.x - topRect.left, p.y - topRect.top};
}

// The device rectangle a window may draw in: its own area within every ancestor's client area.
RECT DeviceClip(HWND hwnd, HWND top, bool whole) {
    RECT clip{};
    RECT r{};
    // The whole window includes its frame, so its size comes from the window rectangle; otherwise
    // the client size is used.
    if (whole) {
        GetWindowRect(hwnd, &r);
        POINT o = DeviceOrigin(hwnd, top, true);
        clip = RECT{o.x, o.y, o.x + r.right - r.left, o.y + r.bottom - r.top};
    } else {
        GetClientRect(hwnd, &r);
        POINT o = DeviceOrigin(hwnd, top, false);
        clip = RECT{o.x, o.y, o.x + r.right, o.y + r.bottom};
    }
    // The walk ends once the top-level window's client area has been applied. For the top-level
    // window itself it doesn't run, which leaves its frame open to drawing. A child from 50 to 150
    // in a parent 120 wide is cut to 50 to 120.
    for (HWND p = hwnd; p != top && p != nullptr;) {
        p = GetParent(p);
        if (p == nullptr)
            break;
        RECT pr{};
        GetClientRect(p, &pr);
        POINT o = DeviceOrigin(p, top, false);
        RECT pc{o.x, o.y, o.x + pr.right, o.y + pr.bottom};
        clip = Intersect(clip, pc);
    }
    return clip;
}

// clientClip is in client coordinates and may be null for no further limit. The DC draws into the
// top-level window's surface, shifted by its origin and held to the clip.
HDC MakeWindowDC(HWND hwnd, bool whole, const RECT* clientClip) {
    HWND top = WindowSurfaces::TopLevelOf(hwnd);
    if (top == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto surface = WindowSurfaces::Instance().SurfaceOf(top);
    if (!surface)
        return nullptr;
    auto dc = MakeDeviceContext(DeviceContext::Kind::Window);
    dc->window = hwnd;
    dc->origin = DeviceOrigin(hwnd, top, whole);
    dc->windowOrigin = dc->origin;
    RECT clip = DeviceClip(hwnd, top, whole);
    // The clip is kept in the surface's pixels, so the rectangle is moved by the origin first.
    if (clientClip)
        clip = Intersect(clip, RECT{clientClip->left + dc->origin.x, clientClip->top + dc->origin.y,
                                    clientClip->right + dc->origin.x, clientClip->bottom + dc->origin.y});
    // The surface and then the DC are handed over here; neither local may be used afterwards.
    dc->Retarget(std::move(surface), clip);
    return ObjectTable::Instance().AddDC(std::move(dc));
}

RECT ClientArea(HWND hwnd) {
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

// The handles are gathered before they are used, so a message handler that changes the Z order or
// destroys a window while painting doesn't upset the walk. The topmost child comes first.
std::vector<HWND> ChildrenOf(HWND hwnd) {
    std::vector<HWND> children;
    for (HWND c = GetWindow(hwnd, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
        children.push_back(c);
    return children;
}

// Children lie over their parent: what invalidates the parent's pixels under them invalidates them.
void InvalidateTree(HWND hwnd, const RECT& rect, bool erase, bool frame) {
    InvalidAreas::Instance().Add(hwnd, rect, erase, frame);
    for (HWND child : ChildrenOf(hwnd)) {
        if (!IsWindowVisible(child))
            continue;
        RECT r{};
        GetWindowRect(child, &r);
        // The child's outer rectangle is brought into the parent's client coordinates, where rect
        // is given.
        POINT origin{r.left, r.top};
        ScreenToClient(hwnd, &origin);
        RECT inParent{origin.x, origin.y, origin.x + r.right - r.left, origin.y + r.bottom - r.top};
        RECT overlap{};
        if (!IntersectRect(&overlap, &inParent, &rect))
            continue;
        // The overlap moves from the parent's client coordinates to the child's by way of the
        // screen. With client areas at (100, 100) and (130, 120), a left upper corner of (40, 30)
        // becomes (10, 10).
        RECT childClient = ClientArea(child);
        POINT childOrigin{0, 0};
        ClientToScreen(child, &childOrigin);
        POINT parentOrigin{0, 0};
        ClientToScreen(hwnd, &parentOrigin);
        OffsetRect(&overlap, parentOrigin.x - childOrigin.x, parentOrigin.y - childOrigin.y);
        RECT inChild{};
        IntersectRect(&inChild, &overlap, &childClient);
        // An empty inChild is passed on as well: if only the child's frame was hit, the frame
        // still has to be drawn again.
        InvalidateTree(child, inChild, erase, true);
    }
    // Woken after the area is recorded, so that the thread finds it. The recursion does the same
    // for children, which may belong to other threads.
    WakeWindowThread(hwnd);
}

void PaintTreeNow(HWND hwnd) {
    // A hidden window ends the walk for all its descendants too.
    if (!IsWindowVisible(hwnd))
        return;
    // Peek leaves the area in place; it is taken by BeginPaint in the handler of the message.
    if (InvalidAreas::Instance().Peek(hwnd))
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    // Bottom of the Z order first, so that the top child ends up on top.
    auto children = ChildrenOf(hwnd);
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        PaintTreeNow(*it);
}

// Null when the window is gone, has no class or its class has no brush; WM_ERASEBKGND then answers
// 0, which BeginPaint reports as fErase.
HBRUSH ClassBackground(HWND hwnd) {
    auto window = WindowTable::Instance().Find(hwnd);
    if (!window || !window->windowClass)
        return nullptr;
    return window->windowClass->background;
}

// DefWindowProcA's painting: frames, background, validation, colours.
bool PaintDefaults(HWND hwnd, UINT msg, WPARAM wParam, LPARAM, LRESULT* result) {
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Nothing is drawn here, but BeginPaint takes the invalid area and sends the frame and
        // background messages. Without it the window would stay invalid and WM_PAINT would keep
        // coming.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        *result = 0;
        return true;
    }
    case WM_NCPAINT:
        PaintFrame(hwnd);
        *result = 0;
        return true;
    case WM_ERASEBKGND: {
        HBRUSH brush = ClassBackground(hwnd);
        if (brush == nullptr) {
            *result = 0;
            return true;
        }
        RECT r = ClientArea(hwnd);
        FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
        *result = 1;
        return true;
    }
    case WM_NCACTIVATE:
        // The caption changes colour.
        InvalidAreas::Instance().Add(hwnd, RECT{0, 0, 0, 0}, false, true);
        WakeWindowThread(hwnd);
        *result = TRUE;
        return true;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // Edit and list boxes get the window colour, the rest the face colour. The text background
        // and the brush use the same colour, so text doesn't stand out as a box on the control.
        bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_3DFACE));
        *result = reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_3DFACE));
        return true;
    }
    default:
        return false;
    }
}

HWND NextPaint(DWORD threadId, const MessageFilter& filter) {
    return InvalidAreas::Instance().Next(threadId, filter);
}

void WindowChanged(HWND hwnd, unsigned changes) {
    // Handled first and alone: the other branches query the window, which is going away. Its area
    // and its surface must not remain under a dead handle.
    if (changes & Presenter::Destroyed) {
        InvalidAreas::Instance().Forget(hwnd);
        WindowSurfaces::Instance().Drop(hwnd);
        return;
    }
    // A window that was hidden isn't invalidated itself, but its parent is. WS_CHILD is checked
    // because GetParent also answers the owner of a popup, which has nothing to redraw for it.
    if (changes & (Presenter::Shown | Presenter::Moved | Presenter::Created)) {
        if (IsWindowVisible(hwnd))
            InvalidateTree(hwnd, ClientArea(hwnd), true, true);
        // What lay under a child that moved or hid is the parent's to draw again.
        if ((GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) && GetParent(hwnd))
            InvalidateTree(GetParent(hwnd), ClientArea(GetParent(hwnd)), true, false);
    }
    if (changes & (Presenter::Retitled | Presenter::Activated))
        if (IsWindowVisible(hwnd)) {
            // The empty rectangle with the frame flag asks for the frame alone: BeginPaint sends
            // WM_NCPAINT, and the empty paint rectangle keeps WM_ERASEBKGND from being sent.
            InvalidAreas::Instance().Add(hwnd, RECT{0, 0, 0, 0}, false, true);
            WakeWindowThread(hwnd);
        }
}

// Installed with the first use of anything here (see EnsurePaintHooks).
struct PaintHooks {
    // Registers the painting with the window code, which reaches it through these three functions.
    PaintHooks() {
        AddDefaultHandler(&PaintDefaults);
        SetPaintSource(&NextPaint);
        AddChangeListener(&WindowChanged);
    }
};
const PaintHooks installed;

} // namespace

HDC GetDC(HWND hwnd) {
    if (hwnd == nullptr) {
        // The screen: a DC over a memory surface of the screen's size.
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP screen =
            CreateBitmap(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), 1, 32, nullptr);
        // The bitmap's handle is given up right after it is selected, so it is the DC that has to
        // keep the bitmap until ReleaseDC deletes the DC.
        SelectObject(dc, screen);
        DeleteObject(screen);
        return dc;
    }
    return MakeWindowDC(hwnd, false, nullptr);
}

HDC GetWindowDC(HWND hwnd) {
    if (hwnd == nullptr)
        return GetDC(nullptr);
    return MakeWindowDC(hwnd, true, nullptr);
}

int ReleaseDC(HWND hwnd, HDC hdc) {
    auto dc = ObjectTable::Instance().FindDC(hdc);
    if (!dc)
        return 0;
    // The screen DC from GetDC is a memory DC and has no window to report to.
    if (dc->kind == DeviceContext::Kind::Memory)
        return DeleteDC(hdc);
    ObjectTable::Instance().RemoveDC(hdc);
    // The DC's own window stands in when hwnd is null. Drawn is told about the top-level window,
    // as that is the one with the surface.
    if (HWND top = WindowSurfaces::TopLevelOf(hwnd ? hwnd : dc->window))
        WindowSurfaces::Instance().Drawn(top);
    return 1;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint) {
    if (paint == nullptr || !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // The area is taken before any message is sent, so what a handler invalidates meanwhile is
    // kept for a later WM_PAINT instead of being lost.
    auto area = InvalidAreas::Instance().Take(hwnd);
    InvalidArea invalid = area.value_or(InvalidArea{});
    // The value 1 stands for the whole frame. The frame lies outside the client area, so it can't
    // be drawn through the DC made below.
    if (invalid.frame)
        SendMessageA(hwnd, WM_NCPAINT, 1, 0);
    RECT client = ClientArea(hwnd);
    RECT paintRect{};
    // A caller's rectangle may reach beyond the window, so it is cut to the client area: (-10,
    // -10, 50, 50) in a client of 40 x 30 gives (0, 0, 40, 30). The result is both rcPaint and the
    // DC's clip.
    IntersectRect(&paintRect, &invalid.rect, &client);
    *paint = PAINTSTRUCT{};
    paint->rcPaint = paintRect;
    paint->hdc = MakeWindowDC(hwnd, false, &paintRect);
    // A handler answering 0 hasn't erased, and fErase tells the caller to do it.
    if (paint->hdc != nullptr && invalid.erase && !IsRectEmpty(&paintRect))
        paint->fErase =
            SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) ? FALSE : TRUE;
    return paint->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint) {
    if (paint == nullptr)
        return FALSE;
    // Releasing the DC also reports the drawing to the surfaces. A null handle is ignored and the
    // answer is still TRUE.
    ReleaseDC(hwnd, paint->hdc);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, LPCRECT rect, BOOL erase) {
    if (hwnd == nullptr || !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A null rectangle stands for the whole client area. The frame isn't included, but children
    // under the rectangle are.
    RECT r = rect ? *rect : ClientArea(hwnd);
    InvalidateTree(hwnd, r, erase != FALSE, false);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, LPCRECT rect) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Only this window's area is changed; children that were invalidated with it stay invalid.
    InvalidAreas::Instance().Validate(hwnd, rect);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL) {
    // The area is only looked at, so the WM_PAINT still comes. Without one the rectangle is set to
    // empty and the answer is FALSE.
    auto area = InvalidAreas::Instance().Peek(hwnd);
    RECT r{};
    if (area) {
        RECT client = ClientArea(hwnd);
        IntersectRect(&r, &area->rect, &client);
    }
    if (rect)
        *rect = r;
    return IsRectEmpty(&r) ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
    if (!IsWindow(hwnd))
        return FALSE;
    // The message is sent directly and handled before this returns. Children are not painted;
    // PaintTreeNow does that.
    if (InvalidAreas::Instance().Peek(hwnd) && IsWindowVisible(hwnd))
        SendMessageA(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, LPCRECT rect, HRGN region, UINT flags) {
    // Only rectangles are supported, so a region is refused as a bad parameter.
    if (region != nullptr || !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT r = rect ? *rect : ClientArea(hwnd);
    // Invalidation comes before RDW_UPDATENOW so that a single call with both flags paints the new
    // area at once.
    if (flags & RDW_INVALIDATE)
        InvalidateTree(hwnd, r, (flags & RDW_ERASE) != 0, (flags & RDW_FRAME) != 0);
    if (flags & RDW_VALIDATE)
        InvalidAreas::Instance().Validate(hwnd, rect);
    if (flags & RDW_UPDATENOW) {
        if (flags & RDW_ALLCHILDREN)
            PaintTreeNow(hwnd);
        else
            UpdateWindow(hwnd);
    }
    return TRUE;
}

BOOL SnapshotWindowToPng(HWND hwnd, const std::string& path) {
    HWND top = WindowSurfaces::TopLevelOf(hwnd);
    if (top == nullptr || !IsWindow(top)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RECT whole{};
    GetWindowRect(top, &whole);
    // Called so that there is a surface before the painting starts; its answer isn't needed.
    WindowSurfaces::Instance().SurfaceOf(top);
    InvalidateTree(top, ClientArea(top), true, true);
    PaintTreeNow(top);
    // Asked for again after painting, whose handlers may have resized or destroyed the window.
    auto surface = WindowSurfaces::Instance().Existing(top);
    if (!surface)
        return FALSE;
    // Cairo must finish pending drawing before the pixels are read.
    cairo_surface_flush(surface.get());
    SurfacePtr part;
    if (hwnd != top) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        part.reset(cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.right - r.left, r.bottom - r.top));
        CairoPtr cr(cairo_create(part.get()));
        // The surface is shifted so that the child's corner lands on (0, 0): with the top-level
        // window at (100, 80) and the child at (150, 120) the offset is (-50, -40).
        cairo_set_source_surface(cr.get(), surface.get(), whole.left - r.left, whole.top - r.top);
        cairo_paint(cr.get());
        surface = std::move(part);
    }
    if (cairo_surface_write_to_png(surface.get(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
        SetLastError(ERROR_CANTWRITE);
        return FALSE;
    }
    return TRUE;
}

} // namespace host
