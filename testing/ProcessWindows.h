// Waiting for a window of another process of the session: the first top-level window of process `pid`
// that `matches`, looked for every 20 ms for up to `timeoutMs`; null when none came. Header only: the
// tests that use it link host/window, which the i386 tree does not build.
#pragma once

#include "host/window/WindowApi.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace orbtest {

using WindowMatch = std::function<bool(host::HWND window, const std::string& title)>;

inline host::HWND WaitForProcessWindow(host::DWORD pid, const WindowMatch& matches, int timeoutMs) {
    struct Search {
        host::DWORD pid;
        const WindowMatch* matches;
        host::HWND found;
    } search{pid, &matches, nullptr};
    for (int waited = 0; waited <= timeoutMs && search.found == nullptr; waited += 20) {
        host::EnumWindows(
            [](host::HWND window, host::LPARAM data) -> host::BOOL {
                auto* s = reinterpret_cast<Search*>(data);
                host::DWORD owner = 0;
                host::GetWindowThreadProcessId(window, &owner);
                if (owner != s->pid)
                    return host::TRUE;
                char title[256] = {};
                host::GetWindowTextA(window, title, sizeof title);
                if (!(*s->matches)(window, title))
                    return host::TRUE;
                s->found = window;
                return host::FALSE;
            },
            reinterpret_cast<host::LPARAM>(&search));
        if (search.found == nullptr)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return search.found;
}

} // namespace orbtest
