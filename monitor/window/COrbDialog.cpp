// The status window of one printer: statuses shown, notifications, commands, requests of other copies.
#include "monitor/window/COrbDialog.h"

#include "monitor/window/StatusWindowMessages.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/bidi/CTwApiChannel.h"
#include "monitor/bidi/StatusControl.h"
#include "monitor/engine/CMonitor.h"
#include "monitor/engine/CRequestBlock.h"
#include "monitor/engine/CStatusThread.h"
#include "monitor/startup/CPrinterProfile.h"
#include "monitor/startup/CRegistryKey.h"
#include "monitor/startup/InstanceTable.h"
#include "monitor/status/CStatusObject.h"
#include "monitor/toolkit/CAboutBox.h"
#include "monitor/toolkit/CStatusView.h"
#include "monitor/toolkit/ResourceModule.h"

#include "host/base/module/Resource.h"
#include "host/dialog/Accelerators.h"
#include "host/dialog/Dialog.h"
#include "host/dialog/Menus.h"
#include "host/gdi/ResourceImages.h"
#include "host/gdi/WindowPaint.h"
#include "host/registry/Registry.h"
#include "host/shell/ShellExecute.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageBox.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr const char* kProtocolErrorKey = "software\\NORVA\\ORB3\\ORBData";
constexpr const char* kProtocolErrorCaption = "Protocol Error Information";
constexpr const char* kTraceLevelKey = "Software\\Norva\\ORB3";
constexpr int kStatusWindowKind = 1;

std::string LoadText(unsigned id) {
    char text[1024] = {};
    host::LoadStringA(GetResourceModule(), id, text, sizeof text);
    return text;
}

// A name longer than 319 characters is cut, and the field always ends in a NUL.
void CopyName(char (&field)[320], const char* name) {
    std::snprintf(field, sizeof field, "%s", name);
}

} // namespace

COrbDialog::COrbDialog(host::HWND parent) : COrbDialog(parent, std::make_unique<CDialogView>()) {}

COrbDialog::COrbDialog(host::HWND parent, std::unique_ptr<CDialogView> views)
    : CDialogBase(IDD_STATUS_WINDOW, parent), m_pViews(std::move(views)) {
    // The trace level is optional: without the key, or with a value of another type, the mask
    // stays as it is.
    CRegistryKey key(host::HKEY_LOCAL_MACHINE, kTraceLevelKey);
    if (key.IsOpen() && key.IsDword("log"))
        SetTraceMask(key.ReadDword("log"));
}

COrbDialog::~COrbDialog() = default;

// Answers null both for no status and when memory runs out, so a caller treats a failed copy as no
// status remembered. The failure is only traced.
std::unique_ptr<CStatusObject> COrbDialog::CopyStatus(const CStatusObject* status, const char* failure) {
    if (status == nullptr)
        return nullptr;
    try {
        return std::make_unique<CStatusObject>(*status);
    } catch (const std::bad_alloc&) {
        CTraceScope trace(nullptr, 0);
        TraceLine(trace, "%s\n", failure);
        return nullptr;
    }
}

// Status objects are handed back to the status thread instead of being destroyed here, so
// m_pStatusThread must still be set.
void COrbDialog::ReleaseStatus(std::unique_ptr<CStatusObject> status) {
    if (status)
        m_pStatusThread->ReleaseStatusObject(std::move(status));
}

bool COrbDialog::IsKeepMonitor() const {
    return m_pMonitor != nullptr && m_pMonitor->IsKeepMonitor() != 0;
}

int COrbDialog::ChannelHandle() const {
    return m_pCommandChannel != nullptr ? m_pCommandChannel->GetHandle() : 0;
}

int COrbDialog::IsNetworkChannel() const {
    return m_pCommandChannel != nullptr &&
                   m_pCommandChannel->GetChannelId() == CStatusThread::kNetworkChannelId
               ? 1
               : 0;
}

// Serves as the title's suffix and as the registry value name of the protocol error, so writer and
// reader must both use it.
const char* COrbDialog::PrinterKeyName() const {
    return m_szPrinterName[0] != '\0' ? m_szPrinterName : m_szPortName;
}

int COrbDialog::DoModal(int startMode, CPrinterProfile* profile, CStatusThread* statusThread,
                        CMonitor* monitor) {
    CTraceScope trace("COrbDialog::DoModal", 0);
    m_nStartMode = startMode;
    m_pProfile = profile;
    m_pStatusThread = statusThread;
    m_pMonitor = monitor;
    if (profile == nullptr || statusThread == nullptr || monitor == nullptr)
        return 2;
    int state = 0;
    int result = 0;
    if (statusThread->GetStartResult(&state, &result) == 0) {
        if (state == CStatusThread::kStateLibraryNotReady) {
            CErrorNotice notice;
            notice.SetCode(result);
            notice.Show(nullptr);
        }
        return 2;
    }
    // The common controls need no initialisation here: host has them from the start.
    if (profile->m_szDriverKey[0] == '\0') {
        host::MessageBoxA(nullptr, LoadText(IDS_PROFILE_MISSING).c_str(),
                          LoadText(IDS_MESSAGE_CAPTION).c_str(), host::MB_ICONWARNING);
        return 2;
    }
    CopyName(m_szPortName, profile->m_szPortName);
    CopyName(m_szPrinterName, profile->m_szPrinterName);
    return Run();
}

int COrbDialog::OnInitDialog() {
    CTraceScope trace("COrbDialog::OnInitDialog", 0);
    host::HWND existing = nullptr;
    host::HANDLE table = nullptr;
    // Registered before the monitor's mutex is released, so that a copy waiting for it finds this
    // window already in the table.
    RegisterInstance(m_szPrinterName, m_szPortName, m_pProfile->m_szUserName, kStatusWindowKind, m_hWnd,
                     &existing, &table);
    m_hInstanceTable.reset(table);
    m_pMonitor->ReleaseInitMutex();

    m_pSoundPlayer = std::make_unique<CSoundPlayer>(m_pProfile->m_szModelName);
    // A disabled player is dropped at once, so a null test later covers both no sound and no
    // player.
    if (m_pSoundPlayer->IsEnabled() == 0)
        m_pSoundPlayer.reset();

    const std::string aboutItem = LoadText(IDS_ABOUT_MENU_ITEM);
    // A resource library without this string gets no About item and no separator.
    if (!aboutItem.empty()) {
        host::HMENU menu = host::GetSystemMenu(m_hWnd, host::FALSE);
        host::AppendMenuA(menu, host::MF_SEPARATOR, 0, nullptr);
        host::AppendMenuA(menu, host::MF_STRING, kAboutCommand, aboutItem.c_str());
    }

    const host::HMODULE module = GetResourceModule();
    if (host::HICON icon = host::LoadIconA(module, host::MAKEINTRESOURCEA(IDI_STATUS_WINDOW))) {
        host::SendMessageA(m_hWnd, host::WM_SETICON, host::ICON_SMALL, reinterpret_cast<host::LPARAM>(icon));
        host::SendMessageA(m_hWnd, host::WM_SETICON, host::ICON_BIG, reinterpret_cast<host::LPARAM>(icon));
    }
    m_hAccelerators = host::LoadAcceleratorsA(module, host::MAKEINTRESOURCEA(IDR_STATUS_ACCELERATORS));

    char caption[512] = {};
    host::GetWindowTextA(m_hWnd, caption, sizeof caption);
    const std::string title = std::string(caption) + " : " + PrinterKeyName();
    host::SetWindowTextA(m_hWnd, title.c_str());

    m_pDetailDialog = std::make_unique<CDetailDialog>(m_hWnd);
    m_pErrorNotice = std::make_unique<CErrorNotice>();
    m_pErrorNotice->m_hOwner = m_hWnd;

    // Created before the window is placed, because PlaceWindow asks the views for their sizes.
    m_pViews->Create(m_hWnd, module, ViewContext{m_pProfile->m_szProfilePath, m_pProfile->m_szModelName});

    // A hidden start uses the stored position and the compact form's size, although the window is
    // not yet visible. Any other start is centred for the expanded form.
    if (m_nStartMode == kStartHidden) {
        m_bTrackPosition = 1;
        m_bAutomatic = 1;
        PlaceWindow(kDialogCompact);
    } else {
        m_bTrackPosition = 0;
        m_bAutomatic = 0;
        PlaceWindow(kDialogExpanded);
    }
    m_pViews->ChangeDialogType(m_nStartMode);

    m_pStatusThread->SetNotifyWindow(m_hWnd);
    // Called directly once, since a status that arrived before the thread knew this window could
    // not have been announced to it.
    OnNewStatus();
    return 1;
}

void COrbDialog::EndDialog(int result) {
    CTraceScope trace("COrbDialog::EndDialog", 0);
    TraceLine(trace, "nResult : %d\n", result);
    // A second end (a timer tick or a status already queued) finds nothing left to end.
    if (m_bEnded)
        return;
    // Set before the teardown, so that a call arriving during one of the steps below returns at
    // once.
    m_bEnded = true;
    host::ShowWindow(m_hWnd, host::SW_HIDE);
    m_pViews->Release();
    m_pMonitor->CleanUp(m_hWnd);
    if (m_hInstanceTable) {
        ReleaseInstance(m_hInstanceTable.get(), m_szPrinterName, m_szPortName, m_pProfile->m_szUserName,
                        kStatusWindowKind);
        m_hInstanceTable.reset();
    }
    if (m_pSoundPlayer) {
        StopAll();
        m_pSoundPlayer.reset();
    }
    m_pDetailDialog.reset();
    m_pErrorNotice.reset();
    // Notifications are cut before the thread is stopped, so it addresses no further message to a
    // window that is going away.
    m_pStatusThread->SetNotifyWindow(nullptr);
    m_pStatusThread->StopThread(0);
    // The channel is only forgotten, not deleted: this class does not own it.
    m_pCommandChannel = nullptr;
    // The current status goes back while the thread object is still at hand; ReleaseStatus needs
    // it.
    ReleaseStatus(std::move(m_pCurrentStatus));
    host::EndDialog(m_hWnd, result);
    host::PostQuitMessage(result);
}

void COrbDialog::OnAttach(host::HWND) {}

// Answers 1 when the message was an accelerator and is used up. Without an accelerator table every
// message passes through.
int COrbDialog::PreTranslateMessage(host::MSG* msg) {
    if (m_hAccelerators == nullptr || m_hWnd == nullptr)
        return 0;
    return host::TranslateAcceleratorA(m_hWnd, m_hAccelerators, msg) != 0 ? 1 : 0;
}

int COrbDialog::DialogProc(host::HWND, host::UINT msg, host::WPARAM wParam, host::LPARAM lParam) {
    switch (msg) {
    case host::WM_INITDIALOG:
        return OnInitDialog();
    case host::WM_MOVE:
        RememberPosition();
        return 0;
    case host::WM_CLOSE:
        OnClose();
        return 0;
    case host::WM_DRAWITEM:
        m_pViews->DrawItem(static_cast<int>(wParam), reinterpret_cast<host::DRAWITEMSTRUCT*>(lParam));
        return 1;
    case host::WM_COPYDATA: {
        // The sending copy learns from the message's result whether its request was taken.
        const int taken = OnCopyData(reinterpret_cast<const host::COPYDATASTRUCT*>(lParam));
        // A dialog procedure's own return value only says that the message was handled; the
        // sender's answer must be stored here just before returning.
        host::SetWindowLongPtrA(m_hWnd, host::DWLP_MSGRESULT, taken);
        return 1;
    }
    // Ids without a branch, IDCANCEL among them, count as handled and do nothing, so Esc does not
    // close the window.
    case host::WM_COMMAND: {
        const int id = host::LOWORD(wParam);
        if (id == host::IDOK)
            OnOK();
        else if (id == IDC_SRVERR)
            ShowLastProtocolError();
        else if (id == IDC_DETAIL_BTN)
            Expand();
        else if (id == IDC_TROUBLE_SHOOT_BTN)
            OnTroubleShooting();
        else if (id >= IDC_PRNCONTROL_BTN_1 && id <= IDC_PRNCONTROL_BTN_3)
            OnPrinterControlButton(id);
        return 1;
    }
    case host::WM_SYSCOMMAND: {
        // The low four bits of a system command are the system's own.
        const int command = static_cast<int>(wParam & 0xFFFF);
        if (command >= kAboutCommand && command <= kAboutCommandLast)
            RunAboutBox();
        // Answers 0 for About too, so the system's own commands such as move and close keep their
        // default handling.
        return 0;
    }
    case host::WM_TIMER:
        OnQuitTimer();
        return 0;
    case host::WM_QUERYNEWPALETTE:
        host::InvalidateRect(m_hWnd, nullptr, host::TRUE);
        return 1;
    case WM_TWAPI_READ:
        OnCommandChannelData(wParam);
        return 1;
    case WM_STT_GET_MODELID: {
        CTraceScope trace("WM_STT_GET_MODELID", 0);
        return 1;
    }
    case WM_STT_GET_STATUS:
        OnNewStatus();
        return 1;
    case WM_ENABLE_CLOSEBUTTON: {
        CTraceScope trace("WM_ENABLE_CLOSEBUTTON", 0);
        TraceLine(trace, "Param : %d\n", static_cast<int>(wParam));
        EnableCloseItem(wParam != 0 ? 1 : 0);
        return 1;
    }
    default:
        return 0;
    }
}

void COrbDialog::OnClose() {
    CTraceScope trace("WM_CLOSE", 0);
    const host::UINT state = host::GetMenuState(host::GetSystemMenu(m_hWnd, host::FALSE),
                                                static_cast<host::UINT>(host::SC_CLOSE), host::MF_BYCOMMAND);
    // A status without the close button has greyed Close: closing is then not offered.
    const bool closeOffered =
        state == static_cast<host::UINT>(-1) || (state & (host::MF_GRAYED | host::MF_DISABLED)) == 0;
    if (closeOffered)
        OnOK();
}

// OnClose reads this state back, so greying the item also blocks a WM_CLOSE that comes from
// elsewhere.
void COrbDialog::EnableCloseItem(int enable) {
    host::EnableMenuItem(host::GetSystemMenu(m_hWnd, host::FALSE), static_cast<host::UINT>(host::SC_CLOSE),
                         host::MF_BYCOMMAND | (enable != 0 ? host::MF_ENABLED : host::MF_GRAYED));
}

int COrbDialog::OnCopyData(const host::COPYDATASTRUCT* copy) {
    CTraceScope trace("WM_COPYDATA", 0);
    // Only a request block, as another copy of this program sends it, is taken.
    if (copy == nullptr || copy->dwData != kRequestDataId)
        return 0;
    CRequestBlock block;
    if (block.TakeOver(copy->lpData, copy->cbData) == 0)
        return 0;
    std::vector<host::BYTE> data(block.GetDataSize());
    // Empty data is accepted and leads to the default request below.
    if (!data.empty() && block.CopyDataOut(data.data(), static_cast<host::DWORD>(data.size())) == 0)
        return 0;
    // The first byte that is one of the two request codes decides, and later ones are ignored.
    // Without such a byte the request is 3, which shows the window; 1 resumes monitoring.
    int request = 3;
    for (host::BYTE b : data) {
        if (b == kRequestShowWindow || b == kRequestKeepMonitoring) {
            request = b == kRequestShowWindow ? 3 : 1;
            break;
        }
    }

    // An outside request drops the status that OnOK remembered. The notified status is dropped
    // only while the window is hidden.
    m_pClosingStatus.reset();
    if (DialogType() == kDialogHidden)
        m_pNotifiedStatus.reset();
    TraceLine(trace, "Request dialog : %d\n", request);
    if (request == 1) {
        m_pMonitor->ResumeMon(m_hWnd);
        m_pNoPopupStatus.reset();
    } else {
        ShowOnRequest();
    }

    if (m_pErrorNotice) {
        m_pErrorNotice->SetCode(0);
        int result = 0;
        // The status is fetched just for its result code and goes straight back to the thread. The
        // update is posted, not called, so the sender gets its answer without waiting for it.
        std::unique_ptr<CStatusObject> probe = m_pStatusThread->GetStatusObject(&result);
        if (m_pErrorNotice->SetCode(result) != 0)
            host::PostMessageA(m_hWnd, WM_STT_GET_STATUS, 0, 0);
        ReleaseStatus(std::move(probe));
    }
    return 1;
}

void COrbDialog::ShowOnRequest() {
    switch (DialogType()) {
    case kDialogCompact:
        Expand();
        host::SetForegroundWindow(m_hWnd);
        break;
    case kDialogExpanded:
        host::SetForegroundWindow(m_hWnd);
        break;
    default:
        // Tracking goes off before the move, so the window is centred and this place is not stored
        // as the user's.
        m_bTrackPosition = 0;
        m_bAutomatic = 0;
        PlaceWindow(kDialogExpanded);
        m_pViews->ChangeDialogType(kDialogExpanded);
        // The views receive the present status again, so the window does not wait for the next one
        // to be up to date.
        if (m_pCurrentStatus)
            UpdateViewsAndSound(m_pCurrentStatus.get());
        break;
    }
}

void COrbDialog::RunAboutBox() {
    CAboutBox about;
    about.m_hParent = m_hWnd;
    about.Run();
}

// The close is posted because the detail dialog runs its own message loop and may be in the middle
// of a message. True says that a dialog was open, not that it is gone already.
bool COrbDialog::CloseDetailDialog() {
    if (!m_pDetailDialog || m_pDetailDialog->m_hWnd == nullptr)
        return false;
    host::PostMessageA(m_pDetailDialog->m_hWnd, host::WM_CLOSE, 0, 0);
    return true;
}

void COrbDialog::OnTroubleShooting() {
    CTraceScope trace("IDC_TROUBLE_SHOOT_BTN", 0);
    if (!m_pCurrentStatus || !m_pDetailDialog)
        return;
    StatusDetailEntry entries[kStatusDetailEntries];
    int count = kStatusDetailEntries;
    m_pCurrentStatus->GetDetailEntries(entries, &count);
    if (count <= 0)
        return;
    std::vector<int> titled; // the entries the menu offers, item n + 1 for titled[n]
    for (int i = 0; i < count; ++i)
        if (!entries[i].title.empty())
            titled.push_back(i);
    // When no entry has a title, the first entry is taken.
    int taken = 0;
    if (titled.size() >= 2) {
        const host::HMENU menu = host::CreatePopupMenu();
        // Item ids start at 1, because TrackPopupMenu answers 0 when the menu is left without a
        // choice.
        for (std::size_t n = 0; n < titled.size(); ++n)
            host::AppendMenuA(menu, host::MF_STRING, n + 1, entries[titled[n]].title.c_str());
        host::RECT button{};
        host::GetWindowRect(host::GetDlgItem(m_hWnd, IDC_TROUBLE_SHOOT_BTN), &button);
        const int chosen =
            host::TrackPopupMenu(menu, host::TPM_LEFTALIGN | host::TPM_RETURNCMD | host::TPM_NONOTIFY,
                                 button.left, button.bottom, 0, m_hWnd, nullptr);
        host::DestroyMenu(menu);
        if (chosen <= 0 || chosen > static_cast<int>(titled.size()))
            return;
        // Maps the menu item back to its entry: with titles "", "A" and "B" the list is {1, 2},
        // and item 2 gives titled[1] = entry 2.
        taken = titled[chosen - 1];
    } else if (titled.size() == 1) {
        taken = titled[0];
    }
    const StatusDetailEntry& entry = entries[taken];
    // A help file takes precedence over the resource when an entry has both.
    if (!entry.helpFile.empty()) {
        host::ShellExecuteA(m_hWnd, "open", entry.helpFile.c_str(), nullptr, nullptr, host::SW_SHOWNORMAL);
        return;
    }
    if (entry.resource == nullptr)
        return;
    m_pDetailDialog->ShowResource(entry.resource, 0);
    // ShowResource returns only when its dialog has closed. This window may have been ended in the
    // meantime, and its form must then not be changed.
    if (!m_bEnded)
        ApplyDialogType(IsKeepMonitor() ? 1 : 0);
}

void COrbDialog::Expand() {
    CTraceScope trace("IDC_DETAIL_BTN", 0);
    // Cleared even when the window is already expanded: from here on the form is the user's
    // choice.
    m_bAutomatic = 0;
    if (DialogType() != kDialogExpanded)
        m_pViews->ChangeDialogType(kDialogExpanded);
}

// Leaves the window hidden while monitoring goes on and ends it otherwise. The status is copied
// first, since the current one is replaced or handed back later.
void COrbDialog::OnOK() {
    CTraceScope trace("IDOK", 0);
    m_pClosingStatus = CopyStatus(m_pCurrentStatus.get(), "CloseStatus error");
    const int stopperState = m_Stopper.GetStopperState();
    if (stopperState == CStatusStopper::kAfterAutoCommand1 ||
        stopperState == CStatusStopper::kAfterAutoCommand2)
        m_Stopper.CancelStopper();
    // In the expanded form without continued monitoring, OK just ends the window and records
    // nothing about the status.
    const bool acknowledged = IsKeepMonitor() || DialogType() == kDialogCompact;
    if (m_pCurrentStatus && acknowledged) {
        if (m_pCurrentStatus->IsNotifyLimited()) {
            WriteNotifyValue("PopupLimit_Date", GetLocalDate());
            WriteNotifyValue("ConsumablesLow_Bit", m_pCurrentStatus->GetConsumablesLowBits());
        }
        // Kept as a separate copy, because a request to resume monitoring clears this one along
        // with the closing status.
        if (m_pCurrentStatus->IsConsumablesWarning())
            m_pNoPopupStatus = CopyStatus(m_pCurrentStatus.get(), "CloseStatusForNoPopup error");
    }
    if (IsKeepMonitor()) {
        m_pViews->ChangeDialogType(kDialogHidden);
        // With the window hidden, its next appearance counts as automatic again, until Expand or a
        // request clears the flag.
        m_bAutomatic = 1;
        return;
    }
    EndDialog(1);
}

void COrbDialog::RememberPosition() {
    // Moves of the hidden window, such as PlaceWindow's at a hidden start, are not the user's and
    // are not stored.
    if (m_bTrackPosition != 1 || !host::IsWindowVisible(m_hWnd))
        return;
    CRegistryKey target(host::HKEY_CURRENT_USER, m_pProfile->m_szTargetKey, 0, host::KEY_ALL_ACCESS);
    if (!target.IsOpen())
        return;
    host::RECT rect{};
    host::GetWindowRect(m_hWnd, &rect);
    // Coordinates can be negative: -8 is stored as 0xFFFFFFF8, and PlaceWindow's cast turns it
    // back into -8.
    target.WriteDword("PopupPOSX", static_cast<host::DWORD>(rect.left));
    target.WriteDword("PopupPOSY", static_cast<host::DWORD>(rect.top));
}

void COrbDialog::PlaceWindow(int type) {
    host::RECT rect{};
    host::GetWindowRect(m_hWnd, &rect);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    // The current window size stays in use when no view belongs to the type.
    m_pViews->GetSizeForType(type, &width, &height);
    const int screenWidth = host::GetSystemMetrics(host::SM_CXSCREEN);
    const int screenHeight = host::GetSystemMetrics(host::SM_CYSCREEN);
    const int centredX = screenWidth / 2 - width / 2;
    // Half the caption height is added: a screen of 768, a caption of 20 and a window of 300 give
    // 394 - 150 = 244.
    const int centredY = (screenHeight + host::GetSystemMetrics(host::SM_CYCAPTION)) / 2 - height / 2;
    int x = centredX;
    int y = centredY;
    if (m_bTrackPosition == 1) {
        CRegistryKey target(host::HKEY_CURRENT_USER, m_pProfile->m_szTargetKey, 0, host::KEY_ALL_ACCESS);
        if (!target.IsOpen())
            return;
        // Larger than any screen width or height, so a value that was never stored fails the range
        // tests below and becomes the centred one.
        constexpr host::DWORD kUnset = 0x70000000;
        x = static_cast<int>(target.ReadDword("PopupPOSX", kUnset));
        y = static_cast<int>(target.ReadDword("PopupPOSY", kUnset));
        bool replaced = false;
        // Only a window wholly off the screen is moved: with width 400 a stored x of -500 ends at
        // -100 and is centred, while -300 stays. The sum is made in 64 bits so that an extreme
        // stored value cannot overflow.
        if (x > screenWidth || static_cast<long long>(x) + width < 0) {
            x = centredX;
            replaced = true;
        }
        if (y > screenHeight || static_cast<long long>(y) + height < 0) {
            y = centredY;
            replaced = true;
        }
        // The corrected place is written back, so the next start reads a usable one.
        if (replaced) {
            target.WriteDword("PopupPOSX", static_cast<host::DWORD>(x));
            target.WriteDword("PopupPOSY", static_cast<host::DWORD>(y));
        }
    }
    host::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0,
                       host::SWP_NOSIZE | host::SWP_NOZORDER | host::SWP_NOACTIVATE);
}

void COrbDialog::CheckProtocolError() {
    CTraceScope trace("COrbDialog::CheckProtocolError()", 0);
    // A channel the printer dropped is not open, but the send reopens it.
    if (m_pCommandChannel == nullptr || !m_pCurrentStatus)
        return;
    const host::BYTE error = m_pCurrentStatus->hasRecord ? m_pCurrentStatus->record.protocolError : 0;
    if (error >= 0x10)
        SendPrinterCommand(1, 0);
    char code[8] = {};
    std::snprintf(code, sizeof code, " %02Xh", static_cast<unsigned>(error));
    const std::string text = LoadText(IDS_PROTOCOL_ERROR) + code;
    CRegistryKey key(host::HKEY_CURRENT_USER, kProtocolErrorKey, 1);
    if (key.IsOpen())
        key.WriteString(PrinterKeyName(), text.c_str());
}

void COrbDialog::ShowLastProtocolError() {
    CTraceScope trace("IDC_SRVERR", 0);
    CRegistryKey key(host::HKEY_CURRENT_USER, kProtocolErrorKey);
    char text[260] = {};
    // A missing key, a missing value and an empty text all end quietly, without a message box.
    if (!key.IsOpen() || !key.ReadString(PrinterKeyName(), text, sizeof text) || text[0] == '\0')
        return;
    host::MessageBoxA(m_hWnd, text, kProtocolErrorCaption, host::MB_ICONINFORMATION);
}
