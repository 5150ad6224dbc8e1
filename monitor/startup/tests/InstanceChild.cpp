// A copy of orbmon in miniature for the instance-table tests: registers a status window for a printer,
// answers "ready" on standard output, and runs until its window is asked to close.
//
//   instance_child PRINTER USER [CLASS] [--gate EVENT] [--also N] [--ignore-close]
//   instance_child --hold-lock
//
// --gate: opens the named event, says "waiting", and registers only once the event is set, so that many
// copies register at the same moment. --also: registers the window for "PRINTER/1" to "PRINTER/N" as
// well, one right after the other; "ready" then carries the first result that is not 0. --ignore-close: the
// window says "asked" for each WM_CLOSE and stays.
// --hold-lock: takes the table's lock, says "holding" and keeps it until the process is killed.
#include "host/base/Handle.h"
#include "host/kernel/Event.h"
#include "host/kernel/Mutex.h"
#include "host/kernel/Wait.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "monitor/startup/InstanceTable.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool ignoreClose = false;

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

host::LRESULT ChildProc(host::HWND window, host::UINT message, host::WPARAM wParam, host::LPARAM lParam) {
    if (message == host::WM_CLOSE && ignoreClose) {
        Say("asked");
        return 0;
    }
    if (message == host::WM_DESTROY) {
        host::PostQuitMessage(0);
        return 0;
    }
    return host::DefWindowProcA(window, message, wParam, lParam);
}

int HoldLock() {
    host::UniqueHandle lock(host::CreateMutexA(nullptr, 0, kInstanceTableLockName));
    if (!lock || host::WaitForSingleObject(lock.get(), host::INFINITE) != host::WAIT_OBJECT_0)
        return 4;
    Say("holding");
    host::Sleep(host::INFINITE);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--hold-lock") == 0)
        return HoldLock();
    if (argc < 3)
        return 2;
    const char* className = "InstanceChildClass";
    const char* gateName = nullptr;
    int also = 0;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gate") == 0 && i + 1 < argc)
            gateName = argv[++i];
        else if (std::strcmp(argv[i], "--also") == 0 && i + 1 < argc)
            also = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--ignore-close") == 0)
            ignoreClose = true;
        else
            className = argv[i];
    }
    host::WNDCLASSA wc = {};
    wc.lpfnWndProc = ChildProc;
    wc.lpszClassName = className;
    host::RegisterClassA(&wc);
    host::HWND window =
        host::CreateWindowExA(0, className, argv[1], 0, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    if (window == nullptr)
        return 3;
    if (gateName != nullptr) {
        host::UniqueHandle gate(host::OpenEventA(host::SYNCHRONIZE, 0, gateName));
        if (!gate)
            return 5;
        Say("waiting");
        if (host::WaitForSingleObject(gate.get(), host::INFINITE) != host::WAIT_OBJECT_0)
            return 6;
    }
    std::vector<std::string> printers{argv[1]};
    for (int k = 1; k <= also; ++k)
        printers.push_back(std::string(argv[1]) + "/" + std::to_string(k));
    std::vector<host::UniqueHandle> tables;
    int registered = kInstanceRegistered;
    for (const std::string& printer : printers) {
        host::HANDLE table = nullptr;
        host::HWND existing = nullptr;
        const int result = RegisterInstance(printer.c_str(), "", argv[2], 1, window, &existing, &table);
        tables.emplace_back(table);
        if (registered == kInstanceRegistered)
            registered = result;
    }
    std::printf("ready %d %u\n", registered, static_cast<unsigned>(reinterpret_cast<host::UINT_PTR>(window)));
    std::fflush(stdout);
    host::MSG msg;
    while (host::GetMessageA(&msg, nullptr, 0, 0) > 0)
        host::DispatchMessageA(&msg);
    for (std::size_t i = 0; i < printers.size(); ++i)
        ReleaseInstance(tables[i].get(), printers[i].c_str(), "", argv[2], 1);
    Say("closed");
    return 0;
}
