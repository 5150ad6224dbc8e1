// What the window manager tells other processes about one window (and keeps of theirs).
#pragma once

#include "host/window/UserTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct WindowSummary {
    HWND hwnd = nullptr;
    DWORD processId = 0;
    DWORD threadId = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::int64_t zStamp = 0;
    RECT rect{}; // screen coordinates
    std::string className;
    std::string title;
};

// Sorts top-level windows into the session's Z order: topmost ones first, then nearest the top first.
void SortByZOrder(std::vector<WindowSummary>& windows);

} // namespace host
