// The preferences dialog's side of the sharing agent and the communication service: their states when
// the dialog opens, and the hand-over of a change after OK.
#include "monitor/prefs/COrbEnvDlg.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/bidi/TwApiFunctions.h"
#include "monitor/prefs/RelayWaitDialog.h"
#include "monitor/prefs/SetupHandOver.h"
#include "monitor/prefs/ShowResMessage.h"
#include "monitor/prefs/StartExe.h"
#include "monitor/startup/CRegistryKey.h"
#include "monitor/startup/IsTerminalServer.h"
#include "monitor/startup/ResourceLibrary.h"

#include "host/base/Handle.h"
#include "host/base/SystemInfo.h"
#include "host/base/module/Module.h"
#include "host/dialog/Dialog.h"
#include "host/kernel/Process.h"
#include "host/security/Security.h"
#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"

#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

namespace {

constexpr int kShareMonitor = 208, kServiceUse = 270, kCommOptions = 272;
constexpr host::UINT kServiceOffWarning = 1132;
constexpr int kAgentNameSize = 16;
// The answer expected when the size is asked for with a null buffer. ChkRelay4 takes it as the
// go-ahead for its second call, not as a failure.
constexpr int kTwApiBufferTooSmall = -4;

// Cuts the handle down to an unsigned for the %x of the trace lines. The result is for printing
// only and must not be turned back into a window.
unsigned Handle(host::HWND window) {
    return static_cast<unsigned>(reinterpret_cast<host::UINT_PTR>(window));
}

} // namespace

// Kind 4 is the one kind with a check behind it; for other kinds the answer is 0, the same as for
// an agent that is not running.
int COrbEnvDlg::ChkRelay(int kind) {
    CTraceScope trace("COrbEnvDlg::ChkRelay", 0);
    return kind == 4 ? ChkRelay4() : 0;
}

// Returns 1 when the agent is running. A loaded relay is asked directly and its answer is final;
// otherwise the library at m_szTwApiPath is loaded for this one question. A missing library, a
// missing export or a short record all give 0.
int COrbEnvDlg::ChkRelay4() {
    CTraceScope trace("COrbEnvDlg::ChkRelay4", 0);
    if (m_relay.m_bLoaded) {
        int state = 0;
        return m_relay.CheckRelay(&state) == 0 && state == CControlRelay::kStateRunning ? 1 : 0;
    }
    const host::HMODULE library = host::LoadLibraryA(m_szTwApiPath);
    if (library == nullptr)
        return 0;
    int result = 0;
    const auto getEnvInfo = reinterpret_cast<PFN_TWGetEnvInfo>(host::GetProcAddress(library, "TWGetEnvInfo"));
    TraceLine(trace, "TWGetEnvInfo() address : %d\n", getEnvInfo != nullptr ? 1 : 0);
    int size = 0;
    const int sizeResult = getEnvInfo != nullptr ? getEnvInfo(1, "Agent", nullptr, &size) : 0;
    TraceLine(trace, "TWGetEnvInfo() size : ret = %d, info = %d\n", sizeResult, size);
    // The record must hold the 16-byte name and two 4-byte numbers, so anything below 24 bytes is
    // refused before the copies below read up to offset 24.
    if (getEnvInfo != nullptr && sizeResult == kTwApiBufferTooSmall && size >= kAgentNameSize + 8) {
        std::vector<host::BYTE> record(static_cast<std::size_t>(size), 0);
        const int dataResult = getEnvInfo(1, "Agent", record.data(), &size);
        TraceLine(trace, "TWGetEnvInfo() data : ret = %d\n", dataResult);
        if (dataResult >= 0) {
            // One byte longer than the field and zeroed, so a name that fills all 16 bytes still
            // ends in a null for the trace.
            char name[kAgentNameSize + 1] = {};
            std::memcpy(name, record.data(), kAgentNameSize);
            int workingType = 0, agentData = 0;
            // The numbers stand at offsets 16 and 20. They are copied out because a byte buffer
            // promises no alignment for int.
            std::memcpy(&workingType, record.data() + kAgentNameSize, sizeof workingType);
            std::memcpy(&agentData, record.data() + kAgentNameSize + 4, sizeof agentData);
            TraceLine(trace, "ModuleNameSize : %d\n", kAgentNameSize);
            TraceLine(trace, "AgentName : %s\n", name);
            TraceLine(trace, "WorkingType : %d\n", workingType);
            TraceLine(trace, "AgentData : %d\n", agentData);
            result = workingType == 3 && agentData == 1 ? 1 : 0;
        }
    }
    // getEnvInfo points into the library, so it must not be called after this.
    host::FreeLibrary(library);
    return result;
}

int COrbEnvDlg::IsAdministrator() {
    host::HANDLE token = nullptr;
    if (!host::OpenThreadToken(host::GetCurrentThread(), host::TOKEN_QUERY, host::TRUE, &token) &&
        !host::OpenProcessToken(host::GetCurrentProcess(), host::TOKEN_QUERY, &token))
        return 0;
    const host::UniqueHandle owned(token);
    host::DWORD size = 0;
    host::GetTokenInformation(token, host::TokenGroups, nullptr, 0, &size);
    if (size == 0)
        return 0;
    std::vector<host::BYTE> buffer;
    try {
        buffer.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (!host::GetTokenInformation(token, host::TokenGroups, buffer.data(), size, &size))
        return 0;
    host::PSID administrators = nullptr;
    if (!host::AllocateAndInitializeSid(&host::SECURITY_NT_AUTHORITY, 2, host::SECURITY_BUILTIN_DOMAIN_RID,
                                        host::DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators))
        return 0;
    const auto* groups = reinterpret_cast<const host::TOKEN_GROUPS*>(buffer.data());
    int result = 0;
    for (host::DWORD i = 0; i < groups->GroupCount && result == 0; ++i)
        if (host::EqualSid(groups->Groups[i].Sid, administrators))
            result = 1;
    host::FreeSid(administrators);
    return result;
}

// Only administrators may change the sharing of printers on the NT family.
void COrbEnvDlg::InitShareServices() {
    CTraceScope trace("COrbEnvDlg::InitShareServices", 0);
    if (m_dwPlatformId != host::VER_PLATFORM_WIN32_NT || IsAdministrator() != 0)
        return;
    const host::HWND share = host::GetDlgItem(m_hWnd, kShareMonitor);
    host::SetWindowLongPtrA(share, host::GWL_STYLE, host::GetWindowLongPtrA(share, host::GWL_STYLE) | host::WS_DISABLED);
    m_bAdminLocked = 1;
    host::EnableWindow(host::GetDlgItem(m_hWnd, kCommOptions), host::FALSE);
}

// Returns 1 when the driver's registry entry names TWAPI2, in any letter case. Without a driver
// name, the name is looked up from the model and its profile file first; a missing or empty value
// gives 0.
int COrbEnvDlg::UsesTWAPI2(const char* driver, const char* model) {
    std::string name = driver != nullptr ? driver : "";
    if (name.empty()) {
        char profile[kTextSize] = {};
        GetProfileFilePath(model, profile, sizeof profile);
        name = GetDriverNameForModel(nullptr, model, profile);
    }
    const std::string library = CRegistryKey(host::HKEY_LOCAL_MACHINE,
                                             (std::string("software\\NORVA\\ORB3\\Driver\\") + name).c_str())
                                    .ReadString("TWAPI32");
    return !library.empty() && strcasecmp(library.c_str(), "TWAPI2") == 0 ? 1 : 0;
}

// Decides whether the service check box applies, and records its opening state. It needs the
// eTWAPI key, the NT platform, a terminal server and a driver that does not use TWAPI2, so
// m_dwPlatformId and the driver and model names must be set before the call.
int COrbEnvDlg::CheckTWAPI() {
    CTraceScope trace("COrbEnvDlg::CheckTWAPI", 0);
    int service = 0;
    if (CRegistryKey(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\eTWAPI").IsOpen() &&
        m_dwPlatformId == host::VER_PLATFORM_WIN32_NT && IsTerminalServer())
        service = 1;
    if (service && UsesTWAPI2(m_szDriverName, m_szModelName))
        service = 0;
    if (service) {
        char name[32] = {};
        CRegistryKey(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\eTWAPI\\eTWSVC")
            .ReadString("Service", name, sizeof name);
        m_bServiceCheck = strcasecmp(name, "NorvaBidirectionalService") == 0 ? 1 : 0;
    } else {
        host::ShowWindow(host::GetDlgItem(m_hWnd, kServiceUse), host::SW_HIDE);
    }
    // HandOverAndEnd and OnServiceCheck compare against this copy, so it has to be taken after the
    // box's state is settled and left alone afterwards.
    m_bServiceCheckAtStart = m_bServiceCheck;
    return m_bServiceCheck;
}

// The box is read into m_bServiceCheck before the test, which would otherwise see the state before
// the click. The warning comes only if the service was on when the dialog opened.
void COrbEnvDlg::OnServiceCheck() {
    UpdateData(1);
    if (!m_bServiceCheck && m_bServiceCheckAtStart)
        ShowResMessage(m_hWnd, m_hResource, kServiceOffWarning);
    UpdateData(0);
}

int COrbEnvDlg::CallTWAPIsdk(int agentRequest, int serviceRequest) {
    CTraceScope trace("COrbEnvDlg::CallTWAPIsdk", 0);
    if (agentRequest == 0 && serviceRequest == 0)
        return 0;
    const std::string program = GetTwapiSetupProgram(m_szProfileFile, m_szModelName);
    return StartExe(MakeTwapiSetupCommandLine(program, m_hWnd, agentRequest, serviceRequest).c_str());
}

// Turns the difference between the opening and the current states into requests. A loaded relay is
// told the wanted state even if nothing changed; without one, the setup program is started for a
// change, and with no change the dialog ends at once.
void COrbEnvDlg::HandOverAndEnd() {
    CTraceScope trace("COrbEnvDlg::OnOK", 0);
    int agentRequest = 0;
    if (!m_bShareAtStart && m_bShareMonitoring)
        agentRequest = 1;
    else if (m_bShareAtStart && !m_bShareMonitoring)
        agentRequest = 2;
    int serviceRequest = 0;
    // The numbering runs opposite to the agent's: here 2 switches on and 1 switches off, while
    // agentRequest uses 1 for on and 2 for off. Zero means no change in both.
    if (m_bServiceCheck != m_bServiceCheckAtStart)
        serviceRequest = m_bServiceCheck ? 2 : 1;
    if (m_relay.m_bLoaded) {
        m_relay.ControlRelay(m_bShareMonitoring ? CControlRelay::kCommandOn : CControlRelay::kCommandOff,
                             m_hWnd, WM_AGENT_CONTROL_RET);
    } else if (agentRequest != 0 || serviceRequest != 0) {
        CallTWAPIsdk(agentRequest, serviceRequest);
    } else {
        TraceLine(trace, "EndDialog : %x\n", Handle(m_hWnd));
        host::EndDialog(m_hWnd, 1);
        return;
    }
    // The dialog stays open but disabled during the wait, so the settings cannot be changed or
    // confirmed again before the answer.
    host::EnableWindow(m_hWnd, 0);
    // The timer bounds the wait for the setup program. A loaded relay reports through
    // WM_AGENT_CONTROL_RET instead and gets no timer.
    if (!m_relay.m_bLoaded)
        m_uTimerId = host::SetTimer(m_hWnd, kSetupWaitTimerId, GetSetupWaitTime(), nullptr);
    m_hWaitDialog = ShowRelayWaitDialog(m_hWnd);
}

void COrbEnvDlg::EndAfterSetup() {
    // The id is cleared along with the timer, so that zero keeps meaning that no timer runs.
    if (m_uTimerId != 0) {
        host::KillTimer(m_hWnd, m_uTimerId);
        m_uTimerId = 0;
    }
    CloseRelayWaitDialog(m_hWaitDialog);
    host::EndDialog(m_hWnd, 1);
}

// A wParam of 1 ends the dialog with 2, the result DoModal also gives for Cancel; any other answer
// ends it with 1, as for OK.
void COrbEnvDlg::OnAgentControlRet(host::WPARAM wParam, host::LPARAM /*lParam*/) {
    CTraceScope trace("COrbEnvDlg::OnAgentControlRet", 0);
    CloseRelayWaitDialog(m_hWaitDialog);
    TraceLine(trace, "EndDialog : %x\n", Handle(m_hWnd));
    host::EndDialog(m_hWnd, wParam == 1 ? 2 : 1);
}
