// The monitor controller: monitoring here or handing the request to the copy already showing it.
#include "monitor/engine/CMonitor.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/engine/CRequestBlock.h"
#include "monitor/startup/CPrinterProfile.h"
#include "monitor/startup/InstanceTable.h"

#include "host/base/LastError.h"
#include "host/kernel/Mutex.h"
#include "host/kernel/Wait.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kMutexNameChars = 259; // of the printer or port name

// "ORBS_MUTEX_" and the printer name (the port name when there is none), with slashes for backslashes,
// which object names do not allow.
void BuildStartMutexName(const CPrinterProfile& profile, char* name, std::size_t size) {
    const char* key = profile.m_szPrinterName[0] != '\0' ? profile.m_szPrinterName : profile.m_szPortName;
    const std::size_t length = std::min(strnlen(key, sizeof profile.m_szPrinterName), kMutexNameChars);
    std::snprintf(name, size, "ORBS_MUTEX_%.*s", static_cast<int>(length), key);
    // For example, \\SRV\LJ gives ORBS_MUTEX_//SRV/LJ.
    std::replace(name, name + std::strlen(name), '\\', '/');
}

} // namespace

CMonitor::CMonitor(CPrinterProfile* profile) : m_pProfile(profile) {
    CTraceScope trace("CMonitor::CMonitor", 0);
}

CMonitor::~CMonitor() {
    CTraceScope trace("CMonitor::~CMonitor", 0);
    ReleaseInitMutex();
    // WM_DESTROY reaches DelayWndProc during this call and clears m_hDelayWnd through the object,
    // so the window has to go while the object still exists.
    if (m_hDelayWnd != nullptr)
        host::DestroyWindow(m_hDelayWnd);
}

int CMonitor::Startup(int mode) {
    CTraceScope trace("CMonitor::Startup\n", 0);
    m_bMonitorMode = mode == kMonitorMode ? 1 : 0;
    if (Init(mode) == 0)
        return 0;
    if (mode != kMonitorMode)
        return 1;
    TraceLine(trace, "It is called as Monitor mode.\n");
    m_bKeep = 1;
    if (DelaySleep(m_pProfile->m_hInstance) == 0)
        return 0;
    return 1;
}

int CMonitor::ProbeStatusWindow(const CTraceScope& trace, host::HWND* window) {
    *window = nullptr;
    const CPrinterProfile& profile = *m_pProfile;
    host::HANDLE table = nullptr;
    int result = RegisterInstance(profile.m_szPrinterName, profile.m_szPortName, profile.m_szUserName, 1,
                                  nullptr, window, &table);
    host::UniqueHandle tableOwner(table);
    // A table that cannot be created leaves this copy to monitor on its own, as if nobody were there.
    if (result == kInstanceNoTable)
        result = kInstanceRegistered;
    TraceLine(trace, "RET=%d : MultiExecuteCheck\n", result);
    if (result == kInstanceRegistered && tableOwner)
        ReleaseInstance(table, profile.m_szPrinterName, profile.m_szPortName, profile.m_szUserName, 1,
                        nullptr); // only while the record still holds the probe's 0
    return result;
}

int CMonitor::Init(int mode) {
    CTraceScope trace("CMonitor::Init", 0);
    if (m_pProfile == nullptr)
        return 0;
    host::HWND other = nullptr;
    const int probe = ProbeStatusWindow(trace, &other);
    if (probe == kInstanceTableFull)
        return 0;

    char name[host::MAX_PATH + 16];
    BuildStartMutexName(*m_pProfile, name, sizeof name);
    TraceLine(trace, "Mutex Name : %s \n", name);
    // Owned at once when new, so that copies starting with this one wait until its window is registered
    // (ReleaseInitMutex) rather than find no window yet and end.
    host::UniqueHandle mutex(host::CreateMutexA(nullptr, host::TRUE, name));
    const host::DWORD created = host::GetLastError();
    TraceLine(trace, "GLE=%ul : CreateMutex\n", static_cast<unsigned>(created));
    if (!mutex)
        return 0;
    const bool existed = created == static_cast<host::DWORD>(host::ERROR_ALREADY_EXISTS);
    if (existed || probe == kInstanceAlreadyShown)
        TraceLine(trace, "Found other processes\n");
    // Copies that start at the same moment take the mutex one after the other.
    if (existed)
        host::WaitForSingleObject(mutex.get(), host::INFINITE);
    // Holding the mutex, look again: the copy that had it has registered its window (or ended), and a copy
    // whose window was not yet registered at the first look is found now. The mutex is shared by all users
    // of the printer, so a window of another user's copy is no reason to end: without a live window of this
    // user, this copy monitors as the first one would.
    const int again = ProbeStatusWindow(trace, &other);
    if (again == kInstanceRegistered) {
        TraceLine(trace, "Stand Alone\n");
        m_hStartMutex = std::move(mutex);
        return 1;
    }
    if (again == kInstanceAlreadyShown)
        SendParam(mode);
    host::ReleaseMutex(mutex.get());
    return 0;
}

// Probes again because the other copy may have registered its window since Init looked, or lost
// it. Init ignores the result and ends this copy either way.
int CMonitor::SendParam(int mode) {
    CTraceScope trace("CMonitor::SendParam", 0);
    host::HWND other = nullptr;
    if (ProbeStatusWindow(trace, &other) != kInstanceAlreadyShown)
        return 0;
    host::BYTE request = 0;
    if (mode == kStatusWindowMode)
        request = kRequestShowWindow;
    else if (mode == kMonitorMode)
        request = kRequestKeepMonitoring;
    const host::BYTE data[2] = {request, 0};
    CRequestBlock block;
    if (block.Build(0, kRequestItemSize, data, sizeof data) == 0)
        return 0;
    if (mode == kStatusWindowMode)
        host::SetForegroundWindow(other);
    return SendData(other, kRequestDataId, block);
}

int CMonitor::SendData(host::HWND window, host::ULONG_PTR dataId, const CRequestBlock& block) {
    CTraceScope trace("CMonitor::SendData", 0);
    host::COPYDATASTRUCT copy = {};
    copy.dwData = dataId;
    copy.cbData = block.GetTotalSize();
    copy.lpData = const_cast<host::BYTE*>(block.GetBlock());
    // SendMessageA returns only after the receiver has handled the data, so the block may live on
    // the caller's stack.
    return host::SendMessageA(window, host::WM_COPYDATA, 0, reinterpret_cast<host::LPARAM>(&copy)) != 0 ? 1
                                                                                                        : 0;
}

int CMonitor::ReleaseInitMutex() {
    CTraceScope trace("CMonitor::ReleaseInitMutex", 0);
    if (!m_hStartMutex)
        return 1;
    TraceLine(trace, "Mutex is open yet.\n");
    host::ReleaseMutex(m_hStartMutex.get());
    m_hStartMutex.reset();
    TraceLine(trace, "Mutex is closed.\n");
    return 1;
}
