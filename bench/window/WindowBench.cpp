// Messages between processes: the round trip of a sent message and the rate of posted ones, each
// against a plain Unix-socket exchange of frames of the same size between two processes (the floor).
#include "host/window/tests/PeerProcess.h"

#include "bench/ratio/RatioReporter.h"

#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "testing/TempRoot.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace host;

// A session with a peer process serving one window, and a window of ours for its answers.
struct Session {
    // Declared before the peer, so it is built first and destroyed last: the peer's owner goes
    // while the root still exists.
    orbtest::TempRoot root;
    HWND mine = nullptr;
    std::unique_ptr<windowtest::PeerProcess> peer;

    Session() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "OrbBench";
        RegisterClassA(&wc);
        mine = CreateWindowExA(0, "OrbBench", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        peer = std::make_unique<windowtest::PeerProcess>("OrbBenchPeer", "Peer");
    }
};

Session& TheSession() {
    // Built on the first call and kept until the program exits, so both desktop benchmarks share
    // one peer and one window.
    static Session session;
    return session;
}

// A forked process that answers every frame of the socket with a frame (ping-pong), or, for the
// stream, one byte after a frame whose first byte is 1.
struct SocketPeer {
    int fd = -1;
    pid_t pid = -1;

    // The child is forked here and never returns from the constructor. It leaves by _exit, which
    // skips the destructors and exit handlers copied from the parent.
    SocketPeer(std::size_t request, std::size_t answer, bool stream) {
        int pair[2];
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair);
        pid = fork();
        if (pid == 0) {
            // If the child kept this copy of the parent's end, the parent's close would not end
            // the child's read, and waitpid would hang.
            close(pair[0]);
            std::vector<char> in(request), out(answer, 'a');
            for (;;) {
                std::size_t got = 0;
                // A stream socket keeps no frame boundaries: 36 bytes may come as 20 and 16.
                // Asking only for what is left keeps the next frame out of this one.
                while (got < request) {
                    ssize_t n = read(pair[1], in.data() + got, request - got);
                    if (n <= 0)
                        _exit(0);
                    got += static_cast<std::size_t>(n);
                }
                // In a stream, frames starting with 0 are swallowed, so a batch gets a single byte
                // back, after its last frame.
                if (!stream || in[0] == 1)
                    if (write(pair[1], out.data(), stream ? 1 : answer) <= 0)
                        _exit(0);
            }
        }
        close(pair[1]);
        fd = pair[0];
    }
    ~SocketPeer() {
        // Closing comes first: the child sees the end of the stream and exits, which is what
        // waitpid waits for.
        close(fd);
        waitpid(pid, nullptr, 0);
    }
};

// Frame sizes of the desktop: a SendMessage request of 12 + 52 bytes, its reply of 12 + 16, a post of
// 12 + 24.
constexpr std::size_t SendFrame = 64;
constexpr std::size_t ReplyFrame = 28;
constexpr std::size_t PostFrame = 36;

// Sorts the caller's samples in place and picks by index: 10 samples give indexes 5 and 9, 200
// give 100 and 198. Without samples no counter is set.
void ReportLatencies(benchmark::State& state, std::vector<double>& micros) {
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["p50_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

void BM_CrossProcessSend(benchmark::State& state) {
    auto& session = TheSession();
    HWND peer = session.peer->hwnd();
    std::vector<double> micros;
    LRESULT sum = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        sum += SendMessageA(peer, WM_USER + 1, 1, 2);
        // The clock is read before push_back runs, so growing the vector does not count in this
        // sample.
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    benchmark::DoNotOptimize(sum);
    // Each call must answer 3, the sum of the parameters 1 and 2, so 1000 calls must total 3000.
    // Checking afterwards keeps the comparison out of the samples.
    if (sum != static_cast<LRESULT>(3 * micros.size()))
        state.SkipWithError("the peer answered wrongly");
    ReportLatencies(state, micros);
}
BENCHMARK(BM_CrossProcessSend);

void BM_UnixSocketPingPong(benchmark::State& state) {
    SocketPeer peer(SendFrame, ReplyFrame, false);
    std::vector<char> request(SendFrame, 'r'), answer(ReplyFrame);
    std::vector<double> micros;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (write(peer.fd, request.data(), request.size()) != static_cast<ssize_t>(request.size()))
            state.SkipWithError("write failed");
        std::size_t got = 0;
        // The whole reply is read before the clock stops, and no byte of it is left over for the
        // next round.
        while (got < answer.size()) {
            ssize_t n = read(peer.fd, answer.data() + got, answer.size() - got);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    ReportLatencies(state, micros);
}
BENCHMARK(BM_UnixSocketPingPong);

constexpr int Batch = 5000;

void BM_CrossProcessPost(benchmark::State& state) {
    auto& session = TheSession();
    HWND peer = session.peer->hwnd();
    for (auto _ : state) {
        for (int i = 0; i < Batch - 1; ++i)
            PostMessageA(peer, WM_USER + 4, static_cast<WPARAM>(i), 0);
        // Only the last post carries our window in its lParam, the others 0. Posting does not wait
        // for the peer, so the batch is timed up to the answer to this one.
        PostMessageA(peer, WM_USER + 4, Batch - 1, static_cast<LPARAM>(HwndValue(session.mine)));
        MSG msg;
        GetMessageA(&msg, nullptr, WM_USER + 6, WM_USER + 6); // the peer has taken them all
    }
    // Counts messages, not batches: 10 iterations are 50000 items.
    state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(BM_CrossProcessPost)->Unit(benchmark::kMillisecond);

void BM_UnixSocketStream(benchmark::State& state) {
    SocketPeer peer(PostFrame, 1, true);
    std::vector<char> frame(PostFrame, 0), last(PostFrame, 0);
    last[0] = 1;
    char ack;
    for (auto _ : state) {
        for (int i = 0; i < Batch - 1; ++i)
            if (write(peer.fd, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size()))
                state.SkipWithError("write failed");
        // The read is tried only after a complete write. Its byte comes once the child has read
        // the whole batch, so the time covers delivery and not just filling the socket's buffer.
        if (write(peer.fd, last.data(), last.size()) != static_cast<ssize_t>(last.size()) ||
            read(peer.fd, &ack, 1) != 1)
            state.SkipWithError("exchange failed");
    }
    state.SetItemsProcessed(state.iterations() * Batch);
}
BENCHMARK(BM_UnixSocketStream)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Counter names must match those set in ReportLatencies. Posts and stream compare per
    // iteration only because both send Batch frames in each.
    return orbbench::RunWithRatios(
        argc, argv,
        {{"send p50 / ping-pong p50", "BM_CrossProcessSend", "BM_UnixSocketPingPong", "p50_us", 1.3},
         {"send p99 / ping-pong p99", "BM_CrossProcessSend", "BM_UnixSocketPingPong", "p99_us", 1.5},
         {"posts / stream", "BM_CrossProcessPost", "BM_UnixSocketStream", "", 0}});
}
