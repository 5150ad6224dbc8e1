// Windows of several processes of one desktop session: finding, messaging, closing, and processes
// that die or misbehave.
#include "host/window/tests/PeerProcess.h"
#include "host/window/tests/WindowTestSupport.h"

#include "host/base/LastError.h"
#include "host/base/Root.h"
#include "host/kernel/Thread.h"
#include "host/window/Desktop.h"
#include "host/window/DesktopProtocol.h"

#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace host::windowtest {
namespace {

constexpr const char* BackMonClass = "ORB3V3SBackMon01WClass";
constexpr const char* BackMonTitle = "ORB3S BackMon";

using DesktopSession = WindowTest;

TEST_F(DesktopSession, AnotherProcessFindsAWindowByClassAndTitleAndLearnsItsOwner) {
    PeerProcess peer(BackMonClass, BackMonTitle);
    ASSERT_NE(peer.hwnd(), nullptr);
    struct Case {
        const char* className;
        const char* title;
        bool found;
    } cases[] = {
        {BackMonClass, BackMonTitle, true},     {BackMonClass, nullptr, true},
        {nullptr, BackMonTitle, true},          {"orb3v3sbackmon01wclass", "orb3s backmon", true},
        {BackMonClass, "Another title", false}, {"OtherClass", nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindWindowA(c.className, c.title), c.found ? peer.hwnd() : nullptr)
            << (c.className ? c.className : "(any)") << " / " << (c.title ? c.title : "(any)");
    DWORD pid = 0;
    EXPECT_NE(GetWindowThreadProcessId(peer.hwnd(), &pid), 0u);
    EXPECT_EQ(pid, static_cast<DWORD>(peer.pid()));
    char text[64];
    EXPECT_EQ(GetClassNameA(peer.hwnd(), text, sizeof text), 22);
    EXPECT_STREQ(text, BackMonClass);
    EXPECT_EQ(GetWindowTextA(peer.hwnd(), text, sizeof text), 13);
    EXPECT_STREQ(text, BackMonTitle);
    EXPECT_TRUE(IsWindow(peer.hwnd()));
    EXPECT_FALSE(IsWindowVisible(peer.hwnd()));
    EXPECT_TRUE(IsIconic(peer.hwnd()));
    bool listed = false;
    EnumWindows(
        [](HWND hwnd, LPARAM target) {
            if (hwnd == reinterpret_cast<HWND>(target))
                return FALSE;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(peer.hwnd()))
        ? listed = false
        : listed = true;
    EXPECT_TRUE(listed);
}

TEST_F(DesktopSession, CopyDataCarriesItsIdentifierAndBlockAndReturnsTheReceiversResult) {
    PeerProcess peer(BackMonClass, BackMonTitle);
    ASSERT_NE(peer.hwnd(), nullptr);
    HWND me = Make();
    std::vector<unsigned char> big(1 << 20, 1);
    struct Case {
        ULONG_PTR id;
        std::vector<unsigned char> block;
        LRESULT expected;
    } cases[] = {
        {10, {9, 0}, 10 * 1000 + 9},
        {10, {8, 0}, 10 * 1000 + 8},
        {10, {}, 10 * 1000},
        {3, big, 3 * 1000 + (1 << 20)},
    };
    for (auto& c : cases) {
        COPYDATASTRUCT data{c.id, static_cast<DWORD>(c.block.size()),
                            c.block.empty() ? nullptr : c.block.data()};
        EXPECT_EQ(SendMessageA(peer.hwnd(), WM_COPYDATA, reinterpret_cast<WPARAM>(me),
                               reinterpret_cast<LPARAM>(&data)),
                  c.expected);
    }
    EXPECT_FALSE(PostMessageA(peer.hwnd(), WM_COPYDATA, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY));
}

TEST_F(DesktopSession, SendingCloseReturnsOnlyAfterTheOtherProcessHandledIt) {
    PeerProcess peer(BackMonClass, BackMonTitle);
    ASSERT_NE(peer.hwnd(), nullptr);
    auto marker = root_.path() + "/closed";
    EXPECT_FALSE(std::filesystem::exists(marker));
    SendMessageA(peer.hwnd(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_FALSE(IsWindow(peer.hwnd()));
    EXPECT_EQ(FindWindowA(BackMonClass, nullptr), nullptr);
    EXPECT_EQ(peer.Wait(), 0);
}

TEST_F(DesktopSession, TheWindowsOfAKilledProcessAreDeadAndMessagesToThemFailAtOnce) {
    PeerProcess peer(BackMonClass, BackMonTitle);
    HWND h = peer.hwnd();
    ASSERT_TRUE(IsWindow(h));
    EXPECT_EQ(SendMessageA(h, WM_USER + 1, 2, 3), 5); // a link to it exists now
    peer.Kill();
    peer.Wait();
    EXPECT_FALSE(IsWindow(h));
    SetLastError(0);
    EXPECT_EQ(SendMessageA(h, WM_USER + 1, 2, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(PostMessageA(h, WM_CLOSE, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(FindWindowA(BackMonClass, nullptr), nullptr);
    EXPECT_EQ(GetWindowThreadProcessId(h, nullptr), 0u);
}

// A process that takes the slot of one that ended gets the very first message sent to it, although this
// thread still holds its link to the slot's former owner.
TEST_F(DesktopSession, AProcessInTheSlotOfAnEndedOneGetsTheFirstMessage) {
    PeerProcess first(BackMonClass, BackMonTitle);
    ASSERT_EQ(SendMessageA(first.hwnd(), WM_USER + 1, 2, 3), 5); // this thread links to its slot now
    first.Kill();
    first.Wait();
    PeerProcess second(BackMonClass, BackMonTitle);
    ASSERT_EQ(Desktop::SlotOf(second.hwnd()), Desktop::SlotOf(first.hwnd())); // the freed slot is taken again
    EXPECT_EQ(SendMessageA(second.hwnd(), WM_USER + 1, 2, 3), 5);
    // Handles stay unique across the slot's owners: the ended process's window is no window.
    EXPECT_NE(second.hwnd(), first.hwnd());
    EXPECT_FALSE(IsWindow(first.hwnd()));
    EXPECT_TRUE(SetWindowTextA(second.hwnd(), "Second"));
    char text[16] = {};
    EXPECT_EQ(GetWindowTextA(second.hwnd(), text, sizeof text), 6);
}

TEST_F(DesktopSession, ASendFailsWhenTheReceiverDiesWhileHandlingIt) {
    PeerProcess peer(BackMonClass, BackMonTitle);
    ASSERT_NE(peer.hwnd(), nullptr);
    SetLastError(0);
    EXPECT_EQ(SendMessageA(peer.hwnd(), WM_USER + 2, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    peer.Wait();
    EXPECT_FALSE(IsWindow(peer.hwnd()));
}

TEST_F(DesktopSession, UserMessagesTextAndStateCrossBothWays) {
    HWND me = Make();
    Pump();
    PeerProcess peer("OrbPeer", "First", me);
    ASSERT_NE(peer.hwnd(), nullptr);
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, WM_USER + 5, WM_USER + 5));
    EXPECT_EQ(msg.hwnd, me);
    EXPECT_EQ(msg.wParam, 42u);
    EXPECT_EQ(msg.lParam, 43);

    EXPECT_EQ(SendMessageA(peer.hwnd(), WM_USER + 1, 40, 2), 42);
    DWORD_PTR result = 0;
    EXPECT_EQ(SendMessageTimeoutA(peer.hwnd(), WM_USER + 1, 1, 1, SMTO_ABORTIFHUNG, 5000, &result), 1);
    EXPECT_EQ(result, 2u);

    EXPECT_TRUE(SetWindowTextA(peer.hwnd(), "Second"));
    char text[4] = "xxx";
    EXPECT_EQ(GetWindowTextA(peer.hwnd(), text, sizeof text), 3); // truncated to the room given
    EXPECT_STREQ(text, "Sec");
    char whole[32];
    EXPECT_EQ(SendMessageA(peer.hwnd(), WM_GETTEXT, sizeof whole, reinterpret_cast<LPARAM>(whole)), 6);
    EXPECT_STREQ(whole, "Second");

    EXPECT_FALSE(ShowWindow(peer.hwnd(), SW_RESTORE));
    EXPECT_TRUE(IsWindowVisible(peer.hwnd()));
    EXPECT_FALSE(IsIconic(peer.hwnd()));
    EXPECT_FALSE(EnableWindow(peer.hwnd(), FALSE));
    EXPECT_FALSE(IsWindowEnabled(peer.hwnd()));
    // The peer's window stays the active one of its thread while ours has the foreground; made the
    // foreground again, it still comes to the top.
    EXPECT_TRUE(SetForegroundWindow(me));
    EXPECT_EQ(GetWindow(me, GW_HWNDFIRST), me);
    EXPECT_TRUE(SetForegroundWindow(peer.hwnd()));
    EXPECT_EQ(GetForegroundWindow(), peer.hwnd());
    EXPECT_EQ(GetWindow(me, GW_HWNDFIRST), peer.hwnd());
    EXPECT_FALSE(DestroyWindow(peer.hwnd()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    // The peer sends back to us while we wait for it: we serve it meanwhile.
    Journal::Instance().Take();
    EXPECT_EQ(SendMessageA(peer.hwnd(), WM_USER + 7, HwndValue(me), 0), 1003);
    EXPECT_EQ(Journal::Instance().Numbers(me, {WM_USER + 77}), (std::vector<UINT>{WM_USER + 77}));
}

// The thread a window procedure ran on, for the test below.
std::atomic<DWORD> procThread{0};

LRESULT NotingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_USER + 77)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    procThread = GetCurrentThreadId();
    return static_cast<LRESULT>(wParam + static_cast<WPARAM>(lParam));
}

// A second thread of ours with a window of NotingProc, in its message loop until the object goes.
struct LoopThread {
    std::atomic<HWND> window{nullptr};
    std::atomic<DWORD> id{0};
    std::thread thread;

    LoopThread() {
        thread = std::thread([this] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = NotingProc;
            wc.lpszClassName = "OrbTestNoter";
            RegisterClassA(&wc);
            HWND hwnd =
                CreateWindowExA(0, "OrbTestNoter", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
            id = GetCurrentThreadId();
            window = hwnd;
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0) > 0)
                DispatchMessageA(&msg);
            DestroyWindow(hwnd);
        });
        while (window.load() == nullptr)
            std::this_thread::yield();
    }
    ~LoopThread() {
        PostThreadMessageA(id, WM_QUIT, 0, 0);
        thread.join();
    }
};

TEST_F(DesktopSession, AMessageFromAnotherProcessRunsOnItsWindowsThreadWhicheverThreadReadsIt) {
    PeerProcess peer("OrbPeer", "Relay");
    ASSERT_NE(peer.hwnd(), nullptr);
    // The other thread waits in its loop while this one waits for the peer: either of them (or the
    // listener) may be the one that reads the peer's message for the other thread's window.
    LoopThread other;
    HWND mine = Make();
    for (int round = 0; round < 50; ++round) {
        procThread = 0;
        ASSERT_EQ(SendMessageA(peer.hwnd(), WM_USER + 7, HwndValue(other.window), 0), 1003) << round;
        ASSERT_EQ(procThread.load(), other.id.load()) << round;
        procThread = 0;
        Journal::Instance().Take();
        ASSERT_EQ(SendMessageA(peer.hwnd(), WM_USER + 7, HwndValue(mine), 0), 1003) << round;
        ASSERT_EQ(Journal::Instance().Numbers(mine, {WM_USER + 77}), (std::vector<UINT>{WM_USER + 77}));
        ASSERT_EQ(procThread.load(), 0u) << round;
    }
}

TEST_F(DesktopSession, PostsFromAnotherProcessArriveAllAndInOrderEvenPastAFullQueue) {
    HWND me = Make();
    Pump();
    PeerProcess peer("OrbPeer", "Counter");
    ASSERT_NE(peer.hwnd(), nullptr);
    // The peer sleeps first, so its queue fills up; the rest wait at our socket instead of being lost.
    ASSERT_TRUE(PostMessageA(peer.hwnd(), WM_USER + 8, 300, 0));
    constexpr int Count = 25000;
    for (int i = 0; i < Count - 1; ++i)
        ASSERT_TRUE(PostMessageA(peer.hwnd(), WM_USER + 4, static_cast<WPARAM>(i), 0));
    ASSERT_TRUE(PostMessageA(peer.hwnd(), WM_USER + 4, Count - 1, static_cast<LPARAM>(HwndValue(me))));
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, WM_USER + 6, WM_USER + 6));
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>(Count));
}

TEST_F(DesktopSession, ASendThatTimesOutLeavesTheNextAnswerUnmixed) {
    PeerProcess peer("OrbPeer", "Sleeper");
    ASSERT_NE(peer.hwnd(), nullptr);
    DWORD_PTR result = 7;
    EXPECT_EQ(SendMessageTimeoutA(peer.hwnd(), WM_USER + 8, 200, 0, SMTO_NORMAL, 20, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    // The late answer of the first send comes on the same connection first; it is not taken for this one.
    EXPECT_EQ(SendMessageA(peer.hwnd(), WM_USER + 1, 40, 2), 42);
    EXPECT_EQ(SendMessageA(peer.hwnd(), WM_USER + 1, 1, 2), 3);
}

// Sends raw bytes to a process's desktop socket; answers whether the peer then hung up. With finish, our
// side of the connection is closed after the bytes, as a peer that goes away does.
bool PeerHangsUpAfter(HWND window, const std::string& bytes, bool finish = false) {
    auto path = Desktop::Current().SocketPath(Desktop::SlotOf(window));
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return false;
    }
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (finish)
        shutdown(fd, SHUT_WR);
    timeval limit{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    char buffer[256];
    ssize_t n;
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) {
    }
    close(fd);
    return n == 0;
}

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(DesktopSession, APeerSendingGarbageIsDroppedAndTheDesktopGoesOn) {
    PeerProcess peer(BackMonClass, BackMonTitle);
    ASSERT_NE(peer.hwnd(), nullptr);
    using namespace desktop;
    std::string valid;
    Encode(PostRequest{HwndValue(peer.hwnd()), WM_USER + 4, 1, 0}, valid);
    std::string tooLarge = Frame(FrameKind::PostMessage, 1, valid);
    tooLarge[3] = 0x7F; // a size far over the limit
    std::string answerKind = Frame(FrameKind::Reply, 1, valid);
    std::string shortPayload = Frame(FrameKind::SendMessage, 1, valid.substr(0, 5));
    std::string unknownKind = Frame(FrameKind::PostMessage, 1, valid);
    unknownKind[4] = 99;
    // Each drop is noted with its reason in the root's log of dropped peers.
    const struct {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {tooLarge, "a frame header that does not parse"},
        {answerKind, "Reply: an answer sent to a listener"},
        {shortPayload, "SendMessage: the payload does not decode"},
        {unknownKind, "a frame header that does not parse"},
        {std::string(40, '\xFF'), "a frame header that does not parse"},
    };
    std::string logPath = RootSubdirectory("run") + "/desktop/dropped-peers.log";
    for (const auto& c : cases) {
        std::string before = ReadFileText(logPath);
        EXPECT_TRUE(PeerHangsUpAfter(peer.hwnd(), c.bytes)) << c.reason;
        std::string added = ReadFileText(logPath).substr(before.size());
        EXPECT_NE(added.find(std::string("dropped peer ") + std::to_string(getpid()) + ": " + c.reason),
                  std::string::npos)
            << added;
    }

    // Seeded random and mutated frames: none may take the peer down.
    std::mt19937 random(4);
    std::string send;
    Encode(SendRequest{HwndValue(peer.hwnd()), WM_COPYDATA, 0, 0, 0, Marshal::None, 10, "\x09"}, send);
    std::string seeds[] = {Frame(FrameKind::PostMessage, 1, valid), Frame(FrameKind::SendMessage, 2, send)};
    for (int round = 0; round < 200; ++round) {
        std::string bytes = seeds[round % 2];
        int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i)
            bytes[random() % bytes.size()] = static_cast<char>(random());
        if (round % 10 == 0)
            bytes.resize(random() % bytes.size());
        PeerHangsUpAfter(peer.hwnd(), bytes, true);
    }
    EXPECT_TRUE(IsWindow(peer.hwnd()));
    EXPECT_EQ(SendMessageA(peer.hwnd(), WM_USER + 1, 20, 22), 42);
}

} // namespace
} // namespace host::windowtest
