// The clipboard on the display: after a program of the session copies text, an X client converts the
// CLIPBOARD selection and gets it in the encodings it asks for; after an X client copies text, a
// program of the session reads it in its code page.
#include "host/window/Clipboard.h"
#include "XvfbServer.h"
#include "host/base/GlobalMemory.h"
#include "host/dialog/RichEdit.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "testing/ChildProcess.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>

namespace {

// An X client of the test's own with a window to receive conversions on.
class XClient {
public:
    explicit XClient(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
        if (x_ == nullptr)
            return;
        window_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 1, 1, 0, 0, 0);
        clipboard_ = Atom("CLIPBOARD");
    }
    ~XClient() {
        if (x_ != nullptr)
            XCloseDisplay(x_);
    }
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool open() const { return x_ != nullptr; }
    ::Atom Atom(const char* name) { return XInternAtom(x_, name, False); }
    ::Window Owner() { return XGetSelectionOwner(x_, clipboard_); }
    void TakeClipboard() {
        XSetSelectionOwner(x_, clipboard_, window_, CurrentTime);
        XFlush(x_);
    }
    bool OwnsClipboard() { return Owner() == window_; }

    struct Answer {
        bool refused = true;
        ::Atom type = None;
        int format = 0;
        std::string bytes;
        std::vector<::Atom> atoms; // format 32
    };
    // Converts CLIPBOARD to target and waits for the owner's answer.
    std::optional<Answer> Convert(::Atom target) {
        ::Atom property = Atom("ORB_TEST_PASTE");
        XConvertSelection(x_, clipboard_, target, property, window_, CurrentTime);
        XFlush(x_);
        for (int i = 0; i < 250; ++i) {
            XEvent event;
            if (!XCheckTypedWindowEvent(x_, window_, SelectionNotify, &event)) {
                usleep(20000);
                continue;
            }
            Answer answer;
            if (event.xselection.property == None)
                return answer;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            XGetWindowProperty(x_, window_, property, 0, 1 << 20, True, AnyPropertyType, &answer.type,
                               &answer.format, &count, &after, &data);
            answer.refused = false;
            if (answer.format == 8)
                answer.bytes.assign(reinterpret_cast<const char*>(data), count);
            if (answer.format == 32)
                answer.atoms.assign(reinterpret_cast<const unsigned long*>(data),
                                    reinterpret_cast<const unsigned long*>(data) + count);
            if (data != nullptr)
                XFree(data);
            return answer;
        }
        return std::nullopt; // no answer at all
    }

private:
    Display* x_;
    ::Window window_ = 0;
    ::Atom clipboard_ = None;
};

// The program with its rich edit control, under the code page given.
class CopyingProgram {
public:
    explicit CopyingProgram() : process_(CLIPBOARD_PROGRAM, {}) {
        std::string line = process_.ReadLine();
        if (!line.empty())
            edit_ = host::HwndFromValue(static_cast<host::DWORD>(std::stoul(line)));
    }
    host::HWND edit() const { return edit_; }
    // Sets the text, selects all of it and copies it, by messages to the control.
    void Copy(const std::string& text) {
        host::SetWindowTextA(edit_, text.c_str());
        host::SendMessageA(edit_, host::EM_SETSEL, 0, -1);
        host::SendMessageA(edit_, host::WM_COPY, 0, 0);
    }

private:
    orbtest::ChildProcess process_;
    host::HWND edit_ = nullptr;
};

// Each test on an X server of its own, which this process and the programs it starts use.
class DisplayClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        if (!server_.running())
            GTEST_SKIP() << "no Xvfb could be started";
        environment_.Set("DISPLAY", server_.display().c_str());
        environment_.Set("ORB_DISPLAY", nullptr);
    }

    displaytest::XvfbServer server_;
    orbtest::ScopedEnvironment environment_;
};

TEST_F(DisplayClipboard, AnXClientPastesWhatAProgramCopiedInItsCodePage) {
    XClient client(server_.display());
    ASSERT_TRUE(client.open());
    ::Atom utf8 = client.Atom("UTF8_STRING"), plain = client.Atom("text/plain;charset=utf-8"),
           text = client.Atom("TEXT"), targets = client.Atom("TARGETS");
    struct Case {
        const char* codePage;
        std::string copied; // in the code page
        ::Atom target;
        bool refused;
        ::Atom type;
        std::string expected;
    } cases[] = {
        {"1252", "Caf\xE9 au lait", utf8, false, utf8, "Caf\xC3\xA9 au lait"},
        {"1252", "Caf\xE9 au lait", plain, false, plain, "Caf\xC3\xA9 au lait"},
        {"1252", "Caf\xE9 au lait", XA_STRING, false, XA_STRING, "Caf\xE9 au lait"},
        {"1252", "Caf\xE9 au lait", text, false, XA_STRING, "Caf\xE9 au lait"},
        // "トナー残量" in code page 932 and in UTF-8; Latin-1 has none of it.
        {"932", "\x83\x67\x83\x69\x81\x5B\x8E\x63\x97\xCA", utf8, false, utf8,
         "\xE3\x83\x88\xE3\x83\x8A\xE3\x83\xBC\xE6\xAE\x8B\xE9\x87\x8F"},
        {"932", "\x83\x67\x83\x69\x81\x5B\x8E\x63\x97\xCA", text, false, utf8,
         "\xE3\x83\x88\xE3\x83\x8A\xE3\x83\xBC\xE6\xAE\x8B\xE9\x87\x8F"},
        {"932", "\x83\x67\x83\x69\x81\x5B\x8E\x63\x97\xCA", XA_STRING, true, None, ""},
        {"932", "\x83\x67\x83\x69\x81\x5B\x8E\x63\x97\xCA", client.Atom("image/png"), true, None, ""},
    };
    for (const char* codePage : {"1252", "932"}) {
        // A session of its own for each program: in one session the next program may take the ended one's
        // slot, and this process's first message over its old link to that slot would be lost.
        orbtest::TempRoot root;
        environment_.Set("ORB_CODEPAGE", codePage);
        CopyingProgram program;
        ASSERT_NE(program.edit(), nullptr);
        bool copied = false;
        for (const auto& c : cases) {
            if (std::string(c.codePage) != codePage)
                continue;
            if (!copied) {
                program.Copy(c.copied);
                copied = true;
                ASSERT_NE(client.Owner(), static_cast<::Window>(None)) << codePage;
                auto offered = client.Convert(targets);
                ASSERT_TRUE(offered && !offered->refused) << codePage;
                EXPECT_NE(std::find(offered->atoms.begin(), offered->atoms.end(), utf8),
                          offered->atoms.end());
                bool string = std::find(offered->atoms.begin(), offered->atoms.end(),
                                        static_cast<::Atom>(XA_STRING)) != offered->atoms.end();
                EXPECT_EQ(string, std::string(codePage) == "1252")
                    << "STRING only where Latin-1 has the text";
            }
            auto answer = client.Convert(c.target);
            ASSERT_TRUE(answer.has_value()) << codePage << " target " << c.target << ": no answer";
            EXPECT_EQ(answer->refused, c.refused) << codePage << " target " << c.target;
            EXPECT_EQ(answer->type, c.type) << codePage << " target " << c.target;
            EXPECT_EQ(answer->bytes, c.expected) << codePage << " target " << c.target;
        }
        // Another program takes CLIPBOARD; the next copy claims it again.
        client.TakeClipboard();
        EXPECT_TRUE(client.OwnsClipboard());
        program.Copy("Ready");
        EXPECT_FALSE(client.OwnsClipboard());
        auto again = client.Convert(utf8);
        ASSERT_TRUE(again && !again->refused);
        EXPECT_EQ(again->bytes, "Ready");
    }
}

// An X client that owns CLIPBOARD with text: it answers UTF8_STRING with utf8 and STRING with latin1
// where they are given (refusing the rest), or never answers at all when `answers` is false.
class XOwner {
public:
    XOwner(const std::string& display, std::optional<std::string> utf8, std::optional<std::string> latin1,
           bool answers)
        : x_(XOpenDisplay(display.c_str())), utf8Text_(std::move(utf8)), latin1Text_(std::move(latin1)) {
        if (x_ == nullptr)
            return;
        window_ = XCreateSimpleWindow(x_, DefaultRootWindow(x_), 0, 0, 1, 1, 0, 0, 0);
        utf8_ = XInternAtom(x_, "UTF8_STRING", False);
        XSetSelectionOwner(x_, XInternAtom(x_, "CLIPBOARD", False), window_, CurrentTime);
        XSync(x_, False);
        if (answers)
            thread_ = std::thread([this] { Serve(); });
    }
    ~XOwner() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (x_ != nullptr)
            XCloseDisplay(x_);
    }
    XOwner(const XOwner&) = delete;
    XOwner& operator=(const XOwner&) = delete;

    bool open() const { return x_ != nullptr; }

private:
    void Serve() {
        while (!stop_) {
            if (XPending(x_) == 0) {
                pollfd fd{ConnectionNumber(x_), POLLIN, 0};
                poll(&fd, 1, 50);
                continue;
            }
            XEvent event;
            XNextEvent(x_, &event);
            if (event.type == SelectionRequest)
                Answer(event.xselectionrequest);
        }
    }
    void Answer(const XSelectionRequestEvent& request) {
        const std::optional<std::string>* text = request.target == utf8_       ? &utf8Text_
                                                 : request.target == XA_STRING ? &latin1Text_
                                                                               : nullptr;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        if (text != nullptr && text->has_value()) {
            XChangeProperty(x_, request.requestor, request.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>((*text)->data()),
                            static_cast<int>((*text)->size()));
            reply.xselection.property = request.property;
        }
        XSendEvent(x_, request.requestor, False, NoEventMask, &reply);
        XFlush(x_);
    }

    Display* x_;
    std::optional<std::string> utf8Text_, latin1Text_;
    ::Window window_ = 0;
    ::Atom utf8_ = None;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::string Hex(const std::string& bytes) {
    std::string out;
    char digits[3];
    for (unsigned char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", c);
        out += digits;
    }
    return out;
}

// Puts CF_TEXT on the session's clipboard from this process (which has no display of its own).
void PutSessionText(const std::string& text) {
    ASSERT_TRUE(host::OpenClipboard(nullptr));
    host::EmptyClipboard();
    host::HGLOBAL block = host::GlobalAlloc(host::GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(host::GlobalLock(block), text.c_str(), text.size() + 1);
    host::GlobalUnlock(block);
    EXPECT_NE(host::SetClipboardData(host::CF_TEXT, block), nullptr);
    ASSERT_TRUE(host::CloseClipboard());
}

TEST_F(DisplayClipboard, AProgramReadsWhatAnXClientCopiedInItsCodePage) {
    struct Case {
        const char* name;
        const char* codePage;
        std::optional<std::string> utf8, latin1; // what the owner answers, where it does
        bool answers;
        std::string expected; // the reader's CF_TEXT
    } cases[] = {
        // "トナー残量 OK": Shift-JIS in 932.
        {"Japanese in 932", "932", "\xE3\x83\x88\xE3\x83\x8A\xE3\x83\xBC\xE6\xAE\x8B\xE9\x87\x8F OK",
         std::nullopt, true, "\x83\x67\x83\x69\x81\x5B\x8E\x63\x97\xCA OK"},
        // "Café トナー": what 1252 lacks becomes '?'.
        {"Latin in 1252", "1252", "Caf\xC3\xA9 \xE3\x83\x88\xE3\x83\x8A\xE3\x83\xBC", std::nullopt, true,
         "Caf\xE9 ???"},
        {"STRING only", "1252", std::nullopt, "Caf\xE9", true, "Caf\xE9"},
        {"refuses both", "1252", std::nullopt, std::nullopt, true, "Session text"},
        {"never answers", "1252", "Ignored", std::nullopt, false, "Session text"},
    };
    for (const auto& c : cases) {
        orbtest::TempRoot root;
        environment_.Set("ORB_CODEPAGE", c.codePage);
        PutSessionText("Session text");
        XOwner owner(server_.display(), c.utf8, c.latin1, c.answers);
        ASSERT_TRUE(owner.open());
        orbtest::ChildProcess reader(CLIPBOARD_PROGRAM, {"paste"});
        EXPECT_EQ(reader.ReadLine(), Hex(c.expected)) << c.name;
        EXPECT_EQ(reader.Wait(), 0) << c.name;
    }
}

TEST_F(DisplayClipboard, WhatTheSessionCopiedLastIsReadFromTheSession) {
    orbtest::TempRoot root;
    // An X client copied first; then a program of the session copied in 932, and its presenter claimed
    // CLIPBOARD.
    XOwner owner(server_.display(), std::string("From X"), std::nullopt, true);
    ASSERT_TRUE(owner.open());
    environment_.Set("ORB_CODEPAGE", "932");
    CopyingProgram program;
    ASSERT_NE(program.edit(), nullptr);
    const std::string toner = "\x83\x67\x83\x69\x81\x5B"; // "トナー"
    program.Copy(toner);
    // The reader in 1252 converts nothing from the display, since the owner is marked as the session's:
    // it gets the session's CF_TEXT as it was put (through UTF-8 it would be "???").
    environment_.Set("ORB_CODEPAGE", "1252");
    orbtest::ChildProcess reader(CLIPBOARD_PROGRAM, {"paste"});
    EXPECT_EQ(reader.ReadLine(), Hex(toner));
    EXPECT_EQ(reader.Wait(), 0);
}

} // namespace
