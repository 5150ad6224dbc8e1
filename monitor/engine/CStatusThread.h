// The status thread: its worker polls the monitored printer over a status channel, stores each result
// (a status block, or an internal status number when there is none) under its lock and announces it
// to the status window, which then takes a fresh status object built from the stored data.
#pragma once

#include "monitor/bidi/CTwApiChannel.h"
#include "monitor/status/CStatusInfo.h"
#include "monitor/status/CStatusObject.h"
#include "monitor/status/StatusTables.h"

#include "host/base/WinTypes.h"
#include "host/kernel/CriticalSection.h"

#include <functional>
#include <memory>

class CPrinterProfile;
class CTraceScope;

// Posted to the notification window (no parameters): after each device ID read, after each stored status.
inline constexpr host::UINT WM_STT_GET_MODELID = 0x0400 + 100;
inline constexpr host::UINT WM_STT_GET_STATUS = 0x0400 + 101;

class CStatusThread {
public:
    // Object states.
    static constexpr int kStateRunning = 0; // initialised, the worker started
    static constexpr int kStateNew = 1;
    static constexpr int kStateNoMemory = 2;
    static constexpr int kStateLibraryNotReady = 3;
    // Internal status numbers (the stored option), as the status table knows them.
    static constexpr int kStarting = static_cast<int>(kInternalStatusStarting);
    static constexpr int kNoStatus = static_cast<int>(kInternalStatusUnreachable);
    static constexpr int kNoStatusConfirmed = static_cast<int>(kInternalStatusNotConfirmed);
    static constexpr int kModelDiffers = static_cast<int>(kInternalStatusError);
    // Control commands (ControlThread).
    static constexpr int kAskPending = 0;
    static constexpr int kDropPending = 1;
    static constexpr int kPollNow = 2;
    static constexpr int kDiscardAndWait = 3;
    // Thread info bits.
    static constexpr host::DWORD kWorkerStarted = 1;
    static constexpr host::DWORD kIntervalKnown = 2;
    static constexpr host::DWORD kModelEqual = 4;
    static constexpr host::DWORD kPolling = 8;
    static constexpr host::DWORD kBlockDelivered = 16;
    // Seconds between polls until the driver key or the resources name an interval.
    static constexpr int kDefaultInterval = 10;
    static constexpr host::DWORD kStatusChannelId = kStatusChannel; // the status table's channel
    static constexpr host::DWORD kNetworkChannelId = 0x4;

    CStatusThread();
    virtual ~CStatusThread();
    CStatusThread(const CStatusThread&) = delete;
    CStatusThread& operator=(const CStatusThread&) = delete;

    // Opens the channels and starts the worker: 1 started, 0 not (state 2 out of memory, 3 library not
    // ready).
    int Initialize(CPrinterProfile* profile);
    // 1 when the state is 0; the stored result goes with state 3.
    int GetStartResult(int* state, int* result) const;
    // 1 started (or restarted), 0 a worker is already running, -1 not initialised.
    int StartThread();
    // Asks the worker to end (and waits for it with wait = 1): 0 when there is none, else 1.
    int StopThread(int wait);
    // kAskPending: -1 when a command is pending, else 0; kDropPending drops it (0); kPollNow and
    // kDiscardAndWait (discard the status being read and wait a full interval) are stored unless one
    // is pending (-1); other values -1.
    int ControlThread(int command);
    host::DWORD GetThreadInfo(host::DWORD mask);
    // A new status object from the stored status; the stored result goes to *result.
    std::unique_ptr<CStatusObject> GetStatusObject(int* result);
    void ReleaseStatusObject(std::unique_ptr<CStatusObject> object);
    host::HWND SetNotifyWindow(host::HWND window);
    host::HWND GetNotifyWindow();
    CTwApiChannel* GetCommandChannel();
    // Runs send(handle) on the command channel, on the user-interface thread. When it fails, the
    // channel is reopened and send runs once more: a printer that was switched off and on again has
    // dropped the channel's connection. The result of the last run; -1 without a command channel.
    int SendCommand(const std::function<int(int channelHandle)>& send);

    int m_nState = kStateNew;
    host::CRITICAL_SECTION m_Lock;
    host::HANDLE m_hThread = nullptr;
    std::unique_ptr<CTwApiChannel> m_pStatusChannel;
    std::unique_ptr<CTwApiChannel> m_pInfoChannel;
    CTwApiChannel* m_pCommandChannel = nullptr;
    CPrinterProfile* m_pProfile = nullptr;
    int m_nInterval = kDefaultInterval;
    int m_nConfirmSupport = 0;
    host::HANDLE m_hWakeEvent = nullptr;
    int m_bStop = 0;
    host::DWORD m_dwThreadInfo = 0;
    int m_nControlCommand = 0;
    host::HWND m_hNotifyWnd = nullptr;
    host::DWORD m_dwStoredChannel = 0;
    std::unique_ptr<host::BYTE[]> m_pStoredBlock;
    int m_nStoredSize = 0;
    int m_nStoredOption = 0;
    int m_nStoredResult = 0;
    CStatusInfo m_StatusInfo;

private:
    static host::DWORD ThreadProc(host::LPVOID self);
    void ThreadMain();
    // One connection attempt (model check, channels) and, once connected, the poll loop: true when the
    // worker is to end, false for another attempt after an interval.
    bool ConnectAndPoll(CTwApiChannel* status, CTwApiChannel* info, const CTraceScope& trace);
    int CheckFinish(host::DWORD timeoutMs);
    int GetModelID(CTwApiChannel* channel, char* model, int size);
    int ReadyStatusChannel(CTwApiChannel* channel);
    int ReadyInfoChannel(CTwApiChannel* channel);
    int GetStatus(CTwApiChannel* channel);
    int SetStatusBuffer(host::DWORD channel, const host::BYTE* block, int size, int option, int result);
    void SetThreadInfo(host::DWORD bits);
    void PostToNotifyWindow(host::UINT message);
    int FailureOption() const { return m_nConfirmSupport ? kNoStatusConfirmed : kNoStatus; }
};
