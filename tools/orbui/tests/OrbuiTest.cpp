// orbui against a window of another process, and how it reads its arguments.
#include "host/window/tests/PeerProcess.h"
#include "testing/RunProgram.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"
#include "tools/orbui/MessageName.h"

#include "host/window/Messages.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace host;

// Runs orbui against a window owned by another process and compares its exit status and output
// word for word. Those tests create a TempRoot before the peer process, then pass the peer's
// handle to orbui as text. The last test calls the parsing functions directly and needs no window.
orbtest::ProgramRun Orbui(const std::vector<std::string>& args) {
    return orbtest::RunProgram(ORBUI_PROGRAM, args);
}

// Must match the way orbui prints handles, since the expected output is built from it.
std::string Hex(HWND hwnd) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", HwndValue(hwnd));
    return text;
}

TEST(Orbui, ListsSendsPostsReadsAndClosesAWindowOfAnotherProcess) {
    orbtest::TempRoot root;
    host::windowtest::PeerProcess peer("ORB3V3SBackMon01WClass", "ORB3S BackMon");
    ASSERT_NE(peer.hwnd(), nullptr);
    std::string h = Hex(peer.hwnd());

    auto list = Orbui({"list"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.out,
              h + "\tORB3V3SBackMon01WClass\tORB3S BackMon\thidden\t" + std::to_string(peer.pid()) + "\n");

    // The peer answers this message with the sum of its two parameters, 40 + 2, which shows that
    // both arrive and that the result comes back.
    EXPECT_EQ(Orbui({"send", h, "WM_USER+1", "40", "2"}).out, "42\n");
    EXPECT_EQ(Orbui({"post", h, "0x404", "0", "0"}).exitCode, 0); // WM_USER+4: counted
    // Answers how many of the messages posted above were counted, so another such post before this
    // line would change the 1. The lower-case name also checks that case is ignored.
    EXPECT_EQ(Orbui({"send", h, "wm_user+3", "0", "0"}).out, "1\n");
    EXPECT_EQ(Orbui({"text", h}).out, "ORB3S BackMon\n");

    auto closed = Orbui({"close", h});
    EXPECT_EQ(closed.exitCode, 0);
    // Looked for before waiting on the peer: close returns only once the window has handled
    // WM_CLOSE, so the file must exist already.
    EXPECT_TRUE(std::filesystem::exists(root.path() + "/closed"));
    EXPECT_EQ(peer.Wait(), 0);
    // The peer has ended, so a handle that worked a moment ago must now be refused.
    auto gone = Orbui({"text", h});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_EQ(gone.err, "orbui: " + h + ": no such window\n");
}

// Titles are kept in the session's code page; list prints them in UTF-8 for the terminal.
TEST(Orbui, ListsTitlesInUtf8) {
    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
    // Set before the peer and orbui start, so that both inherit the same code page.
    environment.Set("ORB_CODEPAGE", "932");
    const std::string title = "\x83\x76\x83\x8A\x83\x93\x83\x5E"; // プリンタ in code page 932
    host::windowtest::PeerProcess peer("ORB3V3SBackMon01WClass", title.c_str());
    ASSERT_NE(peer.hwnd(), nullptr);
    auto list = Orbui({"list"});
    EXPECT_EQ(list.exitCode, 0);
    // The title's four characters take two bytes each in code page 932 and three each in UTF-8, so
    // 8 bytes become 12.
    EXPECT_EQ(list.out, Hex(peer.hwnd()) + "\tORB3V3SBackMon01WClass\t\u30d7\u30ea\u30f3\u30bf\thidden\t" +
                            std::to_string(peer.pid()) + "\n");
}

TEST(Orbui, RefusesWhatItCannotDo) {
    orbtest::TempRoot root;
    host::windowtest::PeerProcess peer("OrbPeer", "Peer");
    ASSERT_NE(peer.hwnd(), nullptr);
    std::string h = Hex(peer.hwnd());
    // Status 2 marks a command line refused by the option table, 1 a refusal by the command
    // itself. WM_COPYDATA fails as an unknown name, while its number, 74, is read and then stopped
    // by the pointer check.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string err;
    } cases[] = {
        {{}, 2, "orbui: a command is needed (see orbui --help)\n"},
        {{"frobnicate"}, 2, "orbui: unknown command 'frobnicate' (see orbui --help)\n"},
        {{"close"}, 2, "orbui: close needs HWND (see orbui --help)\n"},
        {{"post", h, "WM_USER"}, 2, "orbui: post needs HWND MSG WPARAM LPARAM (see orbui --help)\n"},
        {{"text", "window"}, 1, "orbui: 'window' is not a window handle\n"},
        {{"send", "0x7FFFFF", "WM_USER", "0", "0"}, 1, "orbui: 0x007FFFFF: no such window\n"},
        {{"post", h, "WM_COPYDATA", "0", "0"}, 1, "orbui: 'WM_COPYDATA' is not a message\n"},
        {{"post", h, "74", "0", "0"},
         1,
         "orbui: 74: the message carries pointers and cannot be given here\n"},
        {{"post", h, "WM_USER", "x", "0"}, 1, "orbui: parameters must be integers\n"},
    };
    for (const auto& c : cases) {
        auto run = Orbui(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.err;
        EXPECT_EQ(run.err, c.err);
        // Errors must stay off standard output, where a caller reads the result of send.
        EXPECT_EQ(run.out, "");
    }
    auto help = Orbui({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // rfind from position 0 can match only at the start, so this tests how the help begins.
    EXPECT_EQ(help.out.rfind("usage: orbui COMMAND", 0), 0u);
}

TEST(OrbuiArguments, MessagesByNameOrNumber) {
    // The refused cases cover an unknown name, a plus without a number, a negative number, one
    // above 0xFFFF (65535) and empty text.
    struct Case {
        const char* text;
        std::optional<UINT> expected;
    } cases[] = {
        {"WM_CLOSE", WM_CLOSE},
        {"wm_close", WM_CLOSE},
        {"WM_USER", WM_USER},
        {"WM_USER+150", WM_USER + 150},
        {"WM_APP+0x10", WM_APP + 16},
        {"1025", 1025},
        {"0x401", 0x401},
        {"WM_NOPE", std::nullopt},
        {"WM_USER+", std::nullopt},
        {"-1", std::nullopt},
        {"70000", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orbui::ParseMessage(c.text), c.expected) << c.text;
    EXPECT_EQ(orbui::ParseHandle("0x00400001"), 0x400001u);
    EXPECT_EQ(orbui::ParseHandle("0"), std::nullopt);
    // One more than the largest 32-bit value, which must be refused and not cut down to 0.
    EXPECT_EQ(orbui::ParseHandle("0x100000000"), std::nullopt);
    EXPECT_EQ(orbui::ParseInteger("-5"), -5);
}

} // namespace
