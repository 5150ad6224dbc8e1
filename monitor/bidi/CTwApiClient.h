// One user of the communication library: creating it loads and initialises the library; every call
// is made under the library lock and its result kept as the last result.
#pragma once

#include "monitor/bidi/CTwApiBase.h"

class CTwApiClient {
public:
    CTwApiClient();
    virtual ~CTwApiClient();
    CTwApiClient(const CTwApiClient&) = delete;
    CTwApiClient& operator=(const CTwApiClient&) = delete;

    int IsReady() const;

    // The library's functions; a library that is not ready answers -13 without being called.
    int GetDeviceID(int byName, const char* name, host::BYTE* buffer, int* size);
    int OpenChannel(int byName, const char* name, host::DWORD channelId);
    int CloseChannel(int handle);
    int SetOption(int handle, int option, void* value);
    int ReceiveCancel(int handle);
    int GetStatus(int handle, host::BYTE* buffer, int* size);
    int Receive(int handle, host::BYTE* buffer, int* size, int flags);
    int Send(int handle, const host::BYTE* bytes, int length);
    int GetEnvInfo(int category, const char* name, host::BYTE* record, int* size);
    int SetEnvInfo(int category, const char* name, host::BYTE* record, int* size);

    int GetLastResult() const { return m_nLastResult; }

    CTwApiBase* m_pBase;
    host::BYTE* m_pChannelList = nullptr; // the library object's list, not owned
    int m_nChannelCount = -1;
    int m_nLastResult = 0;

protected:
    // Runs one library call under the lock and keeps its result.
    template <typename Call>
    int Locked(Call call);
};
