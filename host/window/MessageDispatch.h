// Calling window procedures: the one place where a message reaches a window of this process.
#pragma once

#include "host/window/SentMessage.h"
#include "host/window/UserTypes.h"

namespace host {

// Calls the current procedure of a window of this process; 0 with ERROR_INVALID_WINDOW_HANDLE when the
// window is gone.
LRESULT CallProcOf(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Handles a message sent from another thread on the receiving thread and completes it.
void RunSentMessage(SentMessage& message);

// Destroys the windows of a thread that ends, without calling their procedures.
void DropWindowsOfThread(DWORD threadId);

} // namespace host
