// The X CLIPBOARD selection for the session's clipboard (private to host/display): when this process
// puts text on the clipboard, the display's programs can paste it.
#pragma once

#include <mutex>

struct _XDisplay;
union _XEvent;

namespace host {

class X11Selection {
public:
    // On the presenter's display; xlock is the lock every Xlib call of the presenter takes.
    X11Selection(_XDisplay* display, std::mutex& xlock);
    ~X11Selection();
    X11Selection(const X11Selection&) = delete;
    X11Selection& operator=(const X11Selection&) = delete;

    // Claims CLIPBOARD when the clipboard now holds text, gives the claim up when it holds none.
    void ClipboardChanged(bool holdsText);
    // Answers SelectionRequest (TARGETS, UTF8_STRING, text/plain;charset=utf-8, STRING, TEXT) from the
    // clipboard's text as it is at that moment, and drops the claim on SelectionClear. Called by the
    // presenter's event loop without xlock; false for other events.
    bool Handle(const _XEvent& event);

private:
    _XDisplay* display_;
    std::mutex& xlock_;
    unsigned long window_ = 0; // an unmapped window of ours that owns the selection
    bool owned_ = false;
    unsigned long clipboard_ = 0, targets_ = 0, utf8_ = 0, text_ = 0, plainUtf8_ = 0;
};

} // namespace host
