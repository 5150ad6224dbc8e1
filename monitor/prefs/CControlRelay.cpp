// The hand-over to the sharing agent: its control library loaded, its exports called on a thread.
#include "monitor/prefs/CControlRelay.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/startup/CRegistryKey.h"

#include "host/base/Handle.h"
#include "host/base/module/Module.h"
#include "host/kernel/Thread.h"
#include "host/kernel/Wait.h"
#include "host/window/MessageApi.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr const char* kDriverKeyPrefix = "software\\NORVA\\ORB3\\Driver\\";

// Thread entry: the parameter is the CControlRelay itself, which must outlive the thread. The
// three fields are read after the thread has started, so ControlRelay may not overwrite them while
// an earlier thread is alive. The exit code is always 0; the command's result travels in the
// posted message.
host::DWORD ControlThreadMain(host::LPVOID parameter) {
    auto* relay = static_cast<CControlRelay*>(parameter);
    relay->ControlRelayMain(relay->m_nCommand, relay->m_hWnd, relay->m_uiMessage);
    return 0;
}

template <typename Pointer>
Pointer Export(host::HMODULE module, const char* name) {
    return reinterpret_cast<Pointer>(host::GetProcAddress(module, name));
}

// For trace output with %lx. Where unsigned long has 32 bits and pointers have 64, the upper half
// is cut off, so the value must not be turned back into a pointer.
unsigned long AddressOf(const void* pointer) {
    return static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(pointer));
}

} // namespace

CControlRelay::CControlRelay() {
    host::InitializeCriticalSection(&m_lock);
}

CControlRelay::~CControlRelay() {
    CTraceScope trace("CControlRelay::~CControlRelay", 0);
    if (m_hThread != nullptr) {
        TraceLine(trace, "Wait to finish thread\n");
        // The thread calls into the library and takes m_lock, so it has to end before FreeLibrary
        // and DeleteCriticalSection below.
        WaitForControlThread();
        TraceLine(trace, "Thread end\n");
        m_nCommand = 0;
        m_hWnd = nullptr;
        m_uiMessage = 0;
        TraceLine(trace, "Clear thread data\n");
    }
    if (m_hModule != nullptr)
        host::FreeLibrary(m_hModule);
    host::DeleteCriticalSection(&m_lock);
}

// Needs a handle in m_hThread, which both callers check. The caller is blocked until the running
// command is finished; clearing the handle afterwards keeps it from being waited for or closed
// twice.
void CControlRelay::WaitForControlThread() {
    host::WaitForSingleObject(m_hThread, host::INFINITE);
    host::CloseHandle(m_hThread);
    m_hThread = nullptr;
}

void CControlRelay::ClearEntryPoints() {
    m_pInstallRelay = nullptr;
    m_pStartRelay = nullptr;
    m_pCheckRelay = nullptr;
    m_pUninstallRelay = nullptr;
}

// Name and flag are reset first, so a failed call leaves the object refusing commands with -1. A
// library loaded by an earlier call is kept: a second call then changes just the driver name
// passed to the exports and does not look at the registry again.
int CControlRelay::Initialize(const char* driverName) {
    CTraceScope trace("CControlRelay::Initialize", 0);
    m_szDriverName[0] = '\0';
    m_bLoaded = 0;
    if (m_hModule == nullptr) {
        char path[host::MAX_PATH] = {};
        if (GetAgentControlDllName(driverName, path, sizeof path) == 0)
            return 0;
        m_hModule = LoadAgentControlDll(path);
        if (m_hModule == nullptr)
            return 0;
    }
    std::snprintf(m_szDriverName, sizeof m_szDriverName, "%s", driverName);
    m_bLoaded = 1;
    return 1;
}

int CControlRelay::GetAgentControlDllName(const char* driverName, char* buffer, host::DWORD size) {
    CTraceScope trace("CControlRelay::GetAgentControlDllName", 0);
    if (buffer == nullptr || size == 0)
        return 0;
    // Emptied before the first registry check, so the early returns below hand back an empty path.
    // A null driver name is treated as an empty one and leaves the bare key prefix.
    buffer[0] = '\0';
    const std::string keyPath = std::string(kDriverKeyPrefix) + (driverName != nullptr ? driverName : "");
    CRegistryKey driver(host::HKEY_LOCAL_MACHINE, keyPath.c_str());
    if (!driver.IsOpen() || !driver.IsDword("RelayType") || driver.ReadDword("RelayType") != 1)
        return 0;
    // A path that does not fit is no path: a cut one could load another library.
    if (driver.GetValueType("RelayControlDll") != host::REG_SZ ||
        driver.ReadString("RelayControlDll").size() >= size)
        return 0;
    // With a size of 260, a path of 259 characters still fits with its terminator and one of 260
    // has been refused above. An empty value counts as not found.
    return driver.ReadString("RelayControlDll", buffer, size) && buffer[0] != '\0' ? 1 : 0;
}

// Sets the four entry points but not m_hModule; Initialize stores the returned module, and the
// destructor frees it from there.
host::HMODULE CControlRelay::LoadAgentControlDll(const char* path) {
    CTraceScope trace("CControlRelay::LoadAgentControlDll", 0);
    host::HMODULE module = host::LoadLibraryA(path);
    if (module == nullptr)
        return nullptr;
    m_pInstallRelay = Export<PFN_InstallRelay>(module, "InstallRelay");
    // Each export is looked up only if the one before it was found, so a non-null
    // m_pUninstallRelay proves that all four are there. If CheckRelay is missing, for example,
    // both m_pCheckRelay and m_pUninstallRelay end up null and the single test below catches it.
    m_pStartRelay = m_pInstallRelay ? Export<PFN_StartRelay>(module, "StartRelay") : nullptr;
    m_pCheckRelay = m_pStartRelay ? Export<PFN_CheckRelay>(module, "CheckRelay") : nullptr;
    m_pUninstallRelay = m_pCheckRelay ? Export<PFN_UninstallRelay>(module, "UninstallRelay") : nullptr;
    if (m_pUninstallRelay == nullptr) {
        TraceLine(trace, "InstallRelay:%lx, StartRelay:%lx, CheckRelay:%lx, UninstallRelay:%lx\n",
                  AddressOf(reinterpret_cast<const void*>(m_pInstallRelay)),
                  AddressOf(reinterpret_cast<const void*>(m_pStartRelay)),
                  AddressOf(reinterpret_cast<const void*>(m_pCheckRelay)), 0ul);
        host::FreeLibrary(module);
        // The pointers found so far lead into the library just released and must not stay behind.
        ClearEntryPoints();
        return nullptr;
    }
    TraceLine(trace, "return : %lx\n", AddressOf(module));
    return module;
}

int CControlRelay::ControlRelay(int command, host::HWND window, host::UINT message) {
    CTraceScope trace("CControlRelay::ControlRelay", 0);
    TraceLine(trace, "Command:%d, hWnd:%lx, uiMessage:%x\n", command, AddressOf(window), message);
    if (m_bLoaded == 0)
        return -1;
    // Without a place to post the answer there is no use for a thread: the command runs in the
    // caller's thread and its result is dropped.
    if (window == nullptr || message == 0) {
        ControlRelayMain(command, nullptr, 0);
        return 0;
    }
    TraceLine(trace, "Relay control thread start\n");
    // The wait must come before the three fields are written, because the earlier thread reads
    // them, and before m_hThread is replaced, or its handle would be lost.
    if (m_hThread != nullptr)
        WaitForControlThread();
    m_nCommand = command;
    m_hWnd = window;
    m_uiMessage = message;
    m_hThread = host::CreateThread(nullptr, 0, ControlThreadMain, this, 0, nullptr);
    // Without a thread the command is not lost: it runs here and its answer is posted all the same,
    // so the waiting dialog still ends.
    if (m_hThread == nullptr)
        ControlRelayMain(command, window, message);
    return 0;
}

// For kCommandOn the result of InstallRelay is not looked at; CheckRelay decides whether a start
// is needed. If it reports kStateRunning, StartRelay is skipped and the result stays 0, as it does
// for an unknown command.
int CControlRelay::ControlRelayMain(int command, host::HWND window, host::UINT message) {
    CTraceScope trace("CControlRelay::ControlRelayMain", 0);
    TraceLine(trace, "Command:%d, hWnd:%lx, uiMessage:%x\n", command, AddressOf(window), message);
    int result = 0;
    if (command == kCommandOn) {
        InstallRelay();
        // Starts at a value that is no known state, so an export that leaves it untouched is not
        // mistaken for kStateStopped.
        int state = -1;
        if (CheckRelay(&state) == 0 && state == kStateStopped)
            result = StartRelay(1);
    } else if (command == kCommandOff) {
        result = UninstallRelay();
    }
    // Posted, not sent: the window's thread may be blocked in WaitForControlThread, and a sent
    // message would leave the two threads waiting for each other.
    if (window != nullptr && message != 0)
        host::PostMessageA(window, message, static_cast<host::WPARAM>(command),
                           static_cast<host::LPARAM>(result));
    return result;
}

// Pattern of the four wrappers: m_bLoaded guarantees a bound pointer, the lock covers just the
// call into the library, and the result is copied so that tracing happens outside the lock.
int CControlRelay::InstallRelay() {
    CTraceScope trace("CControlRelay::InstallRelay", 0);
    if (m_bLoaded == 0)
        return -1;
    TraceLine(trace, "Call export function\n");
    host::EnterCriticalSection(&m_lock);
    const int result = m_pInstallRelay(m_szDriverName);
    host::LeaveCriticalSection(&m_lock);
    TraceLine(trace, "return : %d\n", result);
    return result;
}

int CControlRelay::StartRelay(int start) {
    CTraceScope trace("CControlRelay::StartRelay", 0);
    if (m_bLoaded == 0)
        return -1;
    TraceLine(trace, "bStart:%d\n", start);
    TraceLine(trace, "Call export function\n");
    host::EnterCriticalSection(&m_lock);
    const int result = m_pStartRelay(m_szDriverName, start);
    host::LeaveCriticalSection(&m_lock);
    TraceLine(trace, "return : %d\n", result);
    return result;
}

// The state pointer goes to the export as it is; a null one is allowed for in the trace line,
// which then shows 0.
int CControlRelay::CheckRelay(int* state) {
    CTraceScope trace("CControlRelay::CheckRelay", 0);
    if (m_bLoaded == 0)
        return -1;
    TraceLine(trace, "Call export function\n");
    host::EnterCriticalSection(&m_lock);
    const int result = m_pCheckRelay(m_szDriverName, state);
    host::LeaveCriticalSection(&m_lock);
    TraceLine(trace, "return : %d\n", result);
    TraceLine(trace, "*piState : %d\n", state != nullptr ? *state : 0);
    return result;
}

int CControlRelay::UninstallRelay() {
    CTraceScope trace("CControlRelay::UninstallRelay", 0);
    if (m_bLoaded == 0)
        return -1;
    TraceLine(trace, "Call export function\n");
    host::EnterCriticalSection(&m_lock);
    const int result = m_pUninstallRelay(m_szDriverName);
    host::LeaveCriticalSection(&m_lock);
    TraceLine(trace, "return : %d\n", result);
    return result;
}
