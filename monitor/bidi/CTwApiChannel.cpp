// A client bound to one printer: choosing, opening, using and closing its channel.
#include "monitor/bidi/CTwApiChannel.h"

#include "monitor/bidi/TwApiFunctions.h"

#include <cstring>

CTwApiChannel::CTwApiChannel(int byName, const char* name, host::DWORD channelId, host::DWORD mask)
    : m_nByName(byName) {
    if (IsReady() && (byName == 0 || byName == 1) && name != nullptr) {
        const std::size_t length = std::strlen(name);
        m_pszName = std::make_unique<char[]>(length + 1);
        std::memcpy(m_pszName.get(), name, length + 1);
    }
    if (channelId != 0)
        Select(channelId, mask);
}

CTwApiChannel::~CTwApiChannel() = default;

int CTwApiChannel::FetchChannelList() {
    host::EnterCriticalSection(CTwApiBase::Lock());
    const int result = m_pBase->FetchChannelList(m_nByName, m_pszName.get());
    if (result > 0) {
        // The pointer is borrowed: it stays valid because this object counts as a client, and
        // ReleaseIfIdle() frees nothing while one is left. The base class has fields of the same
        // names, so both sets are filled.
        m_pChannelList = m_pBase->m_pChannelList.get();
        m_nChannelCount = result;
        CTwApiClient::m_pChannelList = m_pChannelList;
        CTwApiClient::m_nChannelCount = result;
    } else if (result < -1) {
        m_nLastResult = result;
    }
    host::LeaveCriticalSection(CTwApiBase::Lock());
    return result > 0;
}

int CTwApiChannel::Select(host::DWORD channelId, host::DWORD mask) {
    if (IsOpen())
        return -1;
    if (m_nChannelCount <= 0 && !FetchChannelList()) {
        m_bSelected = 0;
        return -1;
    }
    host::DWORD chosenId = 0;
    host::DWORD chosenBits = 0;
    // Each entry is 8 bytes, id then capabilities. With entries (1, 0x0001) and (2, 0x8003),
    // Select(2, 0x8000) finds 0x8003 & 0x8000 = 0x8000 and takes it; Select(1, 0x8000) gets 0,
    // stops at that id and drops any earlier selection.
    for (int i = 0; i < m_nChannelCount; ++i) {
        host::DWORD pair[2];
        std::memcpy(pair, m_pChannelList + 8 * i, sizeof pair);
        if (pair[0] != channelId)
            continue;
        if (((pair[1] & 0xFFFF) & mask) == mask) {
            chosenId = pair[0];
            chosenBits = pair[1];
        }
        break;
    }
    m_dwChannelId = chosenId;
    m_dwCapabilities = chosenBits;
    m_bSelected = chosenId == channelId ? 1 : 0;
    return m_bSelected;
}

host::DWORD CTwApiChannel::GetChannelId() const {
    return m_bSelected ? m_dwChannelId : 0;
}

host::DWORD CTwApiChannel::GetCapabilities() const {
    if (!m_bSelected || m_dwChannelId == 0)
        return 0;
    return m_dwCapabilities & 0xFFFF;
}

int CTwApiChannel::Open() {
    if (!m_bSelected)
        return 0;
    // A library that is not ready gives -13 here, which IsOpen() reads as closed.
    m_nHandle = OpenChannel(m_nByName, m_pszName.get(), m_dwChannelId);
    return m_nHandle;
}

void CTwApiChannel::Close() {
    if (!IsOpen())
        return;
    CloseChannel(m_nHandle);
    m_nHandle = -1;
}

int CTwApiChannel::Reopen() {
    Close();
    const int handle = Open();
    if (IsOpen() && m_pNotifyWindow != nullptr)
        CTwApiClient::SetOption(handle, kTwOptionNotifyWindow, m_pNotifyWindow);
    return handle;
}

int CTwApiChannel::SetOption(int option, void* value) {
    if (option == kTwOptionNotifyWindow)
        m_pNotifyWindow = value;
    return CTwApiClient::SetOption(GetHandle(), option, value);
}

// Goes by name instead of handle, so the channel need not be open.
int CTwApiChannel::GetDeviceID(host::BYTE* buffer, int* size) {
    return CTwApiClient::GetDeviceID(m_nByName, m_pszName.get(), buffer, size);
}

int CTwApiChannel::GetStatus(host::BYTE* buffer, int* size) {
    return CTwApiClient::GetStatus(GetHandle(), buffer, size);
}

int CTwApiChannel::ReceiveCancel() {
    return CTwApiClient::ReceiveCancel(GetHandle());
}
