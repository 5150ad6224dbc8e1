// The session's clipboard: who may open it, who owns the data, which formats it converts between, and
// what another process of the session sees of it.
#include "host/window/tests/WindowTestSupport.h"

#include "host/base/LastError.h"
#include "host/window/Clipboard.h"
#include "host/window/ClipboardWatch.h"
#include "testing/ChildProcess.h"
#include "testing/ScopedEnvironment.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace host::windowtest {
namespace {

HGLOBAL Block(const void* data, std::size_t size) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    return block;
}
HGLOBAL TextBlock(const std::string& text) {
    return Block(text.c_str(), text.size() + 1);
}
HGLOBAL WideBlock(const std::u16string& text) {
    return Block(text.c_str(), (text.size() + 1) * sizeof(char16_t));
}
std::string BytesOf(HANDLE block) {
    if (block == nullptr)
        return "(none)";
    auto* data = static_cast<const char*>(GlobalLock(block));
    std::string bytes(data, GlobalSize(block));
    GlobalUnlock(block);
    return bytes;
}
std::string Hex(const std::string& bytes) {
    std::string hex;
    char two[3];
    for (unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}
// Puts the data under their formats for window, as a program copying does.
void Put(HWND window, const std::vector<std::pair<UINT, HGLOBAL>>& data) {
    ASSERT_TRUE(OpenClipboard(window));
    ASSERT_TRUE(EmptyClipboard());
    for (auto [format, block] : data)
        ASSERT_EQ(SetClipboardData(format, block), block);
    ASSERT_TRUE(CloseClipboard());
}

using Clipboard = WindowTest;

TEST_F(Clipboard, WhatNeedsTheClipboardOpenFailsWithoutIt) {
    HWND window = Make();
    HGLOBAL spare = TextBlock("x"); // the caller's still: no clipboard took it
    struct Case {
        const char* call;
        std::function<bool()> fails;
    } cases[] = {
        {"CloseClipboard", [] { return !CloseClipboard(); }},
        {"EmptyClipboard", [] { return !EmptyClipboard(); }},
        {"SetClipboardData", [&] { return SetClipboardData(CF_TEXT, spare) == nullptr; }},
        {"GetClipboardData", [] { return GetClipboardData(CF_TEXT) == nullptr; }},
        {"EnumClipboardFormats", [] { return EnumClipboardFormats(0) == 0; }},
    };
    Put(window, {{CF_TEXT, TextBlock("there")}});
    for (bool openedByAnotherThread : {false, true}) {
        if (openedByAnotherThread) {
            ASSERT_TRUE(OpenClipboard(window));
        }
        for (const auto& c : cases) {
            bool failed = false;
            DWORD error = 0;
            // While this thread has it open, another thread of the process has not.
            auto attempt = [&] {
                SetLastError(0);
                failed = c.fails();
                error = GetLastError();
            };
            if (openedByAnotherThread)
                std::thread(attempt).join();
            else
                attempt();
            EXPECT_TRUE(failed) << c.call;
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN)) << c.call;
        }
    }
    ASSERT_TRUE(CloseClipboard());
    GlobalFree(spare);
    // The queries that need no opening see what was put.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GetClipboardOwner(), window);
}

TEST_F(Clipboard, OneWindowOfOneThreadHasItOpenAtATime) {
    HWND first = Make(), second = Make();
    ASSERT_TRUE(OpenClipboard(first));
    struct Case {
        const char* who;
        std::function<BOOL()> open;
        BOOL opened;
        DWORD error;
    } cases[] = {
        {"the same window again", [&] { return OpenClipboard(first); }, TRUE, 0},
        {"another window", [&] { return OpenClipboard(second); }, FALSE, ERROR_ACCESS_DENIED},
        {"no window", [] { return OpenClipboard(nullptr); }, FALSE, ERROR_ACCESS_DENIED},
        {"the same window from another thread",
         [&] {
             BOOL opened = TRUE;
             DWORD error = 0;
             std::thread([&] {
                 opened = OpenClipboard(first);
                 error = GetLastError();
             }).join();
             SetLastError(error);
             return opened;
         },
         FALSE, ERROR_ACCESS_DENIED},
        {"a window that does not exist", [] { return OpenClipboard(HwndFromValue(0x7FFFF)); }, FALSE,
         ERROR_INVALID_WINDOW_HANDLE},
    };
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(c.open(), c.opened) << c.who;
        EXPECT_EQ(GetLastError(), c.error) << c.who;
    }
    // Opening twice does not nest: one close closes it, and then the other window may open it.
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_TRUE(OpenClipboard(second));
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(Clipboard, EmptyingMakesTheOpenerTheOwnerAndTheClipboardOwnsTheBlocks) {
    HWND first = Make(), second = Make();
    HGLOBAL text = TextBlock("Toner low");
    Put(first, {{CF_TEXT, text}, {0xC123, TextBlock("opaque")}});
    EXPECT_EQ(GetClipboardOwner(), first);

    // Within the opening that put it, the block given is the one answered; later openings get blocks of
    // the clipboard's own with the same bytes.
    ASSERT_TRUE(OpenClipboard(second));
    HANDLE again = GetClipboardData(CF_TEXT);
    EXPECT_EQ(BytesOf(again), std::string("Toner low", 10));
    EXPECT_EQ(GetClipboardData(CF_TEXT), again);
    EXPECT_EQ(BytesOf(GetClipboardData(0xC123)), std::string("opaque", 7));
    // Putting a format again replaces it, without emptying: the owner stays.
    HGLOBAL replaced = TextBlock("Paper out");
    EXPECT_EQ(SetClipboardData(CF_TEXT, replaced), replaced);
    EXPECT_EQ(GetClipboardData(CF_TEXT), replaced);
    SetLastError(0);
    EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardOwner(), first);

    ASSERT_TRUE(OpenClipboard(second));
    EXPECT_EQ(BytesOf(GetClipboardData(CF_TEXT)), std::string("Paper out", 10));
    ASSERT_TRUE(EmptyClipboard());
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    EXPECT_EQ(EnumClipboardFormats(0), 0u);
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardOwner(), second);
    EXPECT_EQ(CountClipboardFormats(), 0);
    // An owner that is gone is no owner.
    DestroyWindow(second);
    EXPECT_EQ(GetClipboardOwner(), nullptr);
}

TEST_F(Clipboard, TextFormatsConvertByTheCodePageOfThePutter) {
    struct Case {
        const char* codePage;
        UINT put;
        std::string bytes; // without the NUL
        UINT asked;
        std::string expected; // with the NUL
    } cases[] = {
        {"1252", CF_TEXT, "Caf\xE9", CF_UNICODETEXT, std::string("C\0a\0f\0\xE9\0\0\0", 10)},
        {"1252", CF_TEXT, "Caf\xE9", CF_OEMTEXT, std::string("Caf\xE9\0", 5)},
        {"932", CF_TEXT, "\x83\x67\x83\x69\x81\x5B", CF_UNICODETEXT,
         std::string("\xC8\x30\xCA\x30\xFC\x30\0\0", 8)},
        {"932", CF_UNICODETEXT, std::string("\xC8\x30\xCA\x30\xFC\x30", 6), CF_TEXT,
         std::string("\x83\x67\x83\x69\x81\x5B\0", 7)},
        {"932", CF_UNICODETEXT, std::string("\xC8\x30\xCA\x30\xFC\x30", 6), CF_OEMTEXT,
         std::string("\x83\x67\x83\x69\x81\x5B\0", 7)},
        // What the code page lacks becomes the default character.
        {"1252", CF_UNICODETEXT, std::string("\xC8\x30\xCA\x30", 4), CF_TEXT, std::string("??\0", 3)},
    };
    HWND window = Make();
    for (const auto& c : cases) {
        std::string label =
            std::string(c.codePage) + ": " + std::to_string(c.put) + " as " + std::to_string(c.asked);
        {
            orbtest::ScopedEnvironment environment;
            environment.Set("ORB_CODEPAGE", c.codePage);
            std::string terminated = c.bytes + std::string(c.put == CF_UNICODETEXT ? 2 : 1, '\0');
            Put(window, {{c.put, Block(terminated.data(), terminated.size())}});
        }
        // Read under the other code page: the text keeps the code page it was put in.
        orbtest::ScopedEnvironment environment;
        environment.Set("ORB_CODEPAGE", std::string(c.codePage) == "932" ? "1252" : "932");
        EXPECT_TRUE(IsClipboardFormatAvailable(c.asked)) << label;
        ASSERT_TRUE(OpenClipboard(window));
        HANDLE first = GetClipboardData(c.asked);
        EXPECT_EQ(Hex(BytesOf(first)), Hex(c.expected)) << label;
        EXPECT_EQ(GetClipboardData(c.asked), first) << label << ": converted once per opening";
        ASSERT_TRUE(CloseClipboard());
    }
}

TEST_F(Clipboard, FormatsListInTheOrderPutAndThenTheConvertedOnes) {
    HWND window = Make();
    Put(window, {{0xC123, TextBlock("opaque")}, {CF_UNICODETEXT, WideBlock(u"Ready")}});
    EXPECT_EQ(CountClipboardFormats(), 4);
    for (UINT format : {0xC123u, CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT})
        EXPECT_TRUE(IsClipboardFormatAvailable(format)) << format;
    EXPECT_FALSE(IsClipboardFormatAvailable(2));
    ASSERT_TRUE(OpenClipboard(window));
    std::vector<UINT> listed;
    for (UINT format = EnumClipboardFormats(0); format != 0; format = EnumClipboardFormats(format))
        listed.push_back(format);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(listed, (std::vector<UINT>{0xC123, CF_UNICODETEXT, CF_TEXT, CF_OEMTEXT}));
    EXPECT_EQ(BytesOf(GetClipboardData(CF_TEXT)), std::string("Ready", 6));
    ASSERT_TRUE(CloseClipboard());
    // Opaque data alone convert to nothing.
    Put(window, {{0xC124, TextBlock("only")}});
    EXPECT_EQ(CountClipboardFormats(), 1);
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(Clipboard, ADamagedFileIsAnEmptyClipboard) {
    HWND window = Make();
    Put(window, {{CF_TEXT, TextBlock("Ready")}});
    std::string file = root_.path() + "/run/desktop/clipboard";
    for (std::string damage : {std::string("ORBCLIP1\x01\0\0\0", 12),
                               std::string("ORBCLIP1") + std::string(12, '\xFF'), std::string("garbage")}) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << damage;
        EXPECT_EQ(CountClipboardFormats(), 0) << Hex(damage);
        ASSERT_TRUE(OpenClipboard(window));
        EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
        ASSERT_TRUE(CloseClipboard());
    }
}

TEST_F(Clipboard, AChangeThatCannotBeWrittenClosesWithAFailureAndChangesNothing) {
    HWND window = Make();
    Put(window, {{CF_TEXT, TextBlock("Ready")}});
    // The new content is written beside the old one first: a directory in its place stops it.
    std::filesystem::create_directory(root_.path() + "/run/desktop/clipboard.new");
    ASSERT_TRUE(OpenClipboard(window));
    ASSERT_TRUE(EmptyClipboard());
    ASSERT_NE(SetClipboardData(CF_TEXT, TextBlock("Paper out")), nullptr);
    SetLastError(0);
    EXPECT_FALSE(CloseClipboard());
    EXPECT_NE(GetLastError(), 0u);
    // Closed all the same, with what was there before.
    ASSERT_TRUE(OpenClipboard(window));
    EXPECT_EQ(BytesOf(GetClipboardData(CF_TEXT)), std::string("Ready", 6));
    EXPECT_TRUE(CloseClipboard());
}

TEST_F(Clipboard, TheWatcherHearsOfChangesThisProcessPublishes) {
    std::vector<bool> heard;
    SetClipboardWatcher([&](bool holdsText) { heard.push_back(holdsText); });
    HWND window = Make();
    Put(window, {{CF_TEXT, TextBlock("Ready")}});
    ASSERT_TRUE(OpenClipboard(window)); // no change: nothing to tell
    ASSERT_TRUE(CloseClipboard());
    Put(window, {{0xC123, TextBlock("opaque")}});
    SetClipboardWatcher(nullptr);
    Put(window, {{CF_TEXT, TextBlock("Ready")}});
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    std::string text;
    EXPECT_TRUE(ClipboardTextAsUtf8(&text));
    EXPECT_EQ(text, "Ready");
}

// Across processes of the session.

class ClipboardPeer {
public:
    explicit ClipboardPeer(const std::vector<std::string>& arguments)
        : process_(ORB_CLIPBOARD_PEER, arguments), line_(process_.ReadLine()) {}
    const std::string& line() const { return line_; }
    // Kills it and waits until it is gone, with its locks and its windows.
    void Kill() {
        process_.Kill();
        process_.Wait();
    }

private:
    orbtest::ChildProcess process_;
    std::string line_;
};

std::string PeerGets(UINT format) {
    ClipboardPeer peer({"get", std::to_string(format)});
    return peer.line();
}

TEST_F(Clipboard, AnotherProcessReadsWhatOneProcessPut) {
    // Put here, read there (converted there too).
    Put(Make(), {{CF_TEXT, TextBlock("Caf\xE9")}});
    EXPECT_EQ(PeerGets(CF_TEXT), "436166e900");
    EXPECT_EQ(PeerGets(CF_UNICODETEXT), "430061006600e9000000");
    EXPECT_EQ(PeerGets(0xC123), "none");

    // Put there, read here; the owner is the other process's window while it lives.
    ClipboardPeer putter({"put", "Paper out"});
    ASSERT_FALSE(putter.line().empty());
    HWND peerWindow = HwndFromValue(static_cast<DWORD>(std::stoul(putter.line())));
    EXPECT_EQ(GetClipboardOwner(), peerWindow);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(BytesOf(GetClipboardData(CF_TEXT)), std::string("Paper out", 10));
    ASSERT_TRUE(CloseClipboard());
    putter.Kill();
    EXPECT_EQ(GetClipboardOwner(), nullptr);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT)) << "the data outlive their owner";
}

TEST_F(Clipboard, AProcessThatHasItOpenKeepsOthersOutUntilItEndsAndItsHalfChangeIsLost) {
    HWND window = Make();
    Put(window, {{CF_TEXT, TextBlock("Ready")}});
    ClipboardPeer holder({"hold", "Paper out"});
    ASSERT_EQ(holder.line(), "open");
    SetLastError(0);
    EXPECT_FALSE(OpenClipboard(window));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(PeerGets(CF_TEXT), "denied");
    // Ended while open: the lock goes with the process, and what it had not closed was never published.
    holder.Kill();
    ASSERT_TRUE(OpenClipboard(window));
    EXPECT_EQ(BytesOf(GetClipboardData(CF_TEXT)), std::string("Ready", 6));
    ASSERT_TRUE(CloseClipboard());
    EXPECT_EQ(GetClipboardOwner(), window);
}

} // namespace
} // namespace host::windowtest
