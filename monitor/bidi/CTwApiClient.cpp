// One user of the communication library: each call made under the library lock, its result kept.
#include "monitor/bidi/CTwApiClient.h"

CTwApiClient::CTwApiClient() : m_pBase(&CTwApiBase::Instance()) {
    host::EnterCriticalSection(CTwApiBase::Lock());
    // Counted even when Initialize() then fails, because the destructor takes one off in either
    // case.
    ++m_pBase->m_dwClientCount;
    if (!m_pBase->m_bReady && !m_pBase->Initialize())
        m_nLastResult = m_pBase->m_nInitResult;
    host::LeaveCriticalSection(CTwApiBase::Lock());
}

CTwApiClient::~CTwApiClient() {
    host::EnterCriticalSection(CTwApiBase::Lock());
    if (m_pBase->m_dwClientCount > 0)
        --m_pBase->m_dwClientCount;
    // Done under the lock, so the library is not unloaded while another thread is inside a call
    // made through Locked().
    m_pBase->ReleaseIfIdle();
    host::LeaveCriticalSection(CTwApiBase::Lock());
}

int CTwApiClient::IsReady() const {
    return m_pBase->m_bReady;
}

template <typename Call>
int CTwApiClient::Locked(Call call) {
    host::EnterCriticalSection(CTwApiBase::Lock());
    const TwApiFunctionTable& f = m_pBase->m_Functions;
    // The ready flag is set only after the whole function table is stored, so a call that passes
    // this test finds its pointer resolved.
    m_nLastResult = m_pBase->m_bReady ? call(f) : kTwNotInitialized;
    // Copied before the lock is left, since another thread using this client could overwrite
    // m_nLastResult straight afterwards.
    const int result = m_nLastResult;
    host::LeaveCriticalSection(CTwApiBase::Lock());
    return result;
}

int CTwApiClient::GetDeviceID(int byName, const char* name, host::BYTE* buffer, int* size) {
    return Locked([&](const TwApiFunctionTable& f) { return f.pTWGetDeviceID(byName, name, buffer, size); });
}

int CTwApiClient::OpenChannel(int byName, const char* name, host::DWORD channelId) {
    return Locked([&](const TwApiFunctionTable& f) { return f.pTWOpenChannel(byName, name, channelId); });
}

int CTwApiClient::CloseChannel(int handle) {
    return Locked([&](const TwApiFunctionTable& f) { return f.pTWCloseChannel(handle); });
}

int CTwApiClient::SetOption(int handle, int option, void* value) {
    return Locked([&](const TwApiFunctionTable& f) { return f.pTWSetOption(handle, option, value); });
}

int CTwApiClient::ReceiveCancel(int handle) {
    return Locked([&](const TwApiFunctionTable& f) { return f.pTWReceiveCancel(handle); });
}

int CTwApiClient::GetStatus(int handle, host::BYTE* buffer, int* size) {
    return Locked([&](const TwApiFunctionTable& f) { return f.pTWGetStatus(handle, buffer, size); });
}

int CTwApiClient::Receive(int handle, host::BYTE* buffer, int* size, int flags) {
    return Locked([&](const TwApiFunctionTable& f) { return f.pTWReceive(handle, buffer, size, flags); });
}

int CTwApiClient::Send(int handle, const host::BYTE* bytes, int length) {
    return Locked([&](const TwApiFunctionTable& f) { return f.pTWSend(handle, bytes, length); });
}

int CTwApiClient::GetEnvInfo(int category, const char* name, host::BYTE* record, int* size) {
    return Locked([&](const TwApiFunctionTable& f) { return f.pTWGetEnvInfo(category, name, record, size); });
}

int CTwApiClient::SetEnvInfo(int category, const char* name, host::BYTE* record, int* size) {
    return Locked([&](const TwApiFunctionTable& f) { return f.pTWSetEnvInfo(category, name, record, size); });
}
