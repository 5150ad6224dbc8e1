// The status thread: polling the printer over a status channel and announcing each result.
#include "monitor/engine/CStatusThread.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/engine/GetMonitoringInterval.h"
#include "monitor/engine/TracedHandle.h"
#include "monitor/startup/CPrinterProfile.h"
#include "monitor/startup/StatusEnvironmentFromProfile.h"

#include "host/base/Profile.h"
#include "host/kernel/Event.h"
#include "host/kernel/Thread.h"
#include "host/kernel/Wait.h"
#include "host/window/MessageApi.h"

#include <cstring>
#include <initializer_list>
#include <new>

namespace {

constexpr int kModelSize = 260;

// Holds the object's lock for one block.
class Locked {
public:
    explicit Locked(host::CRITICAL_SECTION& lock) : lock_(lock) { host::EnterCriticalSection(&lock_); }
    ~Locked() { host::LeaveCriticalSection(&lock_); }
    // A copy would leave the critical section a second time.
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

private:
    host::CRITICAL_SECTION& lock_;
};

// What the model check reads from a device ID: the text behind "MDL:" up to the next ";", else empty.
void ModelFromDeviceId(const char* id, char* model, int size) {
    model[0] = '\0';
    const char* start = std::strstr(id, "MDL:");
    if (start == nullptr)
        return;
    start += 4;
    const char* end = std::strchr(start, ';');
    // Without a closing ";" the model stays empty, even if text follows "MDL:". From "MFG:A;MDL:B
    // 10;CLS:C;" the result is "B 10".
    if (end == nullptr)
        return;
    // Cuts a long name to leave room for the final zero: 259 characters in a buffer of 260.
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(end - start), size - 1);
    std::memcpy(model, start, length);
    model[length] = '\0';
}

} // namespace

CStatusThread::CStatusThread() {
    host::InitializeCriticalSection(&m_Lock);
    // Manual reset, so that a stop signal stays set through several CheckFinish calls until
    // StartThread resets it.
    m_hWakeEvent = host::CreateEventA(nullptr, host::TRUE, host::FALSE, nullptr);
}

CStatusThread::~CStatusThread() {
    // The worker uses the event, the channels and the lock, so it must have ended before any of
    // them goes.
    StopThread(1);
    if (m_hWakeEvent != nullptr)
        host::CloseHandle(m_hWakeEvent);
    m_pStatusChannel.reset();
    m_pInfoChannel.reset();
    m_pStoredBlock.reset();
    host::DeleteCriticalSection(&m_Lock);
}

int CStatusThread::Initialize(CPrinterProfile* profile) {
    CTraceScope trace("CStatusThread::Initialize", 1);
    if (m_nState == kStateRunning || profile == nullptr)
        return 0;
    m_pProfile = profile;
    m_nConfirmSupport = static_cast<int>(host::GetPrivateProfileIntA(
        profile->m_szModelName, "EnableGetStatusErr", 0, profile->m_szProfilePath));
    TraceLine(trace, "Status confirmation error support : %d\n", m_nConfirmSupport);
    m_StatusInfo = CStatusInfo(MakeStatusEnvironment(*profile));
    // The model's trouble-shooting entries and help files come from its profile file.
    m_StatusInfo.SetProfileFile(profile->m_szProfilePath[0] != '\0' ? profile->m_szProfilePath : nullptr);
    SetStatusBuffer(0, nullptr, 0, kStarting, 0);

    m_pStatusChannel.reset(new (std::nothrow) CTwApiChannel(1, profile->m_szPrinterName, 0, 0));
    if (m_pStatusChannel != nullptr)
        m_pInfoChannel.reset(new (std::nothrow) CTwApiChannel(1, profile->m_szPrinterName, 0, 0));
    CTwApiChannel* notReady = nullptr;
    for (CTwApiChannel* channel : {m_pStatusChannel.get(), m_pInfoChannel.get()})
        if (channel != nullptr && notReady == nullptr && !channel->IsReady())
            notReady = channel;
    if (m_pStatusChannel == nullptr || m_pInfoChannel == nullptr || notReady != nullptr) {
        if (notReady != nullptr) {
            m_nState = kStateLibraryNotReady;
            Locked lock(m_Lock);
            m_nStoredResult = notReady->GetLastResult();
        } else {
            m_nState = kStateNoMemory;
        }
        TraceLine(trace, "Initialize error : %d,  StatusChannel:%08x, InfoChannel:%08x\n", m_nState,
                  TracedHandle(m_pStatusChannel.get()), TracedHandle(m_pInfoChannel.get()));
        m_pInfoChannel.reset();
        m_pStatusChannel.reset();
        return 0;
    }
    m_nState = kStateRunning;
    TraceLine(trace, "Initialize successful\n");
    if (StartThread() < 0) {
        TraceLine(trace, "Thread start failure\n");
        return 0;
    }
    return 1;
}

int CStatusThread::GetStartResult(int* state, int* result) const {
    if (state != nullptr)
        *state = m_nState;
    if (result != nullptr)
        *result = m_nState == kStateLibraryNotReady ? m_nStoredResult : 0;
    return m_nState == kStateRunning ? 1 : 0;
}

int CStatusThread::StartThread() {
    if (m_nState != kStateRunning)
        return -1;
    if (m_hThread != nullptr) {
        if (CheckFinish(0) == 0)
            return 0;
        host::WaitForSingleObject(m_hThread, host::INFINITE);
        host::CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    {
        Locked lock(m_Lock);
        m_bStop = 0;
    }
    host::ResetEvent(m_hWakeEvent);
    host::DWORD id = 0;
    m_hThread = host::CreateThread(nullptr, 0, &CStatusThread::ThreadProc, this, 0, &id);
    return m_hThread != nullptr ? 1 : -1;
}

int CStatusThread::StopThread(int wait) {
    CTraceScope trace("CStatusThread::StopThread", 1);
    if (m_hThread == nullptr)
        return 0;
    {
        Locked lock(m_Lock);
        // Command callers and the window are cut off first, so that the SetStatusBuffer call below
        // posts no message to the window.
        m_pCommandChannel = nullptr;
        m_hNotifyWnd = nullptr;
    }
    SetStatusBuffer(0, nullptr, 0, 0, 0);
    {
        Locked lock(m_Lock);
        m_bStop = 1;
    }
    // The flag is set before the event. A worker woken with the flag still 0 would reset the event
    // and carry on.
    host::SetEvent(m_hWakeEvent);
    // With any other value the handle stays open, to be closed by a later StartThread or
    // StopThread(1).
    if (wait == 1) {
        host::WaitForSingleObject(m_hThread, host::INFINITE);
        host::CloseHandle(m_hThread);
        m_hThread = nullptr;
        TraceLine(trace, "Thread completion\n");
    }
    return 1;
}

int CStatusThread::ControlThread(int command) {
    CTraceScope trace("CStatusThread::ControlThread", 1);
    TraceLine(trace, "cmd : %d\n", command);
    Locked lock(m_Lock);
    switch (command) {
    case kAskPending:
        return m_nControlCommand != 0 ? -1 : 0;
    case kDropPending:
        m_nControlCommand = 0;
        return 0;
    case kPollNow:
    case kDiscardAndWait:
        if (m_nControlCommand != 0)
            return -1;
        m_nControlCommand = command;
        host::SetEvent(m_hWakeEvent);
        return 0;
    default:
        return -1;
    }
}

host::DWORD CStatusThread::GetThreadInfo(host::DWORD mask) {
    CTraceScope trace("CStatusThread::GetThreadInfo", 1);
    host::DWORD info;
    {
        Locked lock(m_Lock);
        info = mask != 0 ? (m_dwThreadInfo & mask) : m_dwThreadInfo;
    }
    TraceLine(trace, "Return value: %08x\n", info);
    return info;
}

std::unique_ptr<CStatusObject> CStatusThread::GetStatusObject(int* result) {
    CTraceScope trace("CStatusThread::GetStatusObject", 1);
    Locked lock(m_Lock);
    // Built under the lock, because the worker could otherwise swap the stored block away while it
    // is being read.
    auto object = m_StatusInfo.CreateStatusObject(m_dwStoredChannel, m_pStoredBlock.get(),
                                                  static_cast<host::DWORD>(m_nStoredSize),
                                                  static_cast<host::DWORD>(m_nStoredOption));
    if (result != nullptr)
        *result = m_nStoredResult;
    if (object != nullptr)
        return object;
    // A block the table rejects reads as a failed poll: unconfirmed only after the model matched.
    const int option = m_nConfirmSupport && (m_dwThreadInfo & kModelEqual) ? kNoStatusConfirmed : kNoStatus;
    object = m_StatusInfo.CreateStatusObject(m_dwStoredChannel, nullptr, 0, static_cast<host::DWORD>(option));
    // If the stored channel yields no object even without a block, channel 0 is tried; the answer
    // may still be null.
    if (object == nullptr)
        object = m_StatusInfo.CreateStatusObject(0, nullptr, 0, static_cast<host::DWORD>(option));
    return object;
}

void CStatusThread::ReleaseStatusObject(std::unique_ptr<CStatusObject> object) {
    CStatusInfo::ReleaseStatusObject(std::move(object));
}

host::HWND CStatusThread::SetNotifyWindow(host::HWND window) {
    Locked lock(m_Lock);
    host::HWND previous = m_hNotifyWnd;
    m_hNotifyWnd = window;
    return previous;
}

host::HWND CStatusThread::GetNotifyWindow() {
    Locked lock(m_Lock);
    return m_hNotifyWnd;
}

// Null until ReadyInfoChannel has opened the channel, and again from StopThread on. The object
// stays owned by m_pInfoChannel.
CTwApiChannel* CStatusThread::GetCommandChannel() {
    Locked lock(m_Lock);
    return m_pCommandChannel;
}

// The channel is reopened here, on the sending side, rather than inside the communication library or
// by the worker: the library notices a lost connection only when its reader ends, which it reports to
// nobody, and the status polls use connections of their own, so they recover while the command channel
// stays dead. A failed send is the first sign the program gets. Reopening on this thread keeps the
// channel in one thread's hands: once the channel is the command channel the worker touches it again
// only after StopThread, which runs on this thread too.
int CStatusThread::SendCommand(const std::function<int(int channelHandle)>& send) {
    CTraceScope trace("CStatusThread::SendCommand", 1);
    CTwApiChannel* channel = GetCommandChannel();
    if (channel == nullptr)
        return -1;
    const int result = send(channel->GetHandle());
    if (result >= 0)
        return result;
    const int handle = channel->Reopen();
    TraceLine(trace, "Send error : %d, Reopen : %d\n", result, handle);
    if (!channel->IsOpen())
        return result;
    return send(channel->GetHandle());
}

host::DWORD CStatusThread::ThreadProc(host::LPVOID self) {
    static_cast<CStatusThread*>(self)->ThreadMain();
    return 0;
}

void CStatusThread::ThreadMain() {
    CTraceScope trace("CStatusThread::ThreadMain", 1);
    SetThreadInfo(kWorkerStarted);
    m_nInterval = GetMonitoringInterval(m_pProfile, 0);
    if (m_nInterval <= 0)
        m_nInterval = kDefaultInterval;
    TraceLine(trace, "Processing interval : %d[s]\n", m_nInterval);
    SetThreadInfo(kIntervalKnown);
    CTwApiChannel* status = m_pStatusChannel.get();
    CTwApiChannel* info = m_pInfoChannel.get();

    bool leave = CheckFinish(0) != 0;
    while (!leave && !ConnectAndPoll(status, info, trace))
        leave = CheckFinish(static_cast<host::DWORD>(m_nInterval) * 1000) != 0;

    for (CTwApiChannel* channel : {status, info}) {
        if (channel->IsOpen()) {
            channel->ReceiveCancel();
            channel->Close();
        }
    }
    SetThreadInfo(0);
}

// Goes through the steps in order: model, status channel, info channel, polling. A failed step
// stores its reason and answers false, so the next attempt begins again with the model.
bool CStatusThread::ConnectAndPoll(CTwApiChannel* status, CTwApiChannel* info, const CTraceScope& trace) {
    char model[kModelSize];
    const int read = GetModelID(status, model, sizeof model);
    // The stop is checked before the result is used, so a read that fails during shutdown is not
    // reported as a printer failure.
    if (CheckFinish(0))
        return true;
    if (!read) {
        SetStatusBuffer(0, nullptr, 0, kNoStatus, status->GetLastResult());
        return false;
    }
    PostToNotifyWindow(WM_STT_GET_MODELID);
    if (std::strcmp(model, m_pProfile->m_szModelName) != 0) {
        TraceLine(trace, "ModelID differs : %s\n", model);
        SetStatusBuffer(0, nullptr, 0, kModelDiffers, 0);
        return false;
    }
    SetThreadInfo(kModelEqual);
    if (!ReadyStatusChannel(status)) {
        SetStatusBuffer(0, nullptr, 0, FailureOption(), status->GetLastResult());
        return false;
    }
    if (!ReadyInfoChannel(info)) {
        SetStatusBuffer(0, nullptr, 0, FailureOption(), info->GetLastResult());
        return false;
    }
    // With the status channel open its capabilities choose between the network and the local
    // interval. A value that is not positive leaves the earlier interval in place.
    const int network = (status->GetCapabilities() & CTwApiChannel::kNetworkCapability) ? 1 : 0;
    if (const int seconds = GetMonitoringInterval(m_pProfile, network); seconds > 0)
        m_nInterval = seconds;
    SetThreadInfo(kPolling);
    TraceLine(trace, "Status interval : %d[s]\n", m_nInterval);
    // Once polling, the worker stays here until it is asked to end.
    if (CheckFinish(0))
        return true;
    for (;;) {
        // GetStatus stores a good block itself. Any other answer is stored as a failure here, and
        // polling goes on over the same open channel.
        const int got = GetStatus(status);
        if (CheckFinish(0))
            return true;
        if (got == 1)
            SetThreadInfo(kBlockDelivered);
        else
            SetStatusBuffer(status->GetChannelId(), nullptr, 0, FailureOption(), status->GetLastResult());
        if (CheckFinish(static_cast<host::DWORD>(m_nInterval) * 1000))
            return true;
    }
}

int CStatusThread::CheckFinish(host::DWORD timeoutMs) {
    CTraceScope trace("CStatusThread::CheckFinish", 1);
    for (;;) {
        TraceLine(trace, "param : %d\n", static_cast<int>(timeoutMs));
        TraceLine(trace, "Wait in\n");
        int result = 0;
        if (m_hWakeEvent != nullptr) {
            if (host::WaitForSingleObject(m_hWakeEvent, timeoutMs) != host::WAIT_TIMEOUT) {
                Locked lock(m_Lock);
                result = m_bStop;
            }
        } else {
            host::Sleep(timeoutMs);
        }
        TraceLine(trace, "Wait out\n");
        if (result == 1 || timeoutMs == 0) {
            TraceLine(trace, "ret: %d\n", result);
            return result;
        }
        host::ResetEvent(m_hWakeEvent);
        int command;
        {
            Locked lock(m_Lock);
            command = m_nControlCommand;
            m_nControlCommand = 0;
        }
        TraceLine(trace, "ctr cmd : %d\n", command);
        if (command == kDiscardAndWait)
            continue;
        TraceLine(trace, "ret: %d\n", 0);
        return 0;
    }
}

int CStatusThread::GetModelID(CTwApiChannel* channel, char* model, int size) {
    CTraceScope trace("CStatusThread::GetModelID", 1);
    model[0] = '\0';
    int needed = 0;
    // The call without a buffer must answer "too small" and give the size; any other answer counts
    // as a failed read.
    if (channel->GetDeviceID(nullptr, &needed) != kTwBufferTooSmall) {
        TraceLine(trace, "TWGetDeviceID(size) error : %d\n", channel->GetLastResult());
        return 0;
    }
    if (needed > 0) {
        // The extra zeroed byte ends the text for the string search, whatever the channel
        // delivers.
        std::unique_ptr<char[]> id(new (std::nothrow) char[static_cast<std::size_t>(needed) + 1]());
        if (id == nullptr)
            return 0;
        if (channel->GetDeviceID(reinterpret_cast<host::BYTE*>(id.get()), &needed) < 0) {
            TraceLine(trace, "TWGetDeviceID(data) error : %d\n", channel->GetLastResult());
            return 0;
        }
        ModelFromDeviceId(id.get(), model, size);
    }
    // An ID without a model is still a successful read. The blank then fails the caller's
    // comparison with a real model name, so a different model is reported and not a read error.
    if (model[0] == '\0')
        std::strcpy(model, " ");
    return 1;
}

namespace {

// Selects the first candidate the channel list offers with the mask and opens it: 1 open; 0 when the
// opening failed or no candidate is left (then `none` is traced).
int OpenFirstCandidate(CTwApiChannel* channel, std::initializer_list<host::DWORD> candidates,
                       host::DWORD mask, const CTraceScope& trace, const char* none) {
    for (host::DWORD id : candidates) {
        const int selected = channel->Select(id, mask);
        // -1 ends the whole search, while 0 only passes over this candidate.
        if (selected == -1)
            break;
        if (selected == 0)
            continue;
        if (channel->Open() < 0) {
            TraceLine(trace, "OpenChannel(%08x) error: %d\n", id, channel->GetLastResult());
            return 0;
        }
        return 1;
    }
    TraceLine(trace, "%s", none);
    return 0;
}

} // namespace

int CStatusThread::ReadyStatusChannel(CTwApiChannel* channel) {
    CTraceScope trace("CStatusThread::ReadyStatusChannel", 1);
    // An earlier attempt may have left it open, when this channel was ready but the info channel
    // was not.
    channel->Close();
    return OpenFirstCandidate(channel, {kStatusChannelId}, 4, trace, "Status channel can't be selected.\n");
}

int CStatusThread::ReadyInfoChannel(CTwApiChannel* channel) {
    CTraceScope trace("CStatusThread::ReadyInfoChannel", 1);
    if (channel->IsOpen())
        return 1;
    if (!OpenFirstCandidate(channel, {kStatusChannelId, kNetworkChannelId}, 0, trace,
                            "Info channel can't be selected.\n"))
        return 0;
    Locked lock(m_Lock);
    // Published only once it is open, so GetCommandChannel does not hand out a channel still being
    // set up.
    m_pCommandChannel = channel;
    return 1;
}

// Asks for the size, then for the block, and stores it: 1 stored, 0 when the channel itself
// answers 0, -2 when the status is not available or memory is short, -1 for other errors.
int CStatusThread::GetStatus(CTwApiChannel* channel) {
    CTraceScope trace("CStatusThread::GetStatus", 1);
    int size = 0;
    const int query = channel->GetStatus(nullptr, &size);
    if (query != kTwBufferTooSmall) {
        TraceLine(trace, "TWGetStatus(size) error : %d\n", query);
        return query == 0 ? 0 : (query == kTwStatusNotAvailable ? -2 : -1);
    }
    if (size <= 0)
        return -1;
    std::unique_ptr<host::BYTE[]> block(new (std::nothrow) host::BYTE[static_cast<std::size_t>(size)]());
    if (block == nullptr)
        return -2;
    const int read = channel->GetStatus(block.get(), &size);
    if (read < 1) {
        TraceLine(trace, "TWGetStatus(data) error : %d\n", read);
        return read == 0 ? 0 : -1;
    }
    // Uses the size as the second call left it, not the one first allocated.
    SetStatusBuffer(channel->GetChannelId(), block.get(), size, 0, 0);
    return 1;
}

int CStatusThread::SetStatusBuffer(host::DWORD channel, const host::BYTE* block, int size, int option,
                                   int result) {
    CTraceScope trace("CStatusThread::SetStatusBuffer", 1);
    TraceLine(trace, "Channel: %08x, pStatusBuff: %08x, iBuffSize: %d, dwOptin: %d\n", channel,
              TracedHandle(block), size, option);
    std::unique_ptr<host::BYTE[]> copy;
    if (option == 0 && block != nullptr && size > 0) {
        copy.reset(new (std::nothrow) host::BYTE[static_cast<std::size_t>(size)]);
        if (copy != nullptr)
            std::memcpy(copy.get(), block, static_cast<std::size_t>(size));
    }
    host::HWND window = GetNotifyWindow();
    {
        Locked lock(m_Lock);
        // A status read before a printer command must not replace the window's view of the command.
        if (m_nControlCommand == kDiscardAndWait)
            return 1;
        m_dwStoredChannel = channel;
        m_nStoredSize = copy != nullptr ? size : 0;
        m_nStoredOption = option;
        m_nStoredResult = result;
        copy.swap(m_pStoredBlock);
        if (window != nullptr)
            host::PostMessageA(window, WM_STT_GET_STATUS, 0, 0);
    }
    return 1; // the replaced block goes with `copy` after the lock
}

void CStatusThread::SetThreadInfo(host::DWORD bits) {
    CTraceScope trace("CStatusThread::SetThreadInfo", 1);
    TraceLine(trace, "dwThreadInfo: %08x\n", bits);
    Locked lock(m_Lock);
    // Bits add up as the worker advances, and 0 clears them all, as at the end of ThreadMain.
    m_dwThreadInfo = bits == 0 ? 0 : (m_dwThreadInfo | bits);
}

void CStatusThread::PostToNotifyWindow(host::UINT message) {
    host::HWND window = GetNotifyWindow();
    if (window != nullptr)
        host::PostMessageA(window, message, 0, 0);
}
