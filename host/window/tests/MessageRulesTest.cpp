// The rules of queues and messages within one process: sends before posts, filters, quit messages in
// nested loops, subclassing, timers, destruction order, and messages between threads.
#include "host/window/tests/WindowTestSupport.h"

#include "host/base/LastError.h"
#include "host/kernel/Event.h"

#include <atomic>
#include <thread>

namespace host::windowtest {
namespace {

using MessageRules = WindowTest;

// RecordingProc answers WM_USER + 77 with wParam + lParam, so 40 + 2 comes back as 42. The answer
// shows that the procedure ran inside the send, while the message posted earlier still waits for
// the queue to be read.
TEST_F(MessageRules, SameThreadSendCallsTheProcedureAtOnceAndPostsWait) {
    HWND w = Make();
    // Take empties the journal, which drops the creation messages of the window. Numbers leaves
    // the entries in place, so the second comparison below still finds WM_USER + 77.
    Journal::Instance().Take();
    PostMessageA(w, WM_USER + 1, 0, 0);
    EXPECT_EQ(SendMessageA(w, WM_USER + 77, 40, 2), 42);
    EXPECT_EQ(Journal::Instance().Numbers(w), (std::vector<UINT>{WM_USER + 77}));
    // InSendMessage is true while a thread handles a message sent by another thread. The send
    // above stayed on this thread and has already returned.
    EXPECT_FALSE(InSendMessage());
    Pump();
    EXPECT_EQ(Journal::Instance().Numbers(w), (std::vector<UINT>{WM_USER + 77, WM_USER + 1}));
}

TEST_F(MessageRules, MessagesSentFromAnotherThreadAreServedBeforePostedOnes) {
    HWND w = Make();
    PostMessageA(w, WM_USER + 1, 0, 0);
    // The posted message is not lost here: it is still in the queue and has not reached the
    // procedure, so the journal does not have it yet.
    Journal::Instance().Take();
    std::atomic<LRESULT> answer{0};
    std::thread sender([&] { answer = SendMessageA(w, WM_USER + 77, 5, 6); });
    // The sender waits in our queue; the next look at the queue serves it before the posted message.
    while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE))
        std::this_thread::yield();
    MSG msg;
    // The sent message is handled inside this call, which then returns the posted one. That one is
    // never dispatched, so the journal ends up with WM_USER + 77 alone.
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 1);
    // The answer is stored after the send returns in the other thread, so it may be read only
    // after the join.
    sender.join();
    EXPECT_EQ(answer.load(), 11);
    EXPECT_EQ(Journal::Instance().Numbers(w), (std::vector<UINT>{WM_USER + 77}));
}

struct FilterCase {
    const char* name;
    int window; // 0 none, 1 first window, 2 its child, 3 the other window, -1 thread messages only
    // With first and last both 0 there is no range and every number matches.
    UINT first;
    UINT last;
    UINT expected; // 0: nothing
};

class Filters : public WindowTest, public ::testing::WithParamInterface<FilterCase> {};

// Each case fills a fresh queue with the same four messages and peeks three times: once leaving
// the message, once taking it, and once more to see that it is gone.
TEST_P(Filters, TakeTheFirstMatchingMessage) {
    const auto& c = GetParam();
    HWND a = Make();
    HWND child = Make(WS_CHILD, a, 5);
    HWND b = Make();
    Pump();
    // The numbers fall while the messages get younger: 3, then 2, then 1. A queue that picked the
    // lowest number instead of the oldest message would fail. For the range 1 to 2 without a
    // window, WM_USER + 3 is passed over and WM_USER + 2 is taken, although WM_USER + 1 matches
    // too.
    PostMessageA(b, WM_USER + 3, 0, 0);
    PostMessageA(child, WM_USER + 2, 0, 0);
    PostMessageA(a, WM_USER + 1, 0, 0);
    // The owner of window a is this very thread. A thread message has no window, so a filter
    // naming a window does not match it.
    PostThreadMessageA(GetWindowThreadProcessId(a, nullptr), WM_APP, 0, 0);
    // The handle value -1 asks for messages without a window, while a null handle takes those of
    // all windows of the thread and the thread messages as well.
    HWND filter = c.window == 1    ? a
                  : c.window == 2  ? child
                  : c.window == 3  ? b
                  : c.window == -1 ? reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))
                                   : nullptr;
    MSG msg{};
    BOOL got = PeekMessageA(&msg, filter, c.first, c.last, PM_NOREMOVE);
    EXPECT_EQ(got != 0, c.expected != 0);
    if (got) {
        EXPECT_EQ(msg.message, c.expected);
    }
    // PM_NOREMOVE left it: the same message again, now taken.
    MSG again{};
    // When nothing matches, both structures keep the zeros they began with, and the comparison of
    // the numbers below holds as 0 against 0.
    EXPECT_EQ(PeekMessageA(&again, filter, c.first, c.last, PM_REMOVE), got);
    EXPECT_EQ(again.message, msg.message);
    MSG after{};
    // Each number was posted once, so a further match must have another number. For the case
    // without any filter, WM_USER + 3 is gone and WM_USER + 2 is next.
    if (got && PeekMessageA(&after, filter, c.first, c.last, PM_NOREMOVE)) {
        EXPECT_NE(after.message, msg.message);
    }
}

// The last argument names each test after its case, so the names must be unique and made of
// characters that a test name may have.
INSTANTIATE_TEST_SUITE_P(
    PeekMessage, Filters,
    ::testing::Values(FilterCase{"AnyWindowTakesTheOldest", 0, 0, 0, WM_USER + 3},
                      FilterCase{"WindowFilterTakesItsChildToo", 1, 0, 0, WM_USER + 2},
                      FilterCase{"ChildFilterTakesOnlyTheChild", 2, 0, 0, WM_USER + 2},
                      FilterCase{"OtherWindow", 3, 0, 0, WM_USER + 3},
                      FilterCase{"ThreadMessagesOnly", -1, 0, 0, WM_APP},
                      FilterCase{"RangeSkipsEarlierNumbers", 0, WM_USER + 1, WM_USER + 2, WM_USER + 2},
                      FilterCase{"RangeOfOneNumber", 0, WM_USER + 1, WM_USER + 1, WM_USER + 1},
                      FilterCase{"WindowAndRange", 1, WM_USER + 1, WM_USER + 1, WM_USER + 1},
                      FilterCase{"NothingInRange", 0, WM_USER + 10, WM_USER + 20, 0},
                      FilterCase{"NothingForTheWindowInRange", 3, WM_USER + 1, WM_USER + 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The number 1125 is queued twice, and a peek for just that number must take the first and leave
// the second in its place: 1125, 1000, 1125, 1001 becomes 1000, 1125, 1001.
TEST_F(MessageRules, RemovingOneQueuedMessageOfOneNumberLeavesTheRestInOrder) {
    HWND w = Make();
    Pump();
    for (UINT m : {1125u, 1000u, 1125u, 1001u})
        PostMessageA(w, m, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, w, 1125, 1125, PM_REMOVE));
    std::vector<UINT> rest;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        rest.push_back(msg.message);
    EXPECT_EQ(rest, (std::vector<UINT>{1000, 1125, 1001}));
}

TEST_F(MessageRules, QuitComesAfterPostedMessagesWhateverTheFilter) {
    HWND w = Make();
    Pump();
    // The quit is requested before the post and still comes out after it, since it is reported
    // once no posted message is left to return.
    PostQuitMessage(3);
    PostMessageA(w, WM_USER + 1, 0, 0);
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 1);
    // Nothing in the queue matches this window and range, yet the call does not block: the pending
    // quit passes the filter and makes GetMessageA return 0 with the exit code 3.
    EXPECT_FALSE(GetMessageA(&msg, w, WM_USER + 5, WM_USER + 5));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)); // taken once
}

// The inner loop runs inside the handling of a message of the outer one; its quit message ends it only.
std::vector<std::string> nestedTrace;

// WM_USER + 1 starts a loop within the dispatch of the outer one, WM_USER + 2 ends that inner loop
// with code 2, and WM_USER + 3 ends the outer loop with code 1.
LRESULT NestingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_USER + 1: {
        nestedTrace.push_back("inner starts");
        // This must be queued before the loop starts, because it is what leads to the inner quit.
        // Without it GetMessageA would wait forever.
        PostMessageA(hwnd, WM_USER + 2, 0, 0);
        MSG m;
        while (GetMessageA(&m, nullptr, 0, 0))
            DispatchMessageA(&m);
        nestedTrace.push_back("inner ends " + std::to_string(m.wParam));
        // Posted after the inner loop has ended, so that the outer loop is the one to dispatch it.
        // Posted earlier, it could be handled by the inner loop.
        PostMessageA(hwnd, WM_USER + 3, 0, 0);
        return 0;
    }
    case WM_USER + 2:
        PostQuitMessage(2);
        return 0;
    case WM_USER + 3:
        nestedTrace.push_back("outer goes on");
        PostQuitMessage(1);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST_F(MessageRules, TheInnermostLoopTakesTheQuitMeantForIt) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = NestingProc;
    wc.lpszClassName = "OrbTestNesting";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "OrbTestNesting", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // The trace is a global, so entries of an earlier run in the same process would spoil the
    // comparison.
    nestedTrace.clear();
    PostMessageA(w, WM_USER + 1, 0, 0);
    MSG m;
    while (GetMessageA(&m, nullptr, 0, 0))
        DispatchMessageA(&m);
    // Code 1 belongs to the second quit. Had the first one also reached this loop, it would have
    // ended with code 2 and without the last trace entry.
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(nestedTrace, (std::vector<std::string>{"inner starts", "inner ends 2", "outer goes on"}));
}

// A subclass sees every message first and hands it on to the procedure it replaced.
WNDPROC replacedProc = nullptr;
std::vector<UINT> subclassSaw;

// Adding 100 to one answer makes both procedures visible in the result: 1 + 2 from the replaced
// one gives 3, and the sender gets 103.
LRESULT Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    subclassSaw.push_back(msg);
    if (msg == WM_USER + 77)
        return 100 + CallWindowProcA(replacedProc, hwnd, msg, wParam, lParam);
    return CallWindowProcA(replacedProc, hwnd, msg, wParam, lParam);
}

TEST_F(MessageRules, SubclassingReplacesTheProcedureAndCallsThePreviousOne) {
    HWND w = Make();
    subclassSaw.clear();
    // Subclass is installed before replacedProc is assigned and would call through a null pointer
    // if a message came in between. None does, as this thread owns the window and does not look at
    // its queue here.
    replacedProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
    EXPECT_EQ(replacedProc, RecordingProc);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(Subclass));
    Journal::Instance().Take();
    EXPECT_EQ(SendMessageA(w, WM_USER + 77, 1, 2), 103);
    PostMessageA(w, WM_USER + 5, 0, 0);
    Pump();
    // The sent and the posted message both pass through the subclass, and the same list in the
    // journal shows that each was handed on.
    EXPECT_EQ(subclassSaw, (std::vector<UINT>{WM_USER + 77, WM_USER + 5}));
    EXPECT_EQ(Journal::Instance().Numbers(w), (std::vector<UINT>{WM_USER + 77, WM_USER + 5}));
    // Restoring the procedure takes the subclass out.
    SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(replacedProc));
    SendMessageA(w, WM_USER + 6, 0, 0);
    EXPECT_EQ(subclassSaw.size(), 2u);
    // 64-bit: the 32-bit form cannot carry a procedure.
    EXPECT_EQ(GetWindowLongA(w, GWL_WNDPROC), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
}

std::vector<UINT_PTR> procTicks;
// The signature is the one DispatchMessageA uses for timer procedures. Only the id is kept, to be
// compared with what SetTimer returned.
void RecordTimerTick(HWND, UINT, UINT_PTR id, DWORD) {
    procTicks.push_back(id);
}

TEST_F(MessageRules, TimersTickWithTheirIdUntilKilled) {
    HWND w = Make();
    Pump();
    // For a timer of a window the caller chooses the id. The first tick is read without a filter
    // and the second with one, which also shows that the timer repeats.
    ASSERT_EQ(SetTimer(w, 7, 10, nullptr), 7u);
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.hwnd, w);
    EXPECT_EQ(msg.wParam, 7u);
    ASSERT_TRUE(GetMessageA(&msg, w, WM_TIMER, WM_TIMER));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_TRUE(KillTimer(w, 7));
    EXPECT_FALSE(KillTimer(w, 7));
    // The wait of 50 ms spans five periods of the 10 ms timer, so one that was still running would
    // end it. The peek below checks that no earlier tick was left behind.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_TIMER), WAIT_TIMEOUT);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
}

TEST_F(MessageRules, TimerProceduresRunFromDispatchAndThreadTimersHaveTheirOwnIds) {
    procTicks.clear();
    // Without a window the requested id 0 is not used: the system picks one and returns it, and
    // KillTimer needs that value.
    UINT_PTR id = SetTimer(nullptr, 0, 10, RecordTimerTick);
    ASSERT_NE(id, 0u);
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_TIMER);
    EXPECT_EQ(msg.hwnd, nullptr);
    // The tick is an ordinary message until now. Dispatching it is what calls the procedure, which
    // is why nothing is recorded before this line.
    DispatchMessageA(&msg);
    EXPECT_EQ(procTicks, (std::vector<UINT_PTR>{id}));
    EXPECT_TRUE(KillTimer(nullptr, id));
    // A posted WM_TIMER naming a procedure no timer has is not called.
    PostMessageA(nullptr, WM_TIMER, 99, reinterpret_cast<LPARAM>(RecordTimerTick));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    DispatchMessageA(&msg);
    EXPECT_EQ(procTicks.size(), 1u);
}

TEST_F(MessageRules, DestroyingAWindowKillsItsTimersAndDropsItsMessages) {
    HWND w = Make();
    HWND other = Make();
    Pump();
    SetTimer(w, 1, 10, nullptr);
    PostMessageA(w, WM_USER + 1, 0, 0);
    PostMessageA(other, WM_USER + 2, 0, 0);
    // The message for w is older than the one for the other window, so the peek below would return
    // it first if destruction left it in the queue.
    ASSERT_TRUE(DestroyWindow(w));
    EXPECT_FALSE(KillTimer(w, 1));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, other);
    // Four periods of the destroyed window's timer pass here. The message of the other window was
    // already taken, so nothing may wake the wait.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 40, QS_ALLINPUT), WAIT_TIMEOUT);
}

TEST_F(MessageRules, DestructionReachesOwnedWindowsThenParentBeforeChildrenAndChildrenGoFirst) {
    HWND parent = Make();
    HWND child = Make(WS_CHILD | WS_VISIBLE, parent, 1);
    HWND grandchild = Make(WS_CHILD | WS_VISIBLE, child, 2);
    // For a popup the window argument means an owner, not a parent. It is therefore destroyed as a
    // separate window rather than as part of the child tree.
    HWND owned = Make(WS_POPUP, parent);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), parent);
    Journal::Instance().Take();
    ASSERT_TRUE(DestroyWindow(parent));
    std::vector<std::pair<HWND, UINT>> order;
    for (const auto& s : Journal::Instance().Take())
        if (s.message == WM_DESTROY || s.message == WM_NCDESTROY)
            order.emplace_back(s.hwnd, s.message);
    // The owned window is finished completely before the parent hears anything. Then WM_DESTROY
    // goes down from parent to child to grandchild, and WM_NCDESTROY comes back up, so a parent
    // still exists while its children end.
    std::vector<std::pair<HWND, UINT>> expected{
        {owned, WM_DESTROY},      {owned, WM_NCDESTROY},      {parent, WM_DESTROY},  {child, WM_DESTROY},
        {grandchild, WM_DESTROY}, {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    for (HWND h : {parent, child, grandchild, owned})
        EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(MessageRules, CreationSendsNcCreateThenCreateAndRefusalDestroysTheWindow) {
    HWND w = Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr, 0, "Title");
    // The list restricts the journal to these five numbers, so other messages sent during creation
    // do not matter, but the order of these does.
    auto numbers = Journal::Instance().Numbers(w, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW});
    EXPECT_EQ(numbers, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
    char text[16];
    EXPECT_EQ(GetWindowTextA(w, text, sizeof text), 5);
    EXPECT_STREQ(text, "Title");
    EXPECT_TRUE(IsWindowVisible(w));

    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    // A child window needs a parent, and the call fails with an error of its own before there is a
    // window.
    EXPECT_EQ(Make(WS_CHILD, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
}

// Stores the handle through the creation parameter before refusing, as the caller gets only null
// back. Every window of this class must therefore be created with a pointer to an HWND.
LRESULT RefusingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        *static_cast<HWND*>(cs->lpCreateParams) = hwnd;
        return -1;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST_F(MessageRules, AWindowWhoseCreateAnswersMinusOneIsNeverReturned) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RefusingProc;
    wc.lpszClassName = "OrbTestRefusing";
    RegisterClassA(&wc);
    HWND seen = nullptr;
    EXPECT_EQ(CreateWindowExA(0, "OrbTestRefusing", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, &seen),
              nullptr);
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(IsWindow(seen));
    // A class cannot be unregistered while one of its windows exists, so success here also shows
    // that the refused window is gone.
    EXPECT_TRUE(UnregisterClassA("OrbTestRefusing", nullptr));
}

// The worker retries a refused post with the same number before it goes on, so a full queue can
// delay messages but not reorder them. The number in wParam is compared with a running count,
// which reveals both gaps and swaps.
TEST_F(MessageRules, AWorkerThreadsPostsArriveAllAndInOrder) {
    HWND w = Make();
    Pump();
    constexpr int Count = 10000;
    std::thread worker([w] {
        for (int i = 0; i < Count; ++i)
            while (!PostMessageA(w, WM_USER + 100, static_cast<WPARAM>(i), 0))
                std::this_thread::yield(); // the queue is full: wait for the window to catch up
        // The end marker is posted last by the same thread, so when the loop sees it, all numbered
        // messages must have arrived.
        while (!PostMessageA(w, WM_USER + 101, 0, 0))
            std::this_thread::yield();
    });
    int expected = 0;
    bool inOrder = true;
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) && msg.message != WM_USER + 101) {
        if (msg.message != WM_USER + 100)
            continue;
        inOrder = inOrder && msg.wParam == static_cast<WPARAM>(expected);
        ++expected;
    }
    worker.join();
    EXPECT_EQ(expected, Count);
    EXPECT_TRUE(inOrder);
}

// Two threads that send to each other's windows: each serves the other while it waits.
std::atomic<HWND> peerWindow{nullptr};

// The question WM_USER + 1 is answered with 1 plus the answer to the question asked back. That one
// gives 10 if it came from another thread, so a full round trip yields 11, and 1 would mean that
// the inner send was not seen as coming from another thread.
LRESULT PingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_USER + 1) // asked by the other thread: ask it back before answering
        return 1 + SendMessageA(peerWindow.load(), WM_USER + 2, 0, 0);
    if (msg == WM_USER + 2)
        return InSendMessage() ? 10 : 0;
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

TEST_F(MessageRules, ASenderServesMessagesSentToItWhileItWaits) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = PingProc;
    wc.lpszClassName = "OrbTestPing";
    RegisterClassA(&wc);
    HWND mine = CreateWindowExA(0, "OrbTestPing", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    // Must be set before the question is sent, because the other thread reads it to know whom to
    // ask back.
    peerWindow = mine;
    std::atomic<HWND> theirs{nullptr};
    std::atomic<bool> done{false};
    std::thread other([&] {
        theirs = CreateWindowExA(0, "OrbTestPing", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        MSG msg;
        // Setting done puts nothing in this thread's queue, so the wait is limited to 20 ms to let
        // the loop notice the flag.
        while (!done) {
            if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
            else
                MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
    });
    while (theirs.load() == nullptr)
        std::this_thread::yield();
    // This thread is blocked in the send when the question comes back to its own window. If it did
    // not serve it while waiting, both threads would wait for each other forever.
    EXPECT_EQ(SendMessageA(theirs, WM_USER + 1, 0, 0), 11);
    done = true;
    other.join();
    // Its windows went with the thread.
    EXPECT_FALSE(IsWindow(theirs));
    EXPECT_EQ(SendMessageA(theirs, WM_USER + 2, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(MessageRules, SendWithTimeOutGivesUpOnABusyThread) {
    std::atomic<HWND> busy{nullptr};
    std::atomic<bool> release{false};
    std::thread other([&] {
        // A window belongs to the thread that creates it, so it has to be made here for the send
        // to depend on this thread.
        busy = Make();
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5)); // never looks at its queue
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    });
    while (busy.load() == nullptr)
        std::this_thread::yield();
    DWORD_PTR result = 123;
    EXPECT_EQ(SendMessageTimeoutA(busy, WM_USER + 77, 1, 1, SMTO_NORMAL, 30, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    // The other thread leaves its loop only after this, so the join must come later.
    release = true;
    other.join();
}

TEST_F(MessageRules, PostsToNoWindowAndPointerMessagesAreRefused) {
    struct Case {
        HWND hwnd;
        UINT message;
        DWORD error;
    } cases[] = {
        {HwndFromValue(0x7FFFFF), WM_USER, static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE)},
        {nullptr, WM_COPYDATA, static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY)},
        {nullptr, WM_SETTEXT, static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY)},
    };
    for (const auto& c : cases) {
        // The last two cases expect the same code, so without the reset the error of one could
        // pass for that of the next.
        SetLastError(0);
        EXPECT_FALSE(PostMessageA(c.hwnd, c.message, 0, 0));
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_FALSE(PostThreadMessageA(0xFFFFFFF0, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
}

TEST_F(MessageRules, MsgWaitWakesForAnObjectOrForInput) {
    // The event resets itself and starts unset. The wait that it ends also consumes its signal, so
    // it cannot wake the later waits.
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HWND w = Make();
    Pump();
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 20, QS_ALLINPUT), WAIT_TIMEOUT);
    std::thread setter([event] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SetEvent(event);
    });
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
    setter.join();
    std::thread poster([w] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        PostMessageA(w, WM_USER, 0, 0);
    });
    // With one handle, the result one past the last handle index means input. The message is not
    // taken from the queue, so it is still there when the last wait asks for timers alone.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
    poster.join();
    // Input of a kind not asked for does not wake it.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_TIMER), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST_F(MessageRules, TranslateTurnsKeysIntoCharacters) {
    HWND w = Make();
    Pump();
    // The key message is built by hand and never queued. TranslateMessage leaves it as it is and
    // posts a separate WM_CHAR, which the peek finds. Without Shift, the key code 'A' gives the
    // character 'a'.
    MSG key{w, WM_KEYDOWN, 'A', 1, 0, {0, 0}};
    EXPECT_TRUE(TranslateMessage(&key));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_CHAR);
    EXPECT_EQ(msg.wParam, static_cast<WPARAM>('a'));
    MSG other{w, WM_USER, 0, 0, 0, {0, 0}};
    EXPECT_FALSE(TranslateMessage(&other));
}

} // namespace
} // namespace host::windowtest
