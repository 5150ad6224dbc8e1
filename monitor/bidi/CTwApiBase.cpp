// The process-wide binding to the communication library: loading, initialising and releasing it.
#include "monitor/bidi/CTwApiBase.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/bidi/WaitForInstall.h"
#include "monitor/startup/CPrinterProfile.h"
#include "monitor/startup/CRegistryKey.h"

#include "host/base/module/Module.h"
#include "host/registry/Registry.h"

#include <cstring>
#include <new>
#include <string>

namespace {

constexpr int kPathSize = 260;

// The library lock: created at program start, destroyed once at exit.
struct LibraryLock {
    host::CRITICAL_SECTION section;
    LibraryLock() { host::InitializeCriticalSection(&section); }
    ~LibraryLock() { host::DeleteCriticalSection(&section); }
};

// The lock is built before the library object and so outlives it: its destructor still calls in.
LibraryLock libraryLock;
CTwApiBase libraryObject;

} // namespace

CTwApiBase& CTwApiBase::Instance() {
    return libraryObject;
}

host::LPCRITICAL_SECTION CTwApiBase::Lock() {
    return &libraryLock.section;
}

CTwApiBase::~CTwApiBase() {
    Release();
}

int CTwApiBase::Initialize() {
    CTraceScope trace("CTwApiBase::Initialize", 0);
    if (m_hModule == nullptr) {
        // With the default step this can take about three minutes, and the CTwApiClient
        // constructor holds the lock meanwhile. After a timeout the module is still null, so the
        // next client waits afresh.
        if (!WaitForInstall()) {
            m_bReady = 0;
            return 0;
        }
        char path[kPathSize] = {};
        const CPrinterProfile* profile = GetPrinterProfile();
        const std::string driverKey = std::string("Software\\NORVA\\ORB3\\Driver\\") +
                                      (profile != nullptr ? profile->m_szDriverName : "");
        CRegistryKey key(host::HKEY_LOCAL_MACHINE, driverKey.c_str());
        key.ReadString("TWAPI32", path, sizeof path);
        if (path[0] != '\0') {
            TraceLine(trace, "TWAPIFile : %s\n", path);
            m_hModule = host::LoadLibraryA(path);
        }
        if (m_hModule == nullptr)
            m_hModule = host::LoadLibraryA("TWAPI.DLL");
        TraceLine(trace, "TWAPILoad : %d\n", static_cast<int>(reinterpret_cast<host::UINT_PTR>(m_hModule)));
    }
    if (m_nInitResult < 0 && m_hModule != nullptr) {
        // Resolve in table order; the first missing function leaves the library unused.
        TwApiFunctionTable table{};
        // The struct is filled as an array, so its members and kTwApiFunctionNames must keep the
        // same order; the assert checks only the size. Copying after the last slot is found keeps
        // a partial set out of m_Functions.
        auto* slots = reinterpret_cast<host::FARPROC*>(&table);
        static_assert(sizeof table == kTwApiFunctionCount * sizeof(host::FARPROC), "one slot per function");
        for (int i = 0; i < kTwApiFunctionCount; ++i) {
            slots[i] = host::GetProcAddress(m_hModule, kTwApiFunctionNames[i]);
            if (slots[i] == nullptr)
                return m_bReady;
        }
        m_Functions = table;
        TraceLine(trace, "Before TWInitialize : %d\n", m_nInitResult);
        m_nInitResult = m_Functions.pTWInitialize();
        if (m_nInitResult == 0)
            m_bReady = 1;
        TraceLine(trace, "TWInitialize : %d\n", m_nInitResult);
    }
    return m_bReady;
}

void CTwApiBase::ReleaseIfIdle() {
    if (m_dwClientCount > 0)
        return;
    Release();
}

void CTwApiBase::Release() {
    FreeChannelList();
    // TWRelease lives in the module, so it has to run before FreeLibrary; clearing the table
    // afterwards leaves no pointer into unloaded code.
    if (m_nInitResult >= 0 && m_Functions.pTWRelease != nullptr && m_Functions.pTWRelease() >= 0)
        m_nInitResult = kTwNotInitialized;
    if (m_hModule != nullptr) {
        host::FreeLibrary(m_hModule);
        m_hModule = nullptr;
        m_Functions = {};
        m_bReady = 0;
    }
}

void CTwApiBase::FreeChannelList() {
    m_pChannelList.reset();
    m_nChannelCount = -1;
}

int CTwApiBase::FetchChannelList(int byName, const char* name) {
    // A cached list is returned without comparing byName or name, so the first successful fetch
    // serves later callers until Release().
    if (m_nChannelCount > 0)
        return m_nChannelCount;
    CTraceScope trace("CTwApiBase::TWGetAvailableChannel", 0);
    if (m_Functions.pTWGetAvailableChannel == nullptr)
        return -1;
    int size = 0;
    // Without a buffer the call is expected to answer kTwBufferTooSmall and leave the needed byte
    // count in size.
    int result = m_Functions.pTWGetAvailableChannel(byName, name, nullptr, &size);
    TraceLine(trace, "TWGetAvailableChannel(size) : %d\n", result);
    std::unique_ptr<host::BYTE[]> buffer;
    if (result == kTwBufferTooSmall && size >= 0) {
        buffer.reset(new (std::nothrow) host::BYTE[static_cast<std::size_t>(size) + 1]());
        if (buffer == nullptr)
            return -1;
        result = m_Functions.pTWGetAvailableChannel(byName, name, buffer.get(), &size);
        TraceLine(trace, "TWGetAvailableChannel(data) : %d\n", result);
        // A count the returned bytes cannot hold is not believed: the list is read as pairs.
        if (result > 0 && result > size / 8)
            result = size / 8 > 0 ? size / 8 : -1;
        // A pair takes 8 bytes: with size 20 and result 5, 20 / 8 = 2 pairs are kept; with size 4
        // none fits and the result becomes -1.
        if (result > 0) {
            m_pChannelList = std::move(buffer);
            m_nChannelCount = result;
            return result;
        }
    }
    FreeChannelList();
    return result < 0 ? result : -1;
}
