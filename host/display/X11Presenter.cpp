// The presenter over an X server: X windows for top-level windows, their pixels, and input from X.
#include "host/display/X11Presenter.h"

#include "host/dialog/RemoteControl.h"
#include "host/display/X11Selection.h"
#include "host/gdi/FramePainter.h"
#include "host/gdi/Rects.h"
#include "host/gdi/WindowSurfaces.h"
#include "host/window/ClipboardWatch.h"
#include "host/window/KeyState.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "host/window/WindowTable.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cairo.h>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace host {
namespace {

bool IsLocalTopLevel(HWND hwnd) {
    auto window = WindowTable::Instance().Find(hwnd);
    return window && !window->isChild();
}

// The deepest visible child under a screen point that takes the mouse: statics and group boxes let it
// through to what lies under them, as their hit test answers HTTRANSPARENT on Windows.
HWND ChildAt(HWND parent, POINT screen) {
    for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r{};
        if (!IsWindowVisible(c) || !GetWindowRect(c, &r) || !PtInRect(&r, screen))
            continue;
        char className[32] = {};
        GetClassNameA(c, className, sizeof className);
        auto style = static_cast<DWORD>(GetWindowLongA(c, GWL_STYLE));
        std::string name = className;
        bool transparent = name == "Static" || (name == "Button" && (style & 0xF) == 0x7 /* BS_GROUPBOX */);
        if (transparent)
            continue;
        HWND deeper = ChildAt(c, screen);
        return deeper ? deeper : c;
    }
    return nullptr;
}

// X keysyms to Windows virtual keys, for the keys dialogs and controls use.
UINT VirtualKeyOf(unsigned long keysym) {
    switch (keysym) {
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return VK_TAB;
    case XK_Return:
    case XK_KP_Enter:
        return VK_RETURN;
    case XK_Escape:
        return VK_ESCAPE;
    case XK_space:
        return VK_SPACE;
    case XK_Left:
        return VK_LEFT;
    case XK_Right:
        return VK_RIGHT;
    case XK_Up:
        return VK_UP;
    case XK_Down:
        return VK_DOWN;
    case XK_BackSpace:
        return VK_BACK;
    case XK_Insert:
        return VK_INSERT;
    case XK_Delete:
        return VK_DELETE;
    case XK_Home:
        return VK_HOME;
    case XK_End:
        return VK_END;
    case XK_Prior:
        return VK_PRIOR;
    case XK_Next:
        return VK_NEXT;
    default:
        if (keysym >= XK_a && keysym <= XK_z)
            return static_cast<UINT>('A' + (keysym - XK_a));
        if (keysym >= XK_A && keysym <= XK_Z)
            return static_cast<UINT>('A' + (keysym - XK_A));
        if (keysym >= XK_0 && keysym <= XK_9)
            return static_cast<UINT>('0' + (keysym - XK_0));
        return 0;
    }
}

// The keys and buttons held, as mouse messages carry them.
WPARAM MouseKeys(unsigned state) {
    return ((state & Button1Mask) ? MK_LBUTTON : 0) | ((state & Button3Mask) ? MK_RBUTTON : 0) |
           ((state & ShiftMask) ? MK_SHIFT : 0) | ((state & ControlMask) ? MK_CONTROL : 0);
}

// A mouse message at a screen point, in the target's client coordinates.
void PostMouse(HWND target, UINT message, WPARAM keys, POINT screen) {
    POINT client = screen;
    ScreenToClient(target, &client);
    PostMessageA(target, message, keys, MAKELONG(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
}

} // namespace

std::shared_ptr<X11Presenter> X11Presenter::Open(const char* name) {
    XInitThreads();
    Display* display = XOpenDisplay(name);
    if (display == nullptr)
        return nullptr;
    return std::shared_ptr<X11Presenter>(new X11Presenter(display));
}

X11Presenter::X11Presenter(_XDisplay* display) : display_(display) {
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    wmState_ = XInternAtom(display_, "_NET_WM_STATE", False);
    wmStateAbove_ = XInternAtom(display_, "_NET_WM_STATE_ABOVE", False);
    root_ = DefaultRootWindow(display_);
    // Restacking by any client of the server (our other processes included) is heard here, so that
    // topmost windows can stay above what another client raised.
    XSelectInput(display_, root_, SubstructureNotifyMask);
    if (pipe2(wakeFds_, O_CLOEXEC) != 0)
        wakeFds_[0] = wakeFds_[1] = -1;
    selection_ = std::make_unique<X11Selection>(display_, mutex_);
    SetClipboardWatcher([this](bool holdsText) { selection_->ClipboardChanged(holdsText); });
    events_ = std::thread([this] { EventLoop(); });
}

X11Presenter::~X11Presenter() {
    SetClipboardWatcher(nullptr);
    stop_ = true;
    if (wakeFds_[1] >= 0) {
        char c = 0;
        (void)!write(wakeFds_[1], &c, 1);
    }
    if (events_.joinable())
        events_.join();
    selection_.reset();
    XCloseDisplay(display_);
    for (int fd : wakeFds_)
        if (fd >= 0)
            close(fd);
}

SIZE X11Presenter::ScreenSize() const {
    std::lock_guard guard(mutex_);
    int screen = DefaultScreen(display_);
    return SIZE{DisplayWidth(display_, screen), DisplayHeight(display_, screen)};
}

HWND X11Presenter::HwndOf(XWindow window) {
    std::lock_guard guard(mutex_);
    auto it = handles_.find(window);
    return it == handles_.end() ? nullptr : it->second;
}

void X11Presenter::Sync(HWND hwnd) {
    RECT r{};
    bool live = IsWindow(hwnd) && GetWindowRect(hwnd, &r);
    bool visible = live && IsWindowVisible(hwnd) && !IsIconic(hwnd);
    char title[256] = {};
    bool topmost = false;
    if (live) {
        GetWindowTextA(hwnd, title, sizeof title);
        topmost = (static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE)) & WS_EX_TOPMOST) != 0;
    }
    std::lock_guard guard(mutex_);
    auto it = windows_.find(hwnd);
    if (!live) {
        if (it != windows_.end()) {
            XDestroyWindow(display_, it->second);
            mapped_.erase(it->second);
            handles_.erase(it->second);
            windows_.erase(it);
            XFlush(display_);
        }
        return;
    }
    int width = std::max<LONG>(1, r.right - r.left), height = std::max<LONG>(1, r.bottom - r.top);
    if (it == windows_.end()) {
        if (!visible)
            return;
        int screen = DefaultScreen(display_);
        XSetWindowAttributes attributes{};
        // The window draws its own frame and caption: no decoration from a window manager.
        attributes.override_redirect = True;
        attributes.background_pixel = BlackPixel(display_, screen);
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                KeyPressMask | KeyReleaseMask | StructureNotifyMask;
        XWindow w =
            XCreateWindow(display_, RootWindow(display_, screen), r.left, r.top, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
        Atom protocols[] = {deleteWindow_};
        XSetWMProtocols(display_, w, protocols, 1);
        it = windows_.emplace(hwnd, w).first;
        handles_[w] = hwnd;
    }
    XWindow w = it->second;
    XStoreName(display_, w, title);
    if (topmost) {
        unsigned long above = wmStateAbove_;
        XChangeProperty(display_, w, wmState_, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&above), 1);
    } else {
        XDeleteProperty(display_, w, wmState_);
    }
    XMoveResizeWindow(display_, w, r.left, r.top, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
    // A window that appears comes up on top, as a shown window does on Windows; moving or resizing a
    // shown one leaves its place in the stacking order alone.
    if (visible && !mapped_.contains(w)) {
        XMapRaised(display_, w);
        mapped_.insert(w);
    } else if (!visible && mapped_.erase(w) != 0) {
        XUnmapWindow(display_, w);
    }
    XFlush(display_);
}

void X11Presenter::WindowChanged(HWND hwnd, unsigned changes) {
    if (!(changes & Destroyed) && !IsLocalTopLevel(hwnd))
        return;
    Sync(hwnd);
    if (changes & (Activated | Restacked)) {
        std::lock_guard guard(mutex_);
        auto it = windows_.find(hwnd);
        if (it != windows_.end() && IsWindowVisible(hwnd)) {
            XRaiseWindow(display_, it->second);
            if (GetForegroundWindow() == hwnd)
                XSetInputFocus(display_, it->second, RevertToParent, CurrentTime);
            XFlush(display_);
        }
    }
    if (changes & (Activated | Restacked | Shown | Created))
        KeepTopmostAbove();
}

bool X11Presenter::CoveredByOrdinaryWindow(XWindow window) {
    XWindowAttributes own{};
    if (!XGetWindowAttributes(display_, window, &own) || own.map_state != IsViewable)
        return false;
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, root_, &root, &parent, &children, &count))
        return false;
    bool covered = false;
    bool seen = false; // the children come bottom first: only those after our window lie above it
    for (unsigned i = 0; i < count && !covered; ++i) {
        if (children[i] == window) {
            seen = true;
            continue;
        }
        XWindowAttributes a{};
        if (!seen || !XGetWindowAttributes(display_, children[i], &a) || a.map_state != IsViewable)
            continue;
        bool overlaps = a.x < own.x + own.width && own.x < a.x + a.width && a.y < own.y + own.height &&
                        own.y < a.y + a.height;
        if (!overlaps)
            continue;
        // A window marked topmost (ours or another process's) may lie above: the topmost band keeps
        // its own order, as on Windows, and two processes never fight over it.
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, left = 0;
        unsigned char* data = nullptr;
        bool above = false;
        if (XGetWindowProperty(display_, children[i], wmState_, 0, 16, False, XA_ATOM, &type, &format, &items,
                               &left, &data) == Success &&
            data != nullptr) {
            if (format == 32)
                for (unsigned long k = 0; k < items; ++k)
                    above = above || reinterpret_cast<unsigned long*>(data)[k] == wmStateAbove_;
            XFree(data);
        }
        covered = !above;
    }
    XFree(children);
    return covered;
}

void X11Presenter::KeepTopmostAbove() {
    std::vector<std::pair<HWND, XWindow>> shown;
    {
        std::lock_guard guard(mutex_);
        shown.assign(windows_.begin(), windows_.end());
    }
    // This process's visible topmost windows, lowest first (the host's Z order within the band).
    std::vector<std::pair<std::int64_t, XWindow>> topmost;
    {
        std::lock_guard guard(WindowTable::Instance().Mutex());
        for (auto& [hwnd, x] : shown) {
            auto window = WindowTable::Instance().FindLocked(hwnd);
            if (window && window->isTopmost() && (window->style & WS_VISIBLE) &&
                !(window->style & WS_MINIMIZE))
                topmost.emplace_back(window->zStamp, x);
        }
    }
    if (topmost.empty())
        return;
    std::sort(topmost.begin(), topmost.end());
    std::lock_guard guard(mutex_);
    bool covered = false;
    for (auto& entry : topmost)
        covered = covered || CoveredByOrdinaryWindow(entry.second);
    if (!covered)
        return;
    for (auto& entry : topmost)
        XRaiseWindow(display_, entry.second);
    XFlush(display_);
}

void X11Presenter::Show(HWND topLevel) {
    auto surface = WindowSurfaces::Instance().Existing(topLevel);
    if (!surface)
        return;
    cairo_surface_flush(surface.get());
    int width = cairo_image_surface_get_width(surface.get());
    int height = cairo_image_surface_get_height(surface.get());
    std::lock_guard guard(mutex_);
    auto it = windows_.find(topLevel);
    if (it == windows_.end())
        return;
    int screen = DefaultScreen(display_);
    Visual* visual = DefaultVisual(display_, screen);
    int depth = DefaultDepth(display_, screen);
    if (depth != 24 && depth != 32)
        return; // only true-colour servers: the surface's pixels are 0x00RRGGBB
    // The surface's own pixels, shown as they are: 32 bits per pixel, the X server's byte order.
    XImage* image = XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                 reinterpret_cast<char*>(cairo_image_surface_get_data(surface.get())),
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32,
                                 cairo_image_surface_get_stride(surface.get()));
    if (image == nullptr)
        return;
    GC gc = DefaultGC(display_, screen);
    XPutImage(display_, it->second, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    image->data = nullptr; // the surface's, not the image's
    XDestroyImage(image);
    XFlush(display_);
}

void X11Presenter::Button(XWindow window, int x, int y, bool press, unsigned state) {
    HWND hwnd = HwndOf(window);
    if (hwnd == nullptr)
        return;
    RECT r{};
    GetWindowRect(hwnd, &r);
    POINT screen{r.left + x, r.top + y};
    if (!press && dragging_) {
        dragging_ = nullptr;
        return;
    }
    if (!press && pressed_) {
        PostMouse(pressed_, WM_LBUTTONUP, MouseKeys(state) & ~MK_LBUTTON, screen);
        pressed_ = nullptr;
        return;
    }
    LRESULT hit = HitTest(hwnd, screen);
    if (hit == HTCLIENT) {
        if (press)
            SetForegroundWindow(hwnd);
        HWND target = ChildAt(hwnd, screen);
        if (target == nullptr)
            target = hwnd;
        if (press)
            pressed_ = target;
        PostMouse(target, press ? WM_LBUTTONDOWN : WM_LBUTTONUP,
                  press ? MouseKeys(state) | MK_LBUTTON : MouseKeys(state) & ~MK_LBUTTON, screen);
        return;
    }
    if (press && hit == HTCAPTION) {
        SetForegroundWindow(hwnd);
        dragging_ = hwnd;
        dragOffset_ = POINT{screen.x - r.left, screen.y - r.top};
        return;
    }
    if (!press && hit == HTCLOSE)
        PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE,
                     MAKELONG(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y)));
}

void X11Presenter::Motion(XWindow window, int rootX, int rootY, unsigned state) {
    if (dragging_ != nullptr) {
        // Moving by the caption: the window manager moves the window, which sends WM_MOVE.
        SetWindowPos(dragging_, nullptr, rootX - dragOffset_.x, rootY - dragOffset_.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    POINT screen{rootX, rootY};
    HWND target = pressed_;
    if (target == nullptr) {
        HWND hwnd = HwndOf(window);
        if (hwnd == nullptr || HitTest(hwnd, screen) != HTCLIENT)
            return;
        target = ChildAt(hwnd, screen);
        if (target == nullptr)
            target = hwnd;
    }
    PostMouse(target, WM_MOUSEMOVE, MouseKeys(state), screen);
}

void X11Presenter::Key(XWindow window, unsigned long keysym, bool press, unsigned state) {
    HWND hwnd = HwndOf(window);
    UINT vk = VirtualKeyOf(keysym);
    if (hwnd == nullptr || vk == 0 || !press)
        return;
    // Typed into the focus of the window's thread when that thread takes it (see RemoteControl.h).
    LPARAM modifiers =
        ((state & ShiftMask) ? HOST_KEY_SHIFT : 0) | ((state & ControlMask) ? HOST_KEY_CONTROL : 0);
    PostMessageA(hwnd, WM_HOST_KEY, vk, modifiers | 0x100);
}

void X11Presenter::EventLoop() {
    int fd = ConnectionNumber(display_);
    while (!stop_) {
        {
            std::unique_lock guard(mutex_);
            if (XPending(display_) == 0) {
                guard.unlock();
                pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
                poll(fds, wakeFds_[0] >= 0 ? 2 : 1, 200);
                continue;
            }
        }
        XEvent event;
        {
            std::lock_guard guard(mutex_);
            if (XPending(display_) == 0)
                continue;
            XNextEvent(display_, &event);
        }
        switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0)
                if (HWND hwnd = HwndOf(event.xexpose.window))
                    Show(hwnd);
            break;
        case ButtonPress:
        case ButtonRelease:
            if (event.xbutton.button == Button1)
                Button(event.xbutton.window, event.xbutton.x, event.xbutton.y, event.type == ButtonPress,
                       event.xbutton.state);
            break;
        case MotionNotify:
            Motion(event.xmotion.window, event.xmotion.x_root, event.xmotion.y_root, event.xmotion.state);
            break;
        case KeyPress:
        case KeyRelease: {
            KeySym keysym = 0;
            {
                std::lock_guard guard(mutex_);
                keysym = XLookupKeysym(&event.xkey, 0);
            }
            Key(event.xkey.window, keysym, event.type == KeyPress, event.xkey.state);
            break;
        }
        case ConfigureNotify:
            // Another window of the server moved in the stacking order (or was shown): see that no
            // ordinary window covers a topmost one of ours.
            if (event.xconfigure.event == root_)
                KeepTopmostAbove();
            break;
        case MapNotify:
            if (event.xmap.event == root_)
                KeepTopmostAbove();
            break;
        case SelectionRequest:
        case SelectionClear:
        case SelectionNotify:
            selection_->Handle(event);
            break;
        case ClientMessage:
            if (static_cast<unsigned long>(event.xclient.data.l[0]) == deleteWindow_)
                if (HWND hwnd = HwndOf(event.xclient.window))
                    PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        default:
            break;
        }
    }
}

} // namespace host
