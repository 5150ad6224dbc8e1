// The selection's side of the ICCCM: the owner answers each conversion request by writing the property
// the requestor named on its window and sending it SelectionNotify (with property None to refuse).
#include "host/display/X11Selection.h"

#include "host/window/ClipboardWatch.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace host {
namespace {

// Latin-1 for STRING; nothing when the text has a character Latin-1 lacks (refused rather than
// answered with look-alikes, so that the requestor asks for UTF8_STRING instead).
std::optional<std::string> Latin1Of(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < utf8.size()) {
            out += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::string Utf8OfLatin1(const std::string& latin1) {
    std::string out;
    for (char c : latin1) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// How long an opening of the clipboard waits for the owner's answer: a program of the display that hangs
// must not hang ours for longer than a user would wait for a paste.
constexpr auto kAnswerWait = std::chrono::seconds(1);

// Errors of the requests in its scope are caught instead of ending the process (the default handler
// exits): a requestor may close its window before the answer reaches it.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display) : display_(display), previous_(XSetErrorHandler(&Ignore)) {}
    ~XErrorTrap() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

private:
    static int Ignore(Display*, XErrorEvent*) { return 0; }
    Display* display_;
    int (*previous_)(Display*, XErrorEvent*);
};

} // namespace

X11Selection::X11Selection(_XDisplay* display, std::mutex& xlock) : display_(display), xlock_(xlock) {
    std::unique_lock guard(xlock_);
    window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), -10, -10, 1, 1, 0, 0, 0);
    clipboard_ = XInternAtom(display_, "CLIPBOARD", False);
    targets_ = XInternAtom(display_, "TARGETS", False);
    utf8_ = XInternAtom(display_, "UTF8_STRING", False);
    text_ = XInternAtom(display_, "TEXT", False);
    plainUtf8_ = XInternAtom(display_, "text/plain;charset=utf-8", False);
    session_ = XInternAtom(display_, "_ORB_DESKTOP_SESSION", False);
    paste_ = XInternAtom(display_, "ORB_PASTE", False);
    // The mark that tells the session's presenters that CLIPBOARD held through this window is already
    // the session's clipboard.
    sessionName_ = ClipboardSessionName();
    XChangeProperty(display_, window_, session_, utf8_, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(sessionName_.data()),
                    static_cast<int>(sessionName_.size()));
    XFlush(display_);
    guard.unlock();
    // Set without xlock: an opening of the clipboard holds the source's lock and then takes xlock.
    SetClipboardSource([this](std::string* utf8) { return ForeignText(utf8); });
}

X11Selection::~X11Selection() {
    SetClipboardSource(nullptr);
    std::lock_guard guard(xlock_);
    XDestroyWindow(display_, window_);
    XFlush(display_);
}

void X11Selection::ClipboardChanged(bool holdsText) {
    std::lock_guard guard(xlock_);
    if (holdsText) {
        XSetSelectionOwner(display_, clipboard_, window_, CurrentTime);
        owned_ = XGetSelectionOwner(display_, clipboard_) == window_;
    } else if (owned_) {
        XSetSelectionOwner(display_, clipboard_, None, CurrentTime);
        owned_ = false;
    }
    XFlush(display_);
}

bool X11Selection::Handle(const _XEvent& event) {
    if (event.type == SelectionNotify) {
        if (event.xselection.requestor != window_)
            return false;
        std::lock_guard guard(answerMutex_);
        answered_ = true;
        answerTarget_ = event.xselection.target;
        answerProperty_ = event.xselection.property;
        answerCame_.notify_all();
        return true;
    }
    if (event.type == SelectionClear) {
        if (event.xselectionclear.window != window_)
            return false;
        // Another program of the display took CLIPBOARD; but a copy of ours may have claimed it again
        // since, and then the claim stands.
        std::lock_guard guard(xlock_);
        owned_ = XGetSelectionOwner(display_, clipboard_) == window_;
        return true;
    }
    if (event.type != SelectionRequest || event.xselectionrequest.owner != window_)
        return false;
    const XSelectionRequestEvent& request = event.xselectionrequest;
    // Obsolete requestors name no property: the target is the property then.
    Atom property = request.property != None ? request.property : request.target;
    std::string utf8;
    bool hasText = request.selection == clipboard_ && ClipboardTextAsUtf8(&utf8);

    std::lock_guard guard(xlock_);
    XErrorTrap trap(display_);
    // Larger answers would need the INCR protocol, which is not offered: they are refused.
    long maxRequest =
        XExtendedMaxRequestSize(display_) > 0 ? XExtendedMaxRequestSize(display_) : XMaxRequestSize(display_);
    std::size_t limit = static_cast<std::size_t>(maxRequest) * 4 - 256;
    auto answer = [&](Atom type, const std::string& bytes) {
        if (bytes.size() > limit)
            return false;
        XChangeProperty(display_, request.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
        return true;
    };
    bool answered = false;
    // The server sends requests to the owner only: a request that reaches us needs no check of the claim.
    if (hasText) {
        std::optional<std::string> latin1 = Latin1Of(utf8);
        if (request.target == targets_) {
            std::vector<Atom> offered{targets_, utf8_, plainUtf8_, text_};
            if (latin1)
                offered.push_back(XA_STRING);
            XChangeProperty(display_, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered.data()),
                            static_cast<int>(offered.size()));
            answered = true;
        } else if (request.target == utf8_ || request.target == plainUtf8_) {
            answered = answer(request.target, utf8);
        } else if (request.target == XA_STRING) {
            answered = latin1 && answer(XA_STRING, *latin1);
        } else if (request.target == text_) {
            // TEXT lets the owner choose: Latin-1 when it is enough, else UTF-8.
            answered = latin1 ? answer(XA_STRING, *latin1) : answer(utf8_, utf8);
        }
    }
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = display_;
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.property = answered ? property : None;
    reply.xselection.time = request.time;
    XSendEvent(display_, request.requestor, False, NoEventMask, &reply);
    return true;
}

bool X11Selection::Request(unsigned long target, unsigned long* property) {
    {
        std::lock_guard guard(answerMutex_);
        answered_ = false;
    }
    {
        std::lock_guard guard(xlock_);
        XDeleteProperty(display_, window_, paste_);
        XConvertSelection(display_, clipboard_, target, paste_, window_, CurrentTime);
        XFlush(display_);
    }
    std::unique_lock guard(answerMutex_);
    // A late answer to an earlier request for another target is not this one's.
    if (!answerCame_.wait_for(guard, kAnswerWait, [&] { return answered_ && answerTarget_ == target; }))
        return false;
    *property = answerProperty_;
    return true;
}

bool X11Selection::ForeignText(std::string* utf8) {
    std::lock_guard paste(pasteMutex_);
    {
        std::lock_guard guard(xlock_);
        Window owner = XGetSelectionOwner(display_, clipboard_);
        if (owner == None || owner == window_)
            return false;
        // A presenter of this session claimed CLIPBOARD for what the session's clipboard holds.
        XErrorTrap trap(display_); // the owner may be gone by now
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string mark;
        if (XGetWindowProperty(display_, owner, session_, 0, 1024, False, utf8_, &type, &format, &count,
                               &after, &data) == Success &&
            data != nullptr && format == 8)
            mark.assign(reinterpret_cast<const char*>(data), count);
        if (data != nullptr)
            XFree(data);
        if (mark == sessionName_)
            return false;
    }
    for (Atom target : {utf8_, static_cast<Atom>(XA_STRING)}) {
        Atom property = None;
        // An owner that does not answer is not asked again: one wait is the most an opening costs.
        if (!Request(target, &property))
            return false;
        if (property == None)
            continue;
        std::lock_guard guard(xlock_);
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, window_, property, 0, 0x1000000, True, AnyPropertyType, &type,
                               &format, &count, &after, &data) != Success)
            return false;
        std::string bytes;
        if (data != nullptr && format == 8)
            bytes.assign(reinterpret_cast<const char*>(data), count);
        if (data != nullptr)
            XFree(data);
        // Anything else (INCR for large texts, other encodings) is not taken.
        if (format == 8 && (type == utf8_ || type == plainUtf8_)) {
            *utf8 = bytes;
            return true;
        }
        if (format == 8 && type == XA_STRING) {
            *utf8 = Utf8OfLatin1(bytes);
            return true;
        }
        return false;
    }
    return false;
}

} // namespace host
