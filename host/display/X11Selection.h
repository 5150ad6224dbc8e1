// The X CLIPBOARD selection for the session's clipboard (private to host/display): when this process
// puts text on the clipboard, the display's programs can paste it; when another program of the display
// holds CLIPBOARD, an opening of the clipboard in this process takes its text.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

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
    // clipboard's text as it is at that moment, drops the claim on SelectionClear and hands the answers
    // to ForeignText (SelectionNotify). Called by the presenter's event loop without xlock; false for
    // other events.
    bool Handle(const _XEvent& event);
    // The text of CLIPBOARD as UTF-8 (UTF8_STRING, else STRING from Latin-1) when its owner is not a
    // selection window of this desktop session; false when there is none, it refuses, or it does not
    // answer within a second. Called on a program's thread (the event loop delivers the answer).
    bool ForeignText(std::string* utf8);

private:
    // Asks the owner for target and waits for its answer: false when none came in time, else true with
    // the property it wrote in *property (None: refused).
    bool Request(unsigned long target, unsigned long* property);

    _XDisplay* display_;
    std::mutex& xlock_;
    unsigned long window_ = 0; // an unmapped window of ours that owns the selection
    bool owned_ = false;
    unsigned long clipboard_ = 0, targets_ = 0, utf8_ = 0, text_ = 0, plainUtf8_ = 0;
    unsigned long session_ = 0; // the mark on our window: which desktop session owns through it
    unsigned long paste_ = 0;   // the property of our window that owners answer in
    std::string sessionName_;

    std::mutex pasteMutex_; // one conversion at a time, for the one answer slot below
    std::mutex answerMutex_;
    std::condition_variable answerCame_;
    bool answered_ = false;
    unsigned long answerTarget_ = 0, answerProperty_ = 0;
};

} // namespace host
