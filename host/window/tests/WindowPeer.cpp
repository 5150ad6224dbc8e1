// A second process for the desktop tests and benchmarks: it creates one window and serves it.
//
//   host_window_peer serve CLASS TITLE [WINDOW]
//
// prints the window's handle on a line of its own, posts WM_USER+5 (42, 43) to WINDOW when given, and
// runs its message loop until the window is destroyed. Its procedure:
//   WM_COPYDATA  answers dwData * 1000 + the sum of the block's bytes
//   WM_CLOSE     creates "closed" in ORB_ROOT, then destroys the window (which ends the process)
//   WM_USER+1    answers wParam + lParam
//   WM_USER+2    kills the process in the middle of the send
//   WM_USER+3    answers how many WM_USER+4 it got
//   WM_USER+4    counts; with lParam = a window, posts WM_USER+6 (count, or -1 when a wParam was not the
//                count so far: out of order) to it
//   WM_USER+8    sleeps wParam ms without looking at its queue
//   WM_USER+7    sends WM_USER+77 (1, 2) to window wParam and answers its result + 1000
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

using namespace host;

namespace {

long counted = 0;
bool outOfOrder = false;

LRESULT PeerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COPYDATA: {
        auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        LRESULT sum = static_cast<LRESULT>(data->dwData) * 1000;
        for (DWORD i = 0; i < data->cbData; ++i)
            sum += static_cast<const unsigned char*>(data->lpData)[i];
        return sum;
    }
    case WM_CLOSE: {
        std::string marker = std::string(std::getenv("ORB_ROOT")) + "/closed";
        if (FILE* f = std::fopen(marker.c_str(), "w"))
            std::fclose(f);
        DestroyWindow(hwnd);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_USER + 1:
        return static_cast<LRESULT>(wParam) + lParam;
    case WM_USER + 2:
        std::raise(SIGKILL);
        return 0;
    case WM_USER + 3:
        return counted;
    case WM_USER + 4:
        outOfOrder = outOfOrder || wParam != static_cast<WPARAM>(counted);
        ++counted;
        if (lParam != 0)
            PostMessageA(HwndFromValue(static_cast<DWORD>(lParam)), WM_USER + 6,
                         outOfOrder ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(counted), 0);
        return 0;
    case WM_USER + 8:
        std::this_thread::sleep_for(std::chrono::milliseconds(wParam));
        return 0;
    case WM_USER + 7:
        return 1000 + SendMessageA(HwndFromValue(static_cast<DWORD>(wParam)), WM_USER + 77, 1, 2);
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4 || std::string(argv[1]) != "serve") {
        std::fprintf(stderr, "usage: host_window_peer serve CLASS TITLE [WINDOW]\n");
        return 2;
    }
    WNDCLASSA wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = PeerProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(1);
    wc.lpszClassName = argv[2];
    if (!RegisterClassA(&wc))
        return 3;
    HWND hwnd =
        CreateWindowExA(0, argv[2], argv[3], WS_OVERLAPPED | WS_MINIMIZE, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    if (hwnd == nullptr)
        return 4;
    std::printf("%u\n", HwndValue(hwnd));
    std::fflush(stdout);
    if (argc > 4)
        PostMessageA(HwndFromValue(static_cast<DWORD>(std::strtoul(argv[4], nullptr, 0))), WM_USER + 5, 42,
                     43);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
