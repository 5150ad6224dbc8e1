// The presenter over an X server (private to host/display; the only place that calls Xlib).
#pragma once

#include "host/window/Presenter.h"

#include <atomic>
#include <mutex>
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
    explicit X11Presenter(_XDisplay* display);
    void EventLoop();
    // state: the X modifier and button mask at the event.
    void Button(XWindow window, int x, int y, bool press, unsigned state);
    void Motion(XWindow window, int rootX, int rootY, unsigned state);
    void Key(XWindow window, unsigned long keysym, bool press, unsigned state);
    HWND HwndOf(XWindow window);
    void Sync(HWND hwnd); // creates, moves, maps or unmaps the X window to match the window
    // Raises this process's topmost windows again when a window without the topmost mark covers one.
    void KeepTopmostAbove();
    bool CoveredByOrdinaryWindow(XWindow window); // the caller holds mutex_

    _XDisplay* display_;
    unsigned long deleteWindow_ = 0;
    // _NET_WM_STATE holding _NET_WM_STATE_ABOVE marks a topmost window, for every client of the server
    // (our other processes read it to leave such windows above theirs).
    unsigned long wmState_ = 0;
    unsigned long wmStateAbove_ = 0;
    XWindow root_ = 0;
    mutable std::mutex mutex_; // the maps and every Xlib call
    std::unordered_map<HWND, XWindow> windows_;
    std::unordered_map<XWindow, HWND> handles_;
    std::unordered_set<XWindow> mapped_;
    std::unique_ptr<X11Selection> selection_; // the clipboard's text for the display's programs
    std::thread events_;
    std::atomic<bool> stop_{false};
    int wakeFds_[2] = {-1, -1};
    // A caption drag in progress: the window and where the pointer grabbed it.
    HWND dragging_ = nullptr;
    POINT dragOffset_{};
    // The window a button press went to: it gets the moves and the release until then, as a control
    // that captures the mouse on Windows does.
    HWND pressed_ = nullptr;
};

} // namespace host
