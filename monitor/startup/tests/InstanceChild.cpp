// A copy of orbmon in miniature for the instance-table tests: registers a status window for a printer,
// answers "ready" on standard output, and runs until its window is asked to close.
//
//   instance_child PRINTER USER [CLASS]
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "monitor/startup/InstanceTable.h"

#include <cstdio>

namespace {

host::LRESULT ChildProc(host::HWND window, host::UINT message, host::WPARAM wParam, host::LPARAM lParam) {
    if (message == host::WM_DESTROY) {
        host::PostQuitMessage(0);
        return 0;
    }
    return host::DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const char* className = argc > 3 ? argv[3] : "InstanceChildClass";
    host::WNDCLASSA wc = {};
    wc.lpfnWndProc = ChildProc;
    wc.lpszClassName = className;
    host::RegisterClassA(&wc);
    host::HWND window =
        host::CreateWindowExA(0, className, argv[1], 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr)
        return 3;
    host::HANDLE table = nullptr;
    host::HWND existing = nullptr;
    const int registered = RegisterInstance(argv[1], "", argv[2], 1, window, &existing, &table);
    std::printf("ready %d %u\n", registered, static_cast<unsigned>(reinterpret_cast<host::UINT_PTR>(window)));
    std::fflush(stdout);
    host::MSG msg;
    while (host::GetMessageA(&msg, nullptr, 0, 0) > 0)
        host::DispatchMessageA(&msg);
    ReleaseInstance(table, argv[1], "", argv[2], 1);
    std::printf("closed\n");
    return 0;
}
