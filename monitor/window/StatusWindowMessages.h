// The messages the status window receives besides the status thread's (monitor/engine/CStatusThread.h)
// and the status view's (monitor/toolkit/CStatusView.h).
#pragma once

#include "host/base/WinTypes.h"

// From the command channel when data has arrived; wParam is the channel handle.
inline constexpr host::UINT WM_TWAPI_READ = 0x0400 + 1;
