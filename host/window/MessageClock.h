// The clock of timers: the monotonic clock. Message times are GetTickCount values.
#pragma once

#include <chrono>

namespace host {

using MessageTime = std::chrono::steady_clock::time_point;

} // namespace host
