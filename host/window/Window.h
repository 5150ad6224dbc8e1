// The window manager's record of one window of this process.
#pragma once

#include "host/window/UserTypes.h"
#include "host/window/WindowClass.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

class ThreadQueue;

// Every field is guarded by the window table's lock (WindowTable::Mutex).
struct Window {
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string text;
    RECT rect{};        // in the parent's client coordinates; screen coordinates for top-level windows
    RECT restoreRect{}; // the rectangle to come back to from minimised or maximised
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children; // top of the Z order first
    LONG_PTR id = 0;            // GWLP_ID: the control id of a child window
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<std::uint8_t> extra; // the class's window extra bytes
    DWORD threadId = 0;
    std::shared_ptr<ThreadQueue> queue;
    std::int64_t zStamp = 0; // top-level Z order across the session: higher is nearer the top
    bool destroying = false;
    HICON smallIcon = nullptr; // WM_SETICON's, drawn in the caption and handed to the display
    HICON bigIcon = nullptr;
    bool closeEnabled = true; // the system menu's Close: the close box and Alt+F4 follow it

    bool isChild() const { return (style & WS_CHILD) != 0; }
    bool isTopmost() const { return (exStyle & WS_EX_TOPMOST) != 0; }
};

} // namespace host
