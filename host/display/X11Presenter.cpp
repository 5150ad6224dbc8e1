// The presenter over an X server: X windows for top-level windows, their pixels, and input from X.
#include "host/display/X11Presenter.h"

#include "host/base/CodePage.h"
#include "host/dialog/RemoteControl.h"
#include "host/display/X11Selection.h"
#include "host/gdi/FramePainter.h"
#include "host/gdi/IconObject.h"
#include "host/gdi/Rects.h"
#include "host/gdi/WindowSurfaces.h"
#include "host/window/ClipboardWatch.h"
#include "host/window/KeyInput.h"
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
#include <cstring>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace host {
namespace {

constexpr long MoveResizeMove = 8;    // _NET_WM_MOVERESIZE_MOVE
constexpr long SourceApplication = 1; // the source indication of a request by an application
constexpr long SourcePager = 2;       // ... by a pager: what the user asked for, not refused as stealing

bool IsLocalTopLevel(HWND hwnd) {
    auto window = WindowTable::Instance().Find(hwnd);
    return window && !window->isChild();
}

// The deepest visible child under a screen point that takes the mouse: statics and group boxes let it
// through to what lies under them, as their hit test answers HTTRANSPARENT on Windows. A disabled child
// is not looked through: the click is its parent's (WindowFromPoint passes over disabled windows).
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
        if (!IsWindowEnabled(c))
            return nullptr;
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
    case XK_Shift_L:
    case XK_Shift_R:
        return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R:
        return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
        return VK_MENU;
    default:
        if (keysym >= XK_F1 && keysym <= XK_F12)
            return static_cast<UINT>(VK_F1 + (keysym - XK_F1));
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
    // X reports the state from just before the event: a press lacks its own button and a release
    // still has it. Button corrects for that when it builds its messages.
    return ((state & Button1Mask) ? MK_LBUTTON : 0) | ((state & Button3Mask) ? MK_RBUTTON : 0) |
           ((state & ShiftMask) ? MK_SHIFT : 0) | ((state & ControlMask) ? MK_CONTROL : 0);
}

// Top-level windows the window manager does not manage: popup menus and tooltips (tool windows without
// a caption) show at once where they are put and take no focus from it.
bool Unmanaged(DWORD style, DWORD exStyle, const std::string& className) {
    return className == "#32768" || className == "tooltips_class32" ||
           ((exStyle & WS_EX_TOOLWINDOW) && (style & WS_CAPTION) != WS_CAPTION);
}

// The program's name for WM_CLASS: the file name it runs from.
std::string ProgramName() {
    char path[4096] = {};
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    std::string name = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : "host";
    auto slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// _NET_WM_ICON's form of an icon: width, height, then ARGB pixels (one long each, as Xlib carries
// 32-bit properties), top row first.
void AppendIcon(std::vector<unsigned long>& out, HICON handle, int size) {
    auto found = FindIcon(handle);
    if (!found || found->width <= 0 || found->height <= 0)
        return;
    auto icon = (found->width == size && found->height == size) ? found : ScaleIcon(*found, size, size);
    if (!icon)
        return;
    out.push_back(static_cast<unsigned long>(icon->width));
    out.push_back(static_cast<unsigned long>(icon->height));
    for (std::size_t i = 0; i < icon->colors.size(); ++i) {
        unsigned long alpha =
            icon->hasAlpha ? icon->alpha[i] : (i < icon->mask.size() && icon->mask[i] ? 0 : 255);
        out.push_back((alpha << 24) | (icon->colors[i] & 0xFFFFFF));
    }
}

// A mouse message at a screen point, in the target's client coordinates.
void PostMouse(HWND target, UINT message, WPARAM keys, POINT screen) {
    POINT client = screen;
    ScreenToClient(target, &client);
    // Coordinates can be negative when the pointer has left a window that still holds the press.
    // The WORD cast keeps the low 16 bits, so -5 travels as 0xFFFB and reads back as -5 when taken
    // as a signed short.
    PostMessageA(target, message, keys, MAKELONG(static_cast<WORD>(client.x), static_cast<WORD>(client.y)));
}

} // namespace

// A request about a window the server or the window manager has just let go (its frame destroyed, the
// window withdrawn) fails on the server; that must not end the program, as Xlib's own handler would.
int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

std::shared_ptr<X11Presenter> X11Presenter::Open(const char* name) {
    XInitThreads();
    XSetErrorHandler(&IgnoreXError);
    Display* display = XOpenDisplay(name);
    if (display == nullptr)
        return nullptr;
    return std::shared_ptr<X11Presenter>(new X11Presenter(display));
}

unsigned long X11Presenter::Intern(const char* name) {
    return XInternAtom(display_, name, False);
}

X11Presenter::X11Presenter(_XDisplay* display) : display_(display) {
    deleteWindow_ = Intern("WM_DELETE_WINDOW");
    takeFocus_ = Intern("WM_TAKE_FOCUS");
    ping_ = Intern("_NET_WM_PING");
    protocols_ = Intern("WM_PROTOCOLS");
    wmState_ = Intern("_NET_WM_STATE");
    wmStateAbove_ = Intern("_NET_WM_STATE_ABOVE");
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
    // The teardown order matters: the watcher goes first as it calls into selection_, the thread
    // is joined before selection_ is freed because it hands events to it, and the display closes
    // last because the selection's destructor still destroys a window on it.
    SetClipboardWatcher(nullptr);
    stop_ = true;
    if (wakeFds_[1] >= 0) {
        // The byte only makes the pipe readable to end the poll; it is never read. stop_ is set
        // before it, so the woken thread finds it true.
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
    // Events can still be queued for an X window that Sync has destroyed; they find no entry here
    // and their handlers ignore them.
    std::lock_guard guard(mutex_);
    auto it = handles_.find(window);
    return it == handles_.end() ? nullptr : it->second;
}

bool X11Presenter::WindowManagerRunningNow() {
    std::lock_guard guard(mutex_);
    return WindowManagerRunning();
}

bool X11Presenter::WindowManagerRunning() {
    ::Atom type = 0;
    int format = 0;
    unsigned long items = 0, left = 0;
    unsigned char* data = nullptr;
    XWindow check = 0;
    if (XGetWindowProperty(display_, root_, Intern("_NET_SUPPORTING_WM_CHECK"), 0, 1, False, XA_WINDOW, &type,
                           &format, &items, &left, &data) == Success &&
        data != nullptr) {
        if (format == 32 && items == 1)
            check = *reinterpret_cast<unsigned long*>(data);
        XFree(data);
    }
    return check != 0;
}

void X11Presenter::SendToRoot(XWindow window, unsigned long type, long a, long b, long c, long d, long e) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    long data[] = {a, b, c, d, e};
    std::copy(std::begin(data), std::end(data), event.xclient.data.l);
    XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

void X11Presenter::DescribeNew(HWND hwnd, XWindow w, DWORD style, DWORD exStyle, bool dialog) {
    // WM_CLASS: the program and the window class, as a user's window rules name them.
    char className[256] = {};
    GetClassNameA(hwnd, className, sizeof className);
    std::string program = ProgramName();
    std::string klass = className[0] == '#' ? program : className; // "#32770" says nothing to a user
    XClassHint hint{program.data(), klass.data()};
    XSetClassHint(display_, w, &hint);
    long pid = static_cast<long>(getpid());
    XChangeProperty(display_, w, Intern("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    XTextProperty machine{reinterpret_cast<unsigned char*>(host), XA_STRING, 8, std::strlen(host)};
    XSetWMClientMachine(display_, w, &machine);
    ::Atom protocols[] = {deleteWindow_, takeFocus_, ping_};
    XSetWMProtocols(display_, w, protocols, 3);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(display_, w, &hints);
    unsigned long type = Intern(dialog ? "_NET_WM_WINDOW_TYPE_DIALOG" : "_NET_WM_WINDOW_TYPE_NORMAL");
    XChangeProperty(display_, w, Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&type), 1);
    // Host draws the frame and the caption itself: the window manager adds no decoration of its own.
    unsigned long motif[5] = {2 /* MWM_HINTS_DECORATIONS */, 0, 0, 0, 0};
    ::Atom motifHints = Intern("_MOTIF_WM_HINTS");
    XChangeProperty(display_, w, motifHints, motifHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    (void)style;
    (void)exStyle;
}

void X11Presenter::SetIcons(XState& shown, HICON small, HICON big) {
    if (shown.smallIcon == small && shown.bigIcon == big)
        return;
    shown.smallIcon = small;
    shown.bigIcon = big;
    std::vector<unsigned long> data;
    if (small)
        AppendIcon(data, small, 16);
    if (big)
        AppendIcon(data, big, 32);
    ::Atom icon = Intern("_NET_WM_ICON");
    if (data.empty())
        XDeleteProperty(display_, shown.x, icon);
    else
        XChangeProperty(display_, shown.x, icon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
}

void X11Presenter::DescribeChanges(HWND hwnd, XState& shown, const RECT& r, DWORD style,
                                   const std::string& title, bool topmost, HWND owner) {
    XWindow w = shown.x;
    if (title != shown.title || shown.title.empty()) {
        shown.title = title;
        std::string utf8 = AcpToUtf8(title);
        XChangeProperty(display_, w, Intern("_NET_WM_NAME"), Intern("UTF8_STRING"), 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
        // WM_NAME for older clients: Latin-1 when the title has nothing else, else the UTF-8 form.
        bool latin1 = std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; });
        XChangeProperty(display_, w, XA_WM_NAME, latin1 ? XA_STRING : Intern("UTF8_STRING"), 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(utf8.data()),
                        static_cast<int>(utf8.size()));
    }
    (void)hwnd;
    if (owner != shown.owner) {
        shown.owner = owner;
        auto it = owner ? windows_.find(owner) : windows_.end();
        if (it != windows_.end())
            XSetTransientForHint(display_, w, it->second.x);
        else
            XDeleteProperty(display_, w, XA_WM_TRANSIENT_FOR);
    }
    // The place the program set is kept (USPosition); a window without a sizing frame stays its size.
    XSizeHints size{};
    size.flags = USPosition | USSize | PPosition | PSize;
    size.x = r.left;
    size.y = r.top;
    size.width = std::max<LONG>(1, r.right - r.left);
    size.height = std::max<LONG>(1, r.bottom - r.top);
    if (!(style & WS_THICKFRAME)) {
        size.flags |= PMinSize | PMaxSize;
        size.min_width = size.max_width = size.width;
        size.min_height = size.max_height = size.height;
    }
    XSetWMNormalHints(display_, w, &size);
    if (topmost != shown.topmost || !shown.mapped) {
        // A mapped window's state is the window manager's: it is asked to change it; without one (or
        // before the window is mapped) the mark is written here.
        bool askManager = shown.mapped && WindowManagerRunning();
        if (askManager && topmost != shown.topmost) {
            SendToRoot(w, wmState_, topmost ? 1 : 0, static_cast<long>(wmStateAbove_), 0, SourceApplication,
                       0);
        } else if (!askManager && topmost) {
            unsigned long above = wmStateAbove_;
            XChangeProperty(display_, w, wmState_, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&above), 1);
        } else if (!askManager) {
            XDeleteProperty(display_, w, wmState_);
        }
        shown.topmost = topmost;
    }
}

void X11Presenter::Sync(HWND hwnd) {
    RECT r{};
    bool live = IsWindow(hwnd) && GetWindowRect(hwnd, &r);
    bool iconic = live && IsIconic(hwnd);
    bool visible = live && IsWindowVisible(hwnd) && !iconic;
    char title[256] = {};
    char className[64] = {};
    bool topmost = false;
    DWORD style = 0, exStyle = 0;
    HWND owner = nullptr;
    HICON small = nullptr, big = nullptr;
    if (live) {
        GetWindowTextA(hwnd, title, sizeof title);
        GetClassNameA(hwnd, className, sizeof className);
        style = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
        exStyle = static_cast<DWORD>(GetWindowLongA(hwnd, GWL_EXSTYLE));
        topmost = (exStyle & WS_EX_TOPMOST) != 0;
        owner = GetWindow(hwnd, GW_OWNER);
        small = reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, ICON_SMALL, 0));
        big = reinterpret_cast<HICON>(SendMessageA(hwnd, WM_GETICON, ICON_BIG, 0));
    }
    std::lock_guard guard(mutex_);
    auto it = windows_.find(hwnd);
    if (!live) {
        if (it != windows_.end()) {
            XDestroyWindow(display_, it->second.x);
            handles_.erase(it->second.x);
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
        bool managed = !Unmanaged(style, exStyle, className);
        attributes.override_redirect = managed ? False : True;
        attributes.background_pixel = BlackPixel(display_, screen);
        attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask |
                                PropertyChangeMask;
        XWindow w =
            XCreateWindow(display_, RootWindow(display_, screen), r.left, r.top, static_cast<unsigned>(width),
                          static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                          CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
        XState shown;
        shown.x = w;
        shown.managed = managed;
        shown.geometry = r;
        if (managed)
            DescribeNew(hwnd, w, style, exStyle,
                        owner != nullptr || std::string(className) == "#32770" || (style & WS_POPUP));
        it = windows_.emplace(hwnd, shown).first;
        handles_[w] = hwnd;
    }
    XState& shown = it->second;
    XWindow w = shown.x;
    if (shown.managed) {
        DescribeChanges(hwnd, shown, r, style, title, topmost, owner);
        SetIcons(shown, small, big);
    } else {
        XStoreName(display_, w, title);
        shown.title = title;
    }
    // A minimised window is parked off screen by host: the window manager keeps it as an icon instead.
    bool moved = !EqualRect(&shown.geometry, &r);
    if (!iconic && moved) {
        shown.geometry = r;
        XMoveResizeWindow(display_, w, r.left, r.top, static_cast<unsigned>(width),
                          static_cast<unsigned>(height));
    }
    // A window that appears comes up on top, as a shown window does on Windows; moving or resizing a
    // shown one leaves its place in the stacking order alone.
    if (visible && !shown.mapped) {
        XMapRaised(display_, w);
        shown.mapped = true;
        shown.iconic = false;
    } else if (iconic && shown.managed && shown.mapped && !shown.iconic) {
        XIconifyWindow(display_, w, DefaultScreen(display_));
        shown.iconic = true;
    } else if (!visible && !iconic && shown.mapped) {
        XUnmapWindow(display_, w);
        // A managed window is withdrawn only when the window manager is told so (ICCCM 4.1.4).
        if (shown.managed) {
            XEvent e{};
            e.xunmap.type = UnmapNotify;
            e.xunmap.event = root_;
            e.xunmap.window = w;
            XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        }
        shown.mapped = false;
    } else if (!visible && !shown.managed && shown.mapped) {
        XUnmapWindow(display_, w);
        shown.mapped = false;
    }
    XFlush(display_);
}

void X11Presenter::WindowChanged(HWND hwnd, unsigned changes) {
    if (!(changes & Destroyed) && !IsLocalTopLevel(hwnd))
        return;
    Sync(hwnd);
    if (changes & (Activated | Restacked)) {
        bool foreground = GetForegroundWindow() == hwnd;
        bool wm = false;
        {
            std::lock_guard guard(mutex_);
            wm = WindowManagerRunning();
        }
        std::lock_guard guard(mutex_);
        auto it = windows_.find(hwnd);
        if (it != windows_.end() && IsWindowVisible(hwnd) && !IsIconic(hwnd)) {
            XRaiseWindow(display_, it->second.x);
            // Under a window manager the foreground is asked of it (it raises and focuses); a window a
            // program brings to the front is what its user asked for there, as on Windows.
            if (foreground)
                focusRequest_ = NextRequest(display_);
            if (foreground && wm && it->second.managed)
                SendToRoot(it->second.x, Intern("_NET_ACTIVE_WINDOW"), SourcePager, CurrentTime, 0, 0, 0);
            else if (foreground)
                XSetInputFocus(display_, it->second.x, RevertToParent, CurrentTime);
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
        ::Atom type = 0;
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
        for (auto& [hwnd, entry] : windows_)
            shown.emplace_back(hwnd, entry.x);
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
    XWindow target = it->second.x;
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
    XPutImage(display_, target, gc, image, 0, 0, 0, 0, static_cast<unsigned>(width),
              static_cast<unsigned>(height));
    image->data = nullptr; // the surface's, not the image's
    XDestroyImage(image);
    XFlush(display_);
}

void X11Presenter::Pick(HWND hwnd) {
    if (!IsWindowEnabled(hwnd)) {
        if (HWND popup = EnabledPopupOf(hwnd))
            SetForegroundWindow(popup);
        return;
    }
    if (GetForegroundWindow() != hwnd)
        SetForegroundWindow(hwnd);
}

void X11Presenter::Button(XWindow window, unsigned button, int rootX, int rootY, bool press, unsigned state,
                          unsigned long time) {
    HWND hwnd = HwndOf(window);
    if (hwnd == nullptr)
        return;
    RECT r{};
    GetWindowRect(hwnd, &r);
    POINT screen{rootX, rootY};
    if (!press && dragging_) {
        dragging_ = nullptr;
        return;
    }
    if (!press && pressed_) {
        if (button == Button1)
            PostMouse(pressed_, WM_LBUTTONUP, MouseKeys(state) & ~MK_LBUTTON, screen);
        pressed_ = nullptr;
        return;
    }
    // A window disabled by a modal one takes no click: the modal one comes forward instead.
    if (!IsWindowEnabled(hwnd)) {
        if (press)
            Pick(hwnd);
        return;
    }
    LRESULT hit = HitTest(hwnd, screen);
    LPARAM at = MAKELONG(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
    if (button == Button3) {
        // A right click on the caption opens the system menu (WM_CONTEXTMENU, as DefWindowProc has it).
        if (!press && (hit == HTCAPTION || hit == HTSYSMENU))
            PostMessageA(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), at);
        // In the client area the window under the pointer hears the button (its default handling asks
        // for the context menu when it goes up).
        if (hit == HTCLIENT) {
            HWND target = ChildAt(hwnd, screen);
            if (target == nullptr)
                target = hwnd;
            PostMouse(target, press ? WM_RBUTTONDOWN : WM_RBUTTONUP,
                      press ? MouseKeys(state) | MK_RBUTTON : MouseKeys(state) & ~MK_RBUTTON, screen);
        }
        return;
    }
    if (button != Button1)
        return;
    if (hit == HTCLIENT) {
        if (press)
            Pick(hwnd);
        HWND target = ChildAt(hwnd, screen);
        if (target == nullptr)
            target = hwnd;
        if (press)
            pressed_ = target;
        PostMouse(target, press ? WM_LBUTTONDOWN : WM_LBUTTONUP,
                  press ? MouseKeys(state) | MK_LBUTTON : MouseKeys(state) & ~MK_LBUTTON, screen);
        return;
    }
    if (press && hit == HTSYSMENU) {
        Pick(hwnd);
        PostMessageA(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU, at);
        return;
    }
    if (press && hit == HTCAPTION) {
        Pick(hwnd);
        std::lock_guard guard(mutex_);
        auto it = windows_.find(hwnd);
        if (it != windows_.end() && it->second.managed && WindowManagerRunning()) {
            // The window manager moves the window (it tells the new place by ConfigureNotify).
            XUngrabPointer(display_, time);
            SendToRoot(it->second.x, Intern("_NET_WM_MOVERESIZE"), rootX, rootY, MoveResizeMove, 1,
                       SourceApplication);
            XFlush(display_);
            return;
        }
        dragging_ = hwnd;
        dragOffset_ = POINT{screen.x - r.left, screen.y - r.top};
        return;
    }
    // The caption's "?" turns the next click into a request for help.
    if (!press && hit == HTHELP) {
        PostMessageA(hwnd, WM_SYSCOMMAND, SC_CONTEXTHELP, at);
        return;
    }
    // The close box closes as the system menu's Close does, and does nothing while that is greyed.
    if (!press && hit == HTCLOSE && IsCloseEnabled(hwnd))
        PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, at);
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
        if (hwnd == nullptr || !IsWindowEnabled(hwnd) || HitTest(hwnd, screen) != HTCLIENT)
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
    if (hwnd == nullptr || vk == 0)
        return;
    // The modifiers as the event's state has them, unless this key is one: a modifier that went down or
    // up while another client had the keyboard is brought in line first.
    const struct {
        UINT vk;
        unsigned mask;
        bool* down;
    } modifiers[] = {
        {VK_SHIFT, ShiftMask, &shift_}, {VK_CONTROL, ControlMask, &control_}, {VK_MENU, Mod1Mask, &alt_}};
    for (const auto& m : modifiers) {
        if (m.vk == vk) {
            *m.down = press;
            continue;
        }
        bool held = (state & m.mask) != 0;
        if (held != *m.down) {
            *m.down = held;
            QueueKeyInput(hwnd, m.vk, held);
        }
    }
    // Queued to the window's thread, which turns it into a key message for its focus (KeyInput.h).
    QueueKeyInput(hwnd, vk, press);
}

void X11Presenter::Configured(XWindow window, int width, int height) {
    HWND hwnd = HwndOf(window);
    if (hwnd == nullptr || IsIconic(hwnd))
        return;
    RECT now{};
    {
        std::lock_guard guard(mutex_);
        auto it = windows_.find(hwnd);
        if (it == windows_.end() || !it->second.managed)
            return;
        // Under a window manager the window sits in its frame: its place on the screen is asked.
        int x = 0, y = 0;
        ::Window child = 0;
        if (!XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child))
            return;
        now = RECT{x, y, x + width, y + height};
        if (EqualRect(&now, &it->second.geometry))
            return;
        it->second.geometry = now;
    }
    // Moved or sized by the window manager: the program hears WM_MOVE and WM_SIZE as on Windows.
    SetWindowPos(hwnd, nullptr, now.left, now.top, now.right - now.left, now.bottom - now.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void X11Presenter::Mapping(XWindow window, bool mapped) {
    HWND hwnd = HwndOf(window);
    if (hwnd == nullptr)
        return;
    bool iconicNow = false;
    {
        std::lock_guard guard(mutex_);
        auto it = windows_.find(hwnd);
        if (it == windows_.end() || !it->second.managed)
            return;
        if (mapped) {
            it->second.mapped = true;
            it->second.iconic = false;
            if (!IsIconic(hwnd))
                return;
        } else {
            // Unmapped by the window manager, not by us: minimised (WM_STATE says IconicState).
            ::Atom type = 0;
            int format = 0;
            unsigned long items = 0, left = 0;
            unsigned char* data = nullptr;
            ::Atom wmState = Intern("WM_STATE");
            if (XGetWindowProperty(display_, window, wmState, 0, 2, False, wmState, &type, &format, &items,
                                   &left, &data) == Success &&
                data != nullptr) {
                iconicNow =
                    format == 32 && items >= 1 && *reinterpret_cast<unsigned long*>(data) == IconicState;
                XFree(data);
            }
            if (!iconicNow || IsIconic(hwnd))
                return;
            it->second.iconic = true;
        }
    }
    // Minimised or restored through the window manager: the program hears it as WM_SYSCOMMAND.
    PostMessageA(hwnd, WM_SYSCOMMAND, mapped ? SC_RESTORE : SC_MINIMIZE, 0);
}

void X11Presenter::Protocol(XWindow window, unsigned long protocol, unsigned long time, const long* data) {
    if (protocol == ping_) {
        std::lock_guard guard(mutex_);
        XEvent reply{};
        reply.xclient.type = ClientMessage;
        reply.xclient.window = root_;
        reply.xclient.message_type = protocols_;
        reply.xclient.format = 32;
        std::copy(data, data + 5, reply.xclient.data.l);
        XSendEvent(display_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &reply);
        XFlush(display_);
        return;
    }
    HWND hwnd = HwndOf(window);
    if (hwnd == nullptr)
        return;
    if (protocol == takeFocus_) {
        Pick(hwnd);
        return;
    }
    if (protocol != deleteWindow_)
        return;
    // Closing through the window manager is the close box's: the system menu's Close (ending in WM_CLOSE),
    // refused while Close is greyed; a window disabled by a modal one brings that forward.
    if (!IsWindowEnabled(hwnd)) {
        Pick(hwnd);
        return;
    }
    (void)time;
    if (IsCloseEnabled(hwnd))
        PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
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
        case ButtonRelease: {
            // Events sent by another client may carry no root point: it follows from the window's place.
            int rootX = event.xbutton.x_root, rootY = event.xbutton.y_root;
            if (event.xbutton.send_event)
                if (HWND hwnd = HwndOf(event.xbutton.window)) {
                    RECT r{};
                    GetWindowRect(hwnd, &r);
                    rootX = r.left + event.xbutton.x;
                    rootY = r.top + event.xbutton.y;
                }
            Button(event.xbutton.window, event.xbutton.button, rootX, rootY, event.type == ButtonPress,
                   event.xbutton.state, event.xbutton.time);
            break;
        }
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
            else
                Configured(event.xconfigure.window, event.xconfigure.width, event.xconfigure.height);
            break;
        case MapNotify:
            if (event.xmap.event == root_)
                KeepTopmostAbove();
            else
                Mapping(event.xmap.window, true);
            break;
        case UnmapNotify:
            if (event.xunmap.event != root_)
                Mapping(event.xunmap.window, false);
            break;
        case FocusIn:
            // The window manager gave one of our windows the keyboard: it becomes the foreground window.
            // Focus that follows our own earlier requests is old news (the foreground has moved on since),
            // and without a window manager the focus moves only by our requests.
            if (event.xfocus.mode == NotifyNormal && event.xfocus.detail != NotifyPointer &&
                event.xfocus.serial >= focusRequest_ && WindowManagerRunningNow())
                if (HWND hwnd = HwndOf(event.xfocus.window))
                    Pick(hwnd);
            break;
        case SelectionRequest:
        case SelectionClear:
        case SelectionNotify:
            selection_->Handle(event);
            break;
        case ClientMessage:
            if (event.xclient.message_type == protocols_ && event.xclient.format == 32 &&
                (static_cast<unsigned long>(event.xclient.data.l[0]) != takeFocus_ ||
                 event.xclient.serial >= focusRequest_))
                Protocol(event.xclient.window, static_cast<unsigned long>(event.xclient.data.l[0]),
                         static_cast<unsigned long>(event.xclient.data.l[1]), event.xclient.data.l);
            break;
        default:
            break;
        }
    }
}

} // namespace host
