// The clock of message times and timers: milliseconds of the monotonic clock, as GetTickCount counts.
#pragma once

#include "host/base/WinTypes.h"

#include <chrono>

namespace host {

using MessageTime = std::chrono::steady_clock::time_point;

inline DWORD TickCountOf(MessageTime time) {
    return static_cast<DWORD>(
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

inline DWORD MessageTickCount() {
    return TickCountOf(std::chrono::steady_clock::now());
}

} // namespace host
