// The presenter over an X server (private to host/display; the only place that calls Xlib).
#pragma once

#include "host/window/Presenter.h"
#include "host/window/UserTypes.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

// Xlib's types, declared here without its header: its macros (True, None, Status ...) stay in the one
// file that draws on X.
struct _XDisplay;

namespace host {

class X11Selection;

class X11Presenter : public Presenter {
public:
    // Opens the display; null when it cannot be opened.
    static std::shared_ptr<X11Presenter> Open(const char* name);
    using XWindow = unsigned long;
    ~X11Presenter() override;

    SIZE ScreenSize() const override;
    void WindowChanged(HWND hwnd, unsigned changes) override;
    // Shows what host drew for a top-level window (after painting).
    void Show(HWND topLevel);

private:
    // What the presenter keeps of the X window of one top-level window.
    struct XState {
        XWindow x = 0;
        bool managed = false; // the window manager's (not override-redirect)
        bool mapped = false;  // as last asked or told
        bool iconic = false;  // minimised through the window manager
        RECT geometry{};      // the place last asked or told: unchanged places are not asked again
        HICON smallIcon = nullptr, bigIcon = nullptr; // the icons _NET_WM_ICON was made from
        std::string title;
        bool topmost = false;
        HWND owner = nullptr;
    };

    explicit X11Presenter(_XDisplay* display);
    void EventLoop();
    // state: the X modifier and button mask at the event; the root point where it happened.
    void Button(XWindow window, unsigned button, int rootX, int rootY, bool press, unsigned state,
                unsigned long time);
    void Motion(XWindow window, int rootX, int rootY, unsigned state);
    void Key(XWindow window, unsigned long keysym, bool press, unsigned state);
    void Configured(XWindow window, int width, int height);
    void Mapping(XWindow window, bool mapped);
    void Protocol(XWindow window, unsigned long protocol, unsigned long time, const long* data);
    // Gives a top-level window of this process the foreground when the user (or the window manager)
    // picks it: a window disabled by a modal one hands it to that one, as on Windows.
    void Pick(HWND hwnd);
    HWND HwndOf(XWindow window);
    void Sync(HWND hwnd); // creates, moves, maps or unmaps the X window to match the window
    // The window manager's properties of a new X window, and those that follow the window (caller holds
    // mutex_).
    void DescribeNew(HWND hwnd, XWindow w, DWORD style, DWORD exStyle, bool dialog);
    void DescribeChanges(HWND hwnd, XState& shown, const RECT& r, DWORD style, const std::string& title,
                         bool topmost, HWND owner);
    void SetIcons(XState& shown, HICON small, HICON big);
    // Whether a window manager runs on the screen (it names its check window on the root).
    bool WindowManagerRunning(); // the caller holds mutex_
    bool WindowManagerRunningNow();
    void SendToRoot(XWindow window, unsigned long type, long a, long b, long c, long d, long e);
    // Raises this process's topmost windows again when a window without the topmost mark covers one.
    void KeepTopmostAbove();
    bool CoveredByOrdinaryWindow(XWindow window); // the caller holds mutex_
    unsigned long Intern(const char* name);

    _XDisplay* display_;
    unsigned long deleteWindow_ = 0, takeFocus_ = 0, ping_ = 0, protocols_ = 0;
    // _NET_WM_STATE holding _NET_WM_STATE_ABOVE marks a topmost window, for every client of the server
    // (our other processes read it to leave such windows above theirs).
    unsigned long wmState_ = 0;
    unsigned long wmStateAbove_ = 0;
    XWindow root_ = 0;
    mutable std::mutex mutex_; // the maps and every Xlib call
    std::unordered_map<HWND, XState> windows_;
    std::unordered_map<XWindow, HWND> handles_;
    std::unique_ptr<X11Selection> selection_; // the clipboard's text for the display's programs
    std::thread events_;
    std::atomic<bool> stop_{false};
    int wakeFds_[2] = {-1, -1};
    // A caption drag in progress without a window manager: the window and where the pointer grabbed it.
    HWND dragging_ = nullptr;
    POINT dragOffset_{};
    // The window a button press went to: it gets the moves and the release until then, as a control
    // that captures the mouse on Windows does.
    HWND pressed_ = nullptr;
    // The modifiers this presenter has queued as down (Shift, Ctrl, Alt), so that a key whose X state
    // says otherwise (a modifier pressed before the window had the focus) brings them in line first.
    bool shift_ = false, control_ = false, alt_ = false;
    // The request number of our last focus request: focus events the server made before it are stale.
    std::atomic<unsigned long> focusRequest_{0};
};

} // namespace host
