// A plain top-level window of the test's thread standing in for the preferences dialog: what is posted
// to it waits in the thread's queue for the test to take.
#pragma once

#include "host/window/WindowApi.h"

namespace prefstest {

inline host::LRESULT PlainWindowProc(host::HWND hwnd, host::UINT msg, host::WPARAM w, host::LPARAM l) {
    return host::DefWindowProcA(hwnd, msg, w, l);
}

inline host::HWND CreateAnswerWindow() {
    host::WNDCLASSA wc{};
    wc.lpfnWndProc = PlainWindowProc;
    wc.lpszClassName = "PrefsAnswerWindow";
    host::RegisterClassA(&wc);
    return host::CreateWindowExA(0, "PrefsAnswerWindow", "answers", 0, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
}

} // namespace prefstest
