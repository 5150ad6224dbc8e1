// orbui against a window of another process, and how it reads its arguments.
#include "host/window/tests/PeerProcess.h"
#include "testing/TempRoot.h"
#include "tools/orbui/MessageName.h"

#include "host/window/Messages.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace host;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

std::string Drain(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(fd);
    return text;
}

Outcome Orbui(std::vector<std::string> args) {
    args.insert(args.begin(), ORBUI_PROGRAM);
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int out[2], err[2];
    Outcome run;
    if (pipe(out) != 0 || pipe(err) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    pid_t child = 0;
    int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        return run;
    }
    run.err = Drain(err[0]);
    run.out = Drain(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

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

    EXPECT_EQ(Orbui({"send", h, "WM_USER+1", "40", "2"}).out, "42\n");
    EXPECT_EQ(Orbui({"post", h, "0x404", "0", "0"}).exitCode, 0); // WM_USER+4: counted
    EXPECT_EQ(Orbui({"send", h, "wm_user+3", "0", "0"}).out, "1\n");
    EXPECT_EQ(Orbui({"text", h}).out, "ORB3S BackMon\n");

    auto closed = Orbui({"close", h});
    EXPECT_EQ(closed.exitCode, 0);
    EXPECT_TRUE(std::filesystem::exists(root.path() + "/closed"));
    EXPECT_EQ(peer.Wait(), 0);
    auto gone = Orbui({"text", h});
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_EQ(gone.err, "orbui: " + h + ": no such window\n");
}

TEST(Orbui, RefusesWhatItCannotDo) {
    orbtest::TempRoot root;
    host::windowtest::PeerProcess peer("OrbPeer", "Peer");
    ASSERT_NE(peer.hwnd(), nullptr);
    std::string h = Hex(peer.hwnd());
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{}, "orbui: no command (see --help)\n"},
        {{"frobnicate"}, "orbui: unknown command 'frobnicate' (see --help)\n"},
        {{"close"}, "orbui: close: needs HWND\n"},
        {{"text", "window"}, "orbui: 'window' is not a window handle\n"},
        {{"send", "0x7FFFFF", "WM_USER", "0", "0"}, "orbui: 0x007FFFFF: no such window\n"},
        {{"post", h, "WM_COPYDATA", "0", "0"}, "orbui: 'WM_COPYDATA' is not a message\n"},
        {{"post", h, "74", "0", "0"}, "orbui: 74: the message carries pointers and cannot be given here\n"},
        {{"post", h, "WM_USER", "x", "0"}, "orbui: parameters must be integers\n"},
        {{"post", h, "WM_USER"}, "orbui: post: needs HWND MSG WPARAM LPARAM (see --help)\n"},
    };
    for (const auto& c : cases) {
        auto run = Orbui(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
    }
    auto help = Orbui({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: orbui COMMAND", 0), 0u);
}

TEST(OrbuiArguments, MessagesByNameOrNumber) {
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
    EXPECT_EQ(orbui::ParseHandle("0x100000000"), std::nullopt);
    EXPECT_EQ(orbui::ParseInteger("-5"), -5);
}

} // namespace
