// One registered window class.
#pragma once

#include "host/window/UserTypes.h"

#include <string>

namespace host {

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr; // kept as given: a brush or a system colour index + 1
    std::string menuName;
    int windows = 0; // live windows of the class (guarded by the window table's lock)
};

} // namespace host
