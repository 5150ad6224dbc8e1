// One status poll against orbsim, three ways: the raw socket round trip (the floor), the library's
// size query and data call through a channel, and the status thread's whole poll from the command that
// wakes it to the notice of the stored status. The run ends with the ratios to the raw round trip.
// The poll's two hand-overs between threads are measured on their own as well: an event that wakes
// another thread and one that wakes this one again, and an event answered by a posted message, each
// against the same round trip through a condition variable.
#include "monitor/bidi/CTwApiChannel.h"
#include "monitor/engine/CStatusThread.h"
#include "monitor/startup/CPrinterProfile.h"
#include "outside/printer-sim/SimProtocol.h"
#include "outside/printer-sim/testing/SimProcess.h"

#include "bench/ratio/RatioReporter.h"
#include "host/kernel/Event.h"
#include "host/kernel/Wait.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "testing/TempRoot.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// One installation with "Bench Printer" on SIM1: behind a running orbsim, for the whole run.
struct Installation {
    orbtest::TempRoot root;
    std::unique_ptr<orbtest::SimProcess> sim;
    CPrinterProfile profile;
    Installation() {
        setenv("ORB_LIBRARY_PATH", TWAPI_DIRECTORY, 1);
        orbtest::RouteToSim("SIM1:", "BENCH", "Bench Printer");
        sim = std::make_unique<orbtest::SimProcess>("BENCH");
        std::strcpy(profile.m_szPrinterName, "Bench Printer");
        std::strcpy(profile.m_szPortName, "SIM1:");
        std::strcpy(profile.m_szDriverName, "ORB Driver");
        std::strcpy(profile.m_szModelName, "ORB Page 1");
        std::strcpy(profile.m_szDriverKey, "Software\\NORVA\\ORB3\\Driver\\ORB Driver");
        SetPrinterProfile(&profile);
    }
};

Installation& TheInstallation() {
    static Installation installation;
    return installation;
}

void RawSocketRoundTrip(benchmark::State& state) {
    TheInstallation();
    for (auto _ : state) {
        std::int32_t result = 0;
        std::string block;
        if (!orbsim::Ask("BENCH", orbsim::FrameKind::Status, orbsim::U32(CStatusThread::kStatusChannelId),
                         2000, &result, &block)) {
            state.SkipWithError("orbsim does not answer");
            return;
        }
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(RawSocketRoundTrip);

void LibraryStatusCall(benchmark::State& state) {
    TheInstallation();
    CTwApiChannel channel(1, "Bench Printer", CStatusThread::kStatusChannelId, 4);
    if (channel.Open() <= 0) {
        state.SkipWithError("the status channel does not open");
        return;
    }
    for (auto _ : state) {
        int size = 0;
        channel.GetStatus(nullptr, &size);
        auto block = std::make_unique<host::BYTE[]>(static_cast<std::size_t>(size));
        benchmark::DoNotOptimize(channel.GetStatus(block.get(), &size));
    }
    channel.Close();
}
BENCHMARK(LibraryStatusCall);

host::LRESULT Plain(host::HWND hwnd, host::UINT msg, host::WPARAM w, host::LPARAM l) {
    return host::DefWindowProcA(hwnd, msg, w, l);
}

void StatusThreadPoll(benchmark::State& state) {
    Installation& installation = TheInstallation();
    host::WNDCLASSA wc{};
    wc.lpfnWndProc = Plain;
    wc.lpszClassName = "BenchNotices";
    host::RegisterClassA(&wc);
    host::HWND window =
        host::CreateWindowExA(0, "BenchNotices", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    CStatusThread thread;
    thread.SetNotifyWindow(window);
    thread.Initialize(&installation.profile);
    // The device ID check and channel set-up happen once, before the timed polls.
    auto waitForNotice = [window] {
        host::MSG m{};
        while (host::GetMessageA(&m, window, 0, 0) > 0)
            if (m.message == WM_STT_GET_STATUS)
                return;
    };
    while (thread.GetThreadInfo(CStatusThread::kBlockDelivered) == 0)
        waitForNotice();
    for (auto _ : state) {
        thread.ControlThread(2);
        waitForNotice();
    }
    thread.StopThread(1);
    host::DestroyWindow(window);
}
BENCHMARK(StatusThreadPoll);

// Two hand-overs: this thread wakes another through an event, which wakes this one through a second.
void EventHandOvers(benchmark::State& state) {
    host::UniqueHandle ping(host::CreateEventA(nullptr, host::FALSE, host::FALSE, nullptr));
    host::UniqueHandle pong(host::CreateEventA(nullptr, host::FALSE, host::FALSE, nullptr));
    std::atomic<bool> stop = false;
    std::thread other([&] {
        while (host::WaitForSingleObject(ping.get(), host::INFINITE) == host::WAIT_OBJECT_0 && !stop)
            host::SetEvent(pong.get());
    });
    for (auto _ : state) {
        host::SetEvent(ping.get());
        host::WaitForSingleObject(pong.get(), host::INFINITE);
    }
    stop = true;
    host::SetEvent(ping.get());
    other.join();
}
BENCHMARK(EventHandOvers)->UseRealTime();

// The status thread's two hand-overs: an event wakes the other thread, which posts a message to this
// thread's window.
void EventAndMessageHandOvers(benchmark::State& state) {
    host::WNDCLASSA wc{};
    wc.lpfnWndProc = Plain;
    wc.lpszClassName = "BenchHandOvers";
    host::RegisterClassA(&wc);
    host::HWND window =
        host::CreateWindowExA(0, "BenchHandOvers", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    host::UniqueHandle ping(host::CreateEventA(nullptr, host::FALSE, host::FALSE, nullptr));
    std::atomic<bool> stop = false;
    std::thread other([&] {
        while (host::WaitForSingleObject(ping.get(), host::INFINITE) == host::WAIT_OBJECT_0 && !stop)
            host::PostMessageA(window, host::WM_USER, 0, 0);
    });
    for (auto _ : state) {
        host::SetEvent(ping.get());
        host::MSG m{};
        while (host::GetMessageA(&m, window, 0, 0) > 0 && m.message != host::WM_USER) {
        }
    }
    stop = true;
    host::SetEvent(ping.get());
    other.join();
    host::DestroyWindow(window);
}
BENCHMARK(EventAndMessageHandOvers)->UseRealTime();

// The peer of both: the same two hand-overs through a condition variable.
void ConditionHandOvers(benchmark::State& state) {
    std::mutex lock;
    std::condition_variable changed;
    int turn = 0; // 1: the other thread's, 2: this one's, 3: stop
    std::thread other([&] {
        std::unique_lock held(lock);
        for (;;) {
            changed.wait(held, [&] { return turn == 1 || turn == 3; });
            if (turn == 3)
                return;
            turn = 2;
            changed.notify_all();
        }
    });
    for (auto _ : state) {
        std::unique_lock held(lock);
        turn = 1;
        changed.notify_all();
        changed.wait(held, [&] { return turn == 2; });
    }
    {
        std::lock_guard held(lock);
        turn = 3;
    }
    changed.notify_all();
    other.join();
}
BENCHMARK(ConditionHandOvers)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return orbbench::RunWithRatios(
        argc, argv,
        {{"LibraryStatusCall / raw socket round trip", "LibraryStatusCall", "RawSocketRoundTrip", "", 0},
         {"StatusThreadPoll / raw socket round trip", "StatusThreadPoll", "RawSocketRoundTrip", "", 1.5},
         {"event hand-overs / condition variable", "EventHandOvers", "ConditionHandOvers", "", 0},
         {"event and message hand-overs / condition variable", "EventAndMessageHandOvers",
          "ConditionHandOvers", "", 0},
         {"event and message hand-overs / raw socket round trip", "EventAndMessageHandOvers",
          "RawSocketRoundTrip", "", 0}});
}
