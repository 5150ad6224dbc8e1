// A stand-in for the installation program's environment check window, for the binding's tests.
#include "monitor/bidi/tests/InstallerWindow.h"

#include "host/window/WindowApi.h"

namespace bidtest {

namespace {

// The wait finds the window by class and title alone, so default handling of messages is enough.
host::LRESULT Plain(host::HWND hwnd, host::UINT msg, host::WPARAM w, host::LPARAM l) {
    return host::DefWindowProcA(hwnd, msg, w, l);
}

} // namespace

InstallerWindow::InstallerWindow() {
    host::WNDCLASSA wc{};
    wc.lpfnWndProc = Plain;
    wc.lpszClassName = "InstallExeClass";
    host::RegisterClassA(&wc);
    // Class and title must equal those WaitForInstall looks for, or it would not see this window.
    window_ = host::CreateWindowExA(0, "InstallExeClass", "Orbwatch3 Environment Check", 0, 0, 0, 100, 100,
                                    nullptr, nullptr, nullptr, nullptr);
}

InstallerWindow::~InstallerWindow() {
    Close();
}

void InstallerWindow::Close() {
    if (window_ != nullptr)
        host::DestroyWindow(static_cast<host::HWND>(window_));
    // Clearing the handle lets a test close early and the destructor call Close again.
    window_ = nullptr;
}

} // namespace bidtest
