// The clipboard on the display: after a program of the session copies text, an X client converts the
// CLIPBOARD selection and gets it in the encodings it asks for.
#include "XvfbServer.h"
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
#include <optional>
#include <string>
#include <vector>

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

TEST(DisplayClipboard, AnXClientPastesWhatAProgramCopiedInItsCodePage) {
    displaytest::XvfbServer server;
    if (!server.running())
        GTEST_SKIP() << "no Xvfb could be started";
    orbtest::ScopedEnvironment environment;
    environment.Set("DISPLAY", server.display().c_str());
    environment.Set("ORB_DISPLAY", nullptr);
    XClient client(server.display());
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
        environment.Set("ORB_CODEPAGE", codePage);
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

} // namespace
