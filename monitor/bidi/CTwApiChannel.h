// A client bound to one printer (by printer name or port name) that chooses a channel from the
// library's channel list and opens, uses and closes it.
#pragma once

#include "monitor/bidi/CTwApiClient.h"

#include <memory>

class CTwApiChannel : public CTwApiClient {
public:
    // Bit 15 of the capabilities marks a network channel.
    static constexpr host::DWORD kNetworkCapability = 0x8000;

    // The name is kept only when the library is ready and byName is 0 or 1; a channel id other than 0
    // is selected at once with the mask.
    CTwApiChannel(int byName, const char* name, host::DWORD channelId, host::DWORD mask);
    // Frees the name; an open channel is not closed (users close it first).
    ~CTwApiChannel() override;

    // 1 selected, 0 the list has no such channel with every bit of the mask, -1 open or no list.
    int Select(host::DWORD channelId, host::DWORD mask);
    host::DWORD GetChannelId() const;
    // The low 16 bits of the chosen channel's capabilities; 0 when none is chosen.
    host::DWORD GetCapabilities() const;
    int IsOpen() const { return m_nHandle >= 0; }
    // The open channel's handle, or 0 when closed.
    int GetHandle() const { return m_nHandle >= 0 ? m_nHandle : 0; }
    // Opens the selected channel: the handle (negative on failure); 0 without a selection.
    int Open();
    void Close();
    // Closes the channel and opens the selected one again on a fresh connection; the window set with
    // the notify option is set on the new handle. The new handle (negative on failure), 0 without a
    // selection.
    int Reopen();

    // Option kTwOptionNotifyWindow is remembered for Reopen.
    int SetOption(int option, void* value);
    int GetDeviceID(host::BYTE* buffer, int* size);
    int GetStatus(host::BYTE* buffer, int* size);
    int ReceiveCancel();

    int m_nByName;
    std::unique_ptr<char[]> m_pszName;
    host::BYTE* m_pChannelList = nullptr;
    int m_nChannelCount = -1;
    int m_bSelected = 0;
    host::DWORD m_dwChannelId = 0;
    host::DWORD m_dwCapabilities = 0;
    int m_nHandle = -1;

private:
    // The address given with the notify option; null when none was set.
    void* m_pNotifyWindow = nullptr;

    // Takes the library object's list (fetched when it has none): 1, or 0 on failure.
    int FetchChannelList();
};
