// The hand-over to the sharing agent: its control library (named by the driver key) is loaded and its
// four exports are called, each under one lock; a command runs on a control thread of its own and is
// answered with a message posted to the window that asked.
#pragma once

#include "host/base/WinTypes.h"
#include "host/kernel/CriticalSection.h"
#include "host/window/UserTypes.h"

// The control library's exports, with the C calling convention and the driver name first.
using PFN_InstallRelay = int (*)(const char* driverName);
using PFN_StartRelay = int (*)(const char* driverName, int start);
using PFN_CheckRelay = int (*)(const char* driverName, int* state);
using PFN_UninstallRelay = int (*)(const char* driverName);

class CControlRelay {
public:
    // Relay commands: switch the monitoring of shared printers on (install, then start when the agent
    // is not running) or off (uninstall).
    static constexpr int kCommandOn = 2;
    static constexpr int kCommandOff = 3;
    // CheckRelay's states: the agent is not running, or it is (shared printers are monitored).
    static constexpr int kStateStopped = 0;
    static constexpr int kStateRunning = 2;

    CControlRelay();
    // Waits for a control thread that still runs, then frees the library.
    virtual ~CControlRelay();
    CControlRelay(const CControlRelay&) = delete;
    CControlRelay& operator=(const CControlRelay&) = delete;

    // Loads and binds the control library the driver names (once); 1 when it can be used, else 0.
    int Initialize(const char* driverName);
    // The library's path from the driver key ("RelayType" must be 1, then "RelayControlDll"); 1 when
    // found, else 0 with an empty buffer.
    static int GetAgentControlDllName(const char* driverName, char* buffer, host::DWORD size);
    // Loads the library and binds all four exports; the module, or null (nothing kept) when it does not
    // load or lacks an export.
    host::HMODULE LoadAgentControlDll(const char* path);

    // With a window and a message, runs the command on the control thread (after the previous one has
    // ended) and answers 0 at once; otherwise runs it here and answers 0. -1 without a library.
    int ControlRelay(int command, host::HWND window, host::UINT message);
    // Runs one command; with a window and a message, posts (command, result) to it. Answers the result.
    int ControlRelayMain(int command, host::HWND window, host::UINT message);

    // The exports, under the lock; -1 without a library.
    int InstallRelay();
    int StartRelay(int start);
    int CheckRelay(int* state);
    int UninstallRelay();

    char m_szDriverName[host::MAX_PATH] = {};
    int m_bLoaded = 0;
    host::CRITICAL_SECTION m_lock{};
    host::HANDLE m_hThread = nullptr;
    int m_nCommand = 0;
    host::HWND m_hWnd = nullptr;
    host::UINT m_uiMessage = 0;
    host::HMODULE m_hModule = nullptr;
    PFN_InstallRelay m_pInstallRelay = nullptr;
    PFN_StartRelay m_pStartRelay = nullptr;
    PFN_CheckRelay m_pCheckRelay = nullptr;
    PFN_UninstallRelay m_pUninstallRelay = nullptr;

private:
    void ClearEntryPoints();
    // Waits without a time limit for the control thread and closes its handle.
    void WaitForControlThread();
};
