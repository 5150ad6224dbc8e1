// What the desktop server asks of this process's window manager.
#pragma once

#include "host/window/Desktop.h"
#include "host/window/WindowSummary.h"

#include <vector>

namespace host {

// The top-level windows of this process, and one window of it.
std::vector<WindowSummary> LocalTopLevelWindows();
bool DescribeLocalWindow(HWND hwnd, WindowSummary* summary);
// Carries out an operation on a window of this process; runs on its owner thread.
LRESULT PerformOperation(HWND hwnd, WindowOperation operation, const OperationArguments& arguments);

} // namespace host
