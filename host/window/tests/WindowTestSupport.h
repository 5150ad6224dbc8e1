// A window class whose procedure records the messages it gets, for the window manager's tests.
#pragma once

#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace host::windowtest {

struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Messages every recording window got, in order; tests look at the ones they care for.
class Journal {
public:
    static Journal& Instance() {
        static Journal journal;
        return journal;
    }
    void Add(const Seen& seen) {
        std::lock_guard guard(mutex_);
        seen_.push_back(seen);
    }
    std::vector<Seen> Take() {
        std::lock_guard guard(mutex_);
        return std::exchange(seen_, {});
    }
    // The numbers of the messages of one window, of the kinds given (all kinds when empty).
    std::vector<UINT> Numbers(HWND hwnd, std::vector<UINT> kinds = {}) {
        std::lock_guard guard(mutex_);
        std::vector<UINT> result;
        for (const auto& s : seen_)
            if ((hwnd == nullptr || s.hwnd == hwnd) &&
                (kinds.empty() || std::find(kinds.begin(), kinds.end(), s.message) != kinds.end()))
                result.push_back(s.message);
        return result;
    }

private:
    std::mutex mutex_;
    std::vector<Seen> seen_;
};

inline LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Journal::Instance().Add({hwnd, msg, wParam, lParam});
    if (msg == WM_USER + 77)
        return static_cast<LRESULT>(wParam + static_cast<WPARAM>(lParam));
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

inline constexpr const char* RecordingClass = "OrbTestRecorder";

// A private root and the recording class (with 32 extra bytes) for each test.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = RecordingClass;
        wc.cbWndExtra = 32;
        RegisterClassA(&wc); // already there for the second test of a program run as one process
        Journal::Instance().Take();
    }
    // Leaves the thread as it was: no windows, nothing queued.
    void TearDown() override {
        std::vector<HWND> windows;
        EnumThreadWindows(
            GetWindowThreadProcessId(Make(), nullptr),
            [](HWND hwnd, LPARAM list) {
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
        for (HWND hwnd : windows)
            DestroyWindow(hwnd);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    HWND Make(DWORD style = WS_OVERLAPPEDWINDOW, HWND parent = nullptr, int id = 0, const char* title = "t") {
        return CreateWindowExA(0, RecordingClass, title, style, 10, 20, 300, 200, parent,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }
    // Dispatches what is queued now.
    static void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    orbtest::TempRoot root_;
};

} // namespace host::windowtest
