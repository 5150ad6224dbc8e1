// The process-wide binding to the communication library: loads it on first use, resolves its
// functions, initialises it, keeps the one channel list for all clients, and releases it when the
// last client goes.
#pragma once

#include "monitor/bidi/TwApiFunctions.h"

#include "host/base/WinTypes.h"
#include "host/kernel/CriticalSection.h"

#include <memory>

class CTwApiBase {
public:
    // Built at program start without loading anything.
    CTwApiBase() = default;
    // At exit: releases the library whatever the client count.
    virtual ~CTwApiBase();
    CTwApiBase(const CTwApiBase&) = delete;
    CTwApiBase& operator=(const CTwApiBase&) = delete;

    // The process's library object and the library lock every call into the library is made under.
    static CTwApiBase& Instance();
    static host::LPCRITICAL_SECTION Lock();

    // Loads (after the installer wait), resolves and initialises the library; answers the ready flag.
    int Initialize();
    // With no client left: frees the channel list, releases and unloads the library.
    void ReleaseIfIdle();
    // The channel list, fetched once for all clients: its count (> 0), or the negative result of the
    // library (-1 when the outcome was not negative). Called under the library lock.
    int FetchChannelList(int byName, const char* name);

    int m_nChannelCount = -1;
    std::unique_ptr<host::BYTE[]> m_pChannelList;
    host::DWORD m_dwClientCount = 0;
    int m_bReady = 0;
    host::HMODULE m_hModule = nullptr;
    int m_nInitResult = kTwNotInitialized;
    TwApiFunctionTable m_Functions{};

private:
    void Release();
    void FreeChannelList();
};
