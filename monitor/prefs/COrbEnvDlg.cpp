// The monitoring preferences dialog: notified events, sounds, the tray icon, the sharing options.
#include "monitor/prefs/COrbEnvDlg.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/prefs/MigrateNotifySettings.h"
#include "monitor/prefs/SetupHandOver.h"
#include "monitor/prefs/ShowResMessage.h"
#include "monitor/startup/CCommOptionsDlg.h"
#include "monitor/startup/CRegistryKey.h"
#include "monitor/startup/InstanceTable.h"
#include "monitor/startup/ResourceLibrary.h"
#include "monitor/startup/TargetEntries.h"
#include "monitor/status/StatusTables.h"

#include "host/base/Handle.h"
#include "host/base/Profile.h"
#include "host/base/SystemInfo.h"
#include "host/base/module/Module.h"
#include "host/base/module/Resource.h"
#include "host/dialog/Controls.h"
#include "host/dialog/Dialog.h"
#include "host/dialog/ListView.h"
#include "host/gdi/ResourceImages.h"
#include "host/gdi/WindowPaint.h"
#include "host/help/WinHelp.h"
#include "host/registry/Registry.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageBox.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr host::WORD kTemplate = 100;
constexpr int kNotifyList = 200, kSoundPicture = 201, kSoundNotify = 202, kDefaults = 203, kTrayPicture = 204,
              kTrayIconList = 205, kTrayIconEnable = 206, kTrayPreview = 207, kShareMonitor = 208,
              kServiceUse = 270, kCommOptions = 272;
constexpr host::UINT kStateLabelIds[3] = {1123, 1122, 1134};
constexpr host::UINT kCaption = 1360;
constexpr host::UINT kProfileMissing = 1223;
constexpr host::WORD kPreviewIds[COrbEnvDlg::kPreviewCount] = {501, 502, 503, 500};
constexpr int kNoTrayIconPreview = 3;
constexpr host::WORD kTrayGroupIcon = 611, kSoundGroupIcon = 612;
constexpr int kPreferencesKind = 0;
constexpr int kHelpButton = 9;
constexpr host::DWORD kHelpContext = 0x3000;
// The help ids of the dialog's controls, as WinHelp takes them: control id, help id, ..., 0, 0.
constexpr host::DWORD kHelpIds[] = {kNotifyList, 0x3005, kSoundPicture, 0x3005, kSoundNotify, 0x3005,
                                    kDefaults, 0x3005, 220, 0x3005, kTrayPicture, 0x3010,
                                    kTrayIconList, 0x3010, kTrayIconEnable, 0x3010, kTrayPreview, 0x3010,
                                    221, 0x3010, 222, 0x3010, 223, 0x3010,
                                    kShareMonitor, 0x3015, 271, 0x3015, kServiceUse, 0x3030,
                                    kCommOptions, 0x3035, 0, 0};

// Takes the size from the array itself, so the text is cut to fit and always terminated; a null
// text gives an empty field.
template <std::size_t N>
void CopyText(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text != nullptr ? text : "");
}

// A target-entry setting: the stored value, else the model's default, which is then stored.
host::DWORD ReadSetting(const CRegistryKey& key, const char* name, const char* model, const char* profile) {
    if (key.IsDword(name))
        return key.ReadDword(name);
    // A name the profile lacks gives 0, and that 0 is stored as well. From then on the registry
    // value is used and a changed profile default no longer has an effect.
    const host::DWORD value = host::GetPrivateProfileIntA(model, name, 0, profile);
    key.WriteDword(name, value);
    return value;
}

// Just 1 counts as on; a stored 2, for example, reads as off.
int ZeroOrOne(host::DWORD value) {
    return value == 1 ? 1 : 0;
}

// The profile's name for a type's default: type 7 gives "ITEM007".
std::string ItemKey(int notifyType) {
    char key[16];
    std::snprintf(key, sizeof key, "ITEM%03d", notifyType);
    return key;
}

} // namespace

// m_bValid is set to 1 on the last line alone, so a resource library that does not load or a
// profile that is not found returns without setting it.
COrbEnvDlg::COrbEnvDlg(const char* resourceLibrary, const char* model, host::HWND owner) : m_hOwner(owner) {
    CopyText(m_szModelName, model);
    host::DWORD size = sizeof m_szUserName;
    host::GetUserNameA(m_szUserName, &size);
    host::OSVERSIONINFOA version{};
    // GetVersionExA tells the structure's version by this size and fails if it is not set.
    version.dwOSVersionInfoSize = sizeof version;
    if (host::GetVersionExA(&version))
        m_dwPlatformId = version.dwPlatformId;
    // Loaded as data: strings, pictures and the dialog template can be read, but none of the
    // library's code is run.
    m_hResource = host::LoadLibraryExA(resourceLibrary, nullptr, host::LOAD_LIBRARY_AS_DATAFILE);
    if (m_hResource == nullptr) {
        // The text is fixed here because the translated ones are in the library that has just
        // failed to load.
        host::MessageBoxA(nullptr, "Cannot link Resource Dll", "NORVA Orbwatch 3", host::MB_OK);
        return;
    }
    if (!GetProfileFilePath(m_szModelName, m_szProfileFile, sizeof m_szProfileFile) ||
        m_szProfileFile[0] == '\0') {
        ShowResMessage(nullptr, m_hResource, kProfileMissing);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        char label[kTextSize] = {};
        host::LoadStringA(m_hResource, kStateLabelIds[i], label, sizeof label);
        m_stateLabels[i] = label;
    }
    m_bValid = 1;
}

// The lists are destroyed here too, for an object whose dialog was never shown and so never
// received WM_DESTROY.
COrbEnvDlg::~COrbEnvDlg() {
    m_notifyList.Destroy();
    m_trayIconList.Destroy();
    if (m_hResource != nullptr)
        host::FreeLibrary(m_hResource);
}

// GetLanguageSection reports success with 0; after a failure the section name is empty.
std::string COrbEnvDlg::LanguageSection() const {
    char section[kTextSize] = {};
    return GetLanguageSection(m_szProfileFile, section, sizeof section) == 0 ? section : "";
}

int COrbEnvDlg::DoModal() {
    const host::DWORD mask =
        CRegistryKey(host::HKEY_LOCAL_MACHINE, "Software\\Norva\\ORB3").ReadDword("log", 0);
    // Set before the trace scope below is opened, so that this call is already traced under the
    // new mask. A missing or zero value leaves the mask as it was.
    if (mask != 0)
        SetTraceMask(mask);
    CTraceScope trace("COrbEnvDlg::DoModal", 0);
    // The object travels as the parameter of WM_INITDIALOG, where DialogProc picks it up. The
    // answer is the value given to EndDialog, such as 2 from OnCancel, or -1 if the dialog could
    // not be created.
    return static_cast<int>(host::DialogBoxParamA(m_hResource, host::MAKEINTRESOURCEA(kTemplate), m_hOwner,
                                                  DialogProc, reinterpret_cast<host::LPARAM>(this)));
}

host::INT_PTR COrbEnvDlg::DialogProc(host::HWND dialog, host::UINT msg, host::WPARAM wParam,
                                     host::LPARAM lParam) {
    if (msg == host::WM_INITDIALOG) {
        auto* self = reinterpret_cast<COrbEnvDlg*>(lParam);
        self->m_hWnd = dialog;
        self->m_trayIconList.Subclass(host::GetDlgItem(dialog, kTrayIconList));
        // Stored before OnInitDialog runs, because filling the controls makes them send messages
        // that come back through this procedure and need the object.
        host::SetWindowLongPtrA(dialog, host::DWLP_USER, lParam);
        host::RECT frame{};
        host::GetWindowRect(dialog, &frame);
        const int width = frame.right - frame.left, height = frame.bottom - frame.top;
        // Centres the dialog on the primary screen: 400 by 300 on 1920 by 1080 goes to 760, 390.
        // The zero width and height are ignored because of SWP_NOSIZE.
        host::SetWindowPos(dialog, nullptr, (host::GetSystemMetrics(host::SM_CXSCREEN) - width) / 2,
                           (host::GetSystemMetrics(host::SM_CYSCREEN) - height) / 2, 0, 0,
                           host::SWP_NOSIZE | host::SWP_NOZORDER);
        return self->OnInitDialog();
    }
    // Windows sends some messages, WM_SETFONT for one, before WM_INITDIALOG; no object is stored
    // yet then, and they get the default handling.
    auto* self = reinterpret_cast<COrbEnvDlg*>(host::GetWindowLongPtrA(dialog, host::DWLP_USER));
    if (self == nullptr)
        return 0;
    self->m_hWnd = dialog;
    return self->OnMessage(msg, wParam, lParam);
}

host::INT_PTR COrbEnvDlg::OnMessage(host::UINT msg, host::WPARAM wParam, host::LPARAM lParam) {
    switch (msg) {
    case host::WM_DESTROY:
        OnDestroy();
        return 0;
    case host::WM_PAINT: {
        // Nothing of its own to draw: the paint only validates (and erases, as a shown dialog is).
        host::PAINTSTRUCT paint{};
        host::BeginPaint(m_hWnd, &paint);
        host::EndPaint(m_hWnd, &paint);
        return 1;
    }
    case host::WM_NOTIFY:
        OnNotify(*reinterpret_cast<const host::NMHDR*>(lParam));
        return 0;
    case host::WM_COMMAND:
        switch (host::LOWORD(static_cast<host::DWORD>(wParam))) {
        case host::IDOK:
            OnOK();
            return 1;
        case host::IDCANCEL:
            OnCancel();
            return 1;
        case kSoundNotify:
        case kShareMonitor:
            UpdateData(1);
            return 1;
        case kDefaults:
            ResetNotifyDefaults();
            return 1;
        case kTrayIconEnable:
            OnTrayIconEnable();
            return 1;
        case kServiceUse:
            OnServiceCheck();
            return 1;
        case kCommOptions:
            CCommOptionsDlg(m_hWnd).Run();
            return 1;
        case kHelpButton:
            host::WinHelpA(m_hWnd, m_helpFile.c_str(), host::HELP_CONTEXT, kHelpContext);
            return 1;
        default:
            return 0;
        }
    case host::WM_HELP: {
        const auto* info = reinterpret_cast<const host::HELPINFO*>(lParam);
        if (info != nullptr)
            host::WinHelpA(static_cast<host::HWND>(info->hItemHandle), m_helpFile.c_str(), host::HELP_WM_HELP,
                           reinterpret_cast<host::ULONG_PTR>(kHelpIds));
        return 1;
    }
    case host::WM_CONTEXTMENU:
        host::WinHelpA(reinterpret_cast<host::HWND>(wParam), m_helpFile.c_str(), host::HELP_CONTEXTMENU,
                       reinterpret_cast<host::ULONG_PTR>(kHelpIds));
        return 1;
    case host::WM_TIMER:
        if (wParam == kSetupWaitTimerId)
            EndAfterSetup();
        return 1;
    case WM_TWAPI_SETUP_END:
        EndAfterSetup();
        return 1;
    case WM_AGENT_CONTROL_RET:
        OnAgentControlRet(wParam, lParam);
        return 1;
    default:
        return 0;
    }
}

// WM_DESTROY reaches the dialog while its child windows still exist, so the lists can still take
// their pictures off the controls here.
void COrbEnvDlg::OnDestroy() {
    m_records.clear();
    m_notifyList.Destroy();
    m_trayIconList.Destroy();
    // A dialog that closes itself because registration did not succeed has no entry of its own,
    // and releasing one could remove that of the window already open. The table handle is closed
    // in either case, but after the release, which needs it.
    if (!m_bClosingForOther)
        ReleaseInstance(m_hInstanceTable, m_szPrinterName, m_szPortName, m_szUserName, kPreferencesKind);
    if (m_hInstanceTable != nullptr) {
        host::CloseHandle(m_hInstanceTable);
        m_hInstanceTable = nullptr;
    }
}

void COrbEnvDlg::OnNotify(const host::NMHDR& header) {
    if (header.idFrom == kNotifyList) {
        if (header.code == host::LVN_KEYDOWN &&
            reinterpret_cast<const host::NMLVKEYDOWN&>(header).wVKey == host::VK_SPACE)
            m_notifyList.CycleSelected();
        else if (header.code == host::NM_CLICK)
            // The list reports where the click landed, in its client area.
            m_notifyList.CycleAt(reinterpret_cast<const host::NMLISTVIEW&>(header).ptAction);
        return;
    }
    if (header.idFrom != kTrayIconList)
        return;
    if (header.code == host::LVN_ITEMCHANGED) {
        const auto& change = reinterpret_cast<const host::NMLISTVIEW&>(header);
        // LVN_ITEMCHANGED also arrives for lost selection and for focus changes. Just the step
        // from not selected to selected passes, so one choice is handled once.
        if ((change.uChanged & host::LVIF_STATE) == 0 || (change.uNewState & host::LVIS_SELECTED) == 0 ||
            (change.uOldState & host::LVIS_SELECTED) != 0)
            return;
        // Fetches the boxes first, because UpdateData(0) at the end writes all the fields back and
        // would undo ticks not yet taken over.
        UpdateData(1);
        host::LVITEMA item{};
        item.mask = host::LVIF_IMAGE;
        item.iItem = change.iItem;
        host::SendMessageA(m_trayIconList.m_hWnd, host::LVM_GETITEMA, 0,
                           reinterpret_cast<host::LPARAM>(&item));
        // The picture index of the row, not its position, is the number of the icon that is
        // stored.
        m_nTrayIconSelected = item.iImage;
        ShowPreview();
        m_trayIconList.SetState(m_bTrayIconEnabled, m_nTrayIconSelected);
        UpdateData(0);
    } else if (header.code == host::NM_SETFOCUS || header.code == host::NM_KILLFOCUS) {
        m_trayIconList.SetFocusFrame(header.code == host::NM_SETFOCUS);
    }
}

// With the icon enabled and number 1 selected, the picture at index 1, bitmap 502, is shown. A
// disabled icon or a number outside 0 to 2, such as 5 from the registry, falls back to index 3,
// bitmap 500. The control merely borrows the bitmap, which m_hPreview goes on owning.
void COrbEnvDlg::ShowPreview() {
    const int preview =
        m_bTrayIconEnabled && m_nTrayIconSelected >= 0 && m_nTrayIconSelected < kNoTrayIconPreview
            ? m_nTrayIconSelected
            : kNoTrayIconPreview;
    host::SendDlgItemMessageA(m_hWnd, kTrayPreview, host::STM_SETIMAGE, host::IMAGE_BITMAP,
                              reinterpret_cast<host::LPARAM>(m_hPreview[preview].get()));
}

void COrbEnvDlg::OnTrayIconEnable() {
    UpdateData(1);
    // The list is told the new state before Fill builds it again.
    m_trayIconList.SetState(m_bTrayIconEnabled, m_nTrayIconSelected);
    ShowPreview();
    m_trayIconList.Fill();
    UpdateData(0);
    host::InvalidateRect(m_hWnd, nullptr, 1);
}

int COrbEnvDlg::OnInitDialog() {
    CTraceScope trace("COrbEnvDlg::OnInitDialog", 0);
    const std::string section = LanguageSection();
    host::HWND existing = nullptr;
    const int registered = RegisterInstance(m_szPrinterName, m_szPortName, m_szUserName, kPreferencesKind,
                                            m_hWnd, &existing, &m_hInstanceTable);
    if (registered != kInstanceRegistered) {
        if (registered == kInstanceAlreadyShown && existing != nullptr)
            host::SetForegroundWindow(existing);
        // Tells OnDestroy that no entry was obtained. The close is posted because the dialog is
        // still being set up; the default handling of WM_CLOSE turns it into IDCANCEL, so OnCancel
        // ends the dialog.
        m_bClosingForOther = 1;
        host::PostMessageA(m_hWnd, host::WM_CLOSE, 0, 0);
        return 1;
    }
    std::string install;
    GetInstallDirectory(m_szDriverName, m_szModelName, install);
    char helpName[kTextSize] = {};
    host::GetPrivateProfileStringA(section.c_str(), "HelpFile", "N_ORBENV1.HLP", helpName, sizeof helpName,
                                   m_szProfileFile);
    m_helpFile = install + helpName;
    host::SetWindowLongPtrA(m_hWnd, host::GWL_EXSTYLE,
                            host::GetWindowLongPtrA(m_hWnd, host::GWL_EXSTYLE) | host::WS_EX_CONTEXTHELP);

    char caption[kTextSize] = {};
    host::LoadStringA(m_hResource, kCaption, caption, sizeof caption);
    // The title names the printer, or the port when there is no printer name.
    const std::string title =
        std::string(caption) + " : " + (m_szPrinterName[0] != '\0' ? m_szPrinterName : m_szPortName);
    host::SetWindowTextA(m_hWnd, title.c_str());

    const std::string driverKey = std::string("software\\NORVA\\ORB3\\Driver\\") + m_szDriverName;
    CRegistryKey(host::HKEY_LOCAL_MACHINE, driverKey.c_str())
        .ReadString("TWAPI32", m_szTwApiPath, sizeof m_szTwApiPath, "TWAPI.DLL");
    // Covers a read that leaves an empty path in spite of the default given to it.
    if (m_szTwApiPath[0] == '\0')
        CopyText(m_szTwApiPath, "TWAPI.DLL");

    // The result is not needed: without a library the relay's methods answer -1 and the rest of
    // the dialog still works.
    m_relay.Initialize(m_szDriverName);
    m_uTimerId = 0;
    TraceLine(trace, "m_AgentControlDll.Initialize end\n");

    // Has to be known before GetFromReg, which forces the sound setting to 0 when the option is
    // hidden. A section without a SOUND entry hides it too.
    m_bSoundOptionHidden =
        host::GetPrivateProfileIntA(section.c_str(), "SOUND", 0, m_szProfileFile) == 0 ? 1 : 0;
    GetFromReg();

    // Attach comes first since Prepare already sends messages to the control, and SizeColumns
    // comes after the rows because it measures their texts.
    m_notifyList.Attach(host::GetDlgItem(m_hWnd, kNotifyList));
    m_notifyList.Prepare(m_hResource, m_stateLabels);
    if (!FillNotifyList())
        return 0;
    m_notifyList.SizeColumns();
    m_trayIconList.SetState(m_bTrayIconEnabled, m_nTrayIconSelected);
    UpdateData(0);
    m_trayIconList.Prepare(m_hResource);
    m_trayIconList.Fill();
    for (int i = 0; i < kPreviewCount; ++i)
        m_hPreview[i].reset(static_cast<host::HBITMAP>(host::LoadImageA(
            m_hResource, host::MAKEINTRESOURCEA(kPreviewIds[i]), host::IMAGE_BITMAP_TYPE, 0, 0, 0)));
    ShowPreview();
    const auto smallIcon = [this](host::WORD id) {
        return reinterpret_cast<host::LPARAM>(
            host::LoadImageA(m_hResource, host::MAKEINTRESOURCEA(id), host::IMAGE_ICON_TYPE, 16, 16, 0));
    };
    host::SendDlgItemMessageA(m_hWnd, kTrayPicture, host::STM_SETICON, smallIcon(kTrayGroupIcon), 0);
    if (m_bSoundOptionHidden) {
        host::ShowWindow(host::GetDlgItem(m_hWnd, kSoundNotify), host::SW_HIDE);
        host::ShowWindow(host::GetDlgItem(m_hWnd, kSoundPicture), host::SW_HIDE);
    } else {
        host::SendDlgItemMessageA(m_hWnd, kSoundPicture, host::STM_SETICON, smallIcon(kSoundGroupIcon), 0);
    }
    InitShareServices();
    CheckTWAPI();
    UpdateData(0);
    return 0;
}

// Returns 0 and leaves the fields as they are when there is no target key or it does not open.
// Write access is needed even for reading, as ReadSetting stores the defaults it falls back on.
int COrbEnvDlg::GetFromReg() {
    CTraceScope trace("COrbEnvDlg::GetFromReg", 0);
    if (GetTargetKey(m_szPrinterName, m_szPortName, m_szModelName, m_szTargetKey, sizeof m_szTargetKey) == 0)
        return 0;
    CRegistryKey target(host::HKEY_CURRENT_USER, m_szTargetKey, 0, host::KEY_ALL_ACCESS);
    if (!target.IsOpen())
        return 0;
    // A hidden option is off whatever the registry holds. The stored value is left alone here, but
    // OK writes the 0 over it.
    m_bSoundNotify =
        m_bSoundOptionHidden
            ? 0
            : ZeroOrOne(ReadSetting(target, "SoundNotifyEnable", m_szModelName, m_szProfileFile));
    m_bTrayIconEnabled = ZeroOrOne(ReadSetting(target, "TrayIconEnable", m_szModelName, m_szProfileFile));
    m_nTrayIconSelected =
        static_cast<int>(ReadSetting(target, "TrayIconSelected", m_szModelName, m_szProfileFile));
    // Both fields start equal; after that UpdateData moves just m_bShareMonitoring along with its
    // check box.
    m_bShareAtStart = m_bShareMonitoring = ChkRelay(4) >= 1 ? 1 : 0;
    UpdateData(0);
    return 1;
}

int COrbEnvDlg::FillNotifyList() {
    // Must run before the loop below, which writes a default for each value it does not find.
    MigrateNotifySettings(m_szTargetKey, m_szModelName, m_szProfileFile);
    CRegistryKey notify(host::HKEY_CURRENT_USER, TargetNotifyKey().c_str(), 1);
    if (!notify.IsOpen())
        return 0;
    m_records.clear();
    host::LONG textId = 0;
    // The table is read until it gives type 0, so 0 cannot be used as a notification type.
    for (int n = 0; host::DWORD type = GetNotifyItem(n, &textId); ++n) {
        NotifyItem record;
        record.notifyType = static_cast<int>(type);
        // Type 7 is stored under "007". The remainder keeps the name to three digits, so types
        // 1000 apart would share a value.
        std::snprintf(record.valueName, sizeof record.valueName, "%03u", static_cast<unsigned>(type) % 1000u);
        host::LoadStringA(m_hResource, static_cast<host::UINT>(textId), record.text, sizeof record.text);
        host::DWORD state = 0;
        if (notify.IsDword(record.valueName)) {
            state = notify.ReadDword(record.valueName);
        } else {
            state = host::GetPrivateProfileIntA(m_szModelName, ItemKey(record.notifyType).c_str(), 0,
                                                m_szProfileFile);
            notify.WriteDword(record.valueName, state);
        }
        // A value above 2 is shown as off; the registry keeps the odd value until the settings are
        // saved.
        record.state = state <= 2 ? static_cast<int>(state) : 0;
        m_records.push_back(record);
        m_notifyList.AddRow(record.text, record.state, record.notifyType);
    }
    return 1;
}

void COrbEnvDlg::ResetNotifyDefaults() {
    // Takes over the boxes that are not being reset, so that UpdateData(0) at the end does not
    // undo them. The defaults go to the controls and fields alone and reach the registry with OK.
    UpdateData(1);
    m_bSoundNotify =
        ZeroOrOne(host::GetPrivateProfileIntA(m_szModelName, "SoundNotifyEnable", 0, m_szProfileFile));
    if (m_bSoundOptionHidden)
        m_bSoundNotify = 0;
    for (int row = 0; row < m_notifyList.RowCount(); ++row) {
        const host::UINT value = host::GetPrivateProfileIntA(
            m_szModelName, ItemKey(m_notifyList.TypeOf(row)).c_str(), 0, m_szProfileFile);
        m_notifyList.SetState(row, value == 1 ? 1 : 0);
    }
    UpdateData(0);
}

void COrbEnvDlg::OnOK() {
    CTraceScope trace("COrbEnvDlg::OnOK", 0);
    UpdateData(1);
    SaveToReg();
    // Runs whatever SaveToReg answered, so a target key that could not be opened does not keep the
    // dialog from ending.
    HandOverAndEnd();
}

int COrbEnvDlg::SaveToReg() {
    CRegistryKey target(host::HKEY_CURRENT_USER, m_szTargetKey, 0, host::KEY_ALL_ACCESS);
    // The name is tested as well as the handle: in the Windows registry an empty subkey name
    // stands for the root, and the values would land directly under HKEY_CURRENT_USER.
    if (m_szTargetKey[0] == '\0' || !target.IsOpen())
        return 0;
    UpdateData(1);
    target.WriteDword("SoundNotifyEnable", static_cast<host::DWORD>(m_bSoundNotify));
    target.WriteDword("TrayIconEnable", static_cast<host::DWORD>(m_bTrayIconEnabled));
    target.WriteDword("TrayIconSelected", static_cast<host::DWORD>(m_nTrayIconSelected));
    CRegistryKey notify(host::HKEY_CURRENT_USER, TargetNotifyKey().c_str(), 1);
    bool anyDaily = false;
    for (int row = 0; row < m_notifyList.RowCount(); ++row) {
        const int state = m_notifyList.StateOf(row);
        const int type = m_notifyList.TypeOf(row);
        anyDaily = anyDaily || state == 2;
        // Rows and records are matched by type rather than by position. The matching record
        // supplies the value name and takes the new state, so it stays in step with the registry.
        for (NotifyItem& record : m_records) {
            if (record.notifyType != type)
                continue;
            record.state = state;
            notify.WriteDword(record.valueName, static_cast<host::DWORD>(state));
        }
    }
    // With no row left on once a day, both of these values start again from 0. If at least one row
    // has state 2 they are left alone.
    if (!anyDaily) {
        notify.WriteDword("PopupLimit_Date", 0);
        notify.WriteDword("ConsumablesLow_Bit", 0);
    }
    return 1;
}

// Drops changes that were not saved. Defaults that ReadSetting and FillNotifyList stored while the
// dialog opened remain in the registry.
void COrbEnvDlg::OnCancel() {
    CTraceScope trace("COrbEnvDlg::OnCancel", 0);
    TraceLine(trace, "EndDialog : %x\n", static_cast<unsigned>(reinterpret_cast<host::UINT_PTR>(m_hWnd)));
    host::EndDialog(m_hWnd, 2);
}

// A non-zero save copies the boxes into the fields, and 0 copies the fields into the boxes. All
// four are copied every time, so changing one field means calling it with 1 before and with 0
// after.
void COrbEnvDlg::UpdateData(int save) {
    if (m_hWnd == nullptr)
        return;
    struct Box {
        int id;
        int* field;
    } const boxes[] = {{kTrayIconEnable, &m_bTrayIconEnabled},
                       {kSoundNotify, &m_bSoundNotify},
                       {kShareMonitor, &m_bShareMonitoring},
                       {kServiceUse, &m_bServiceCheck}};
    for (const Box& box : boxes) {
        // Any answer other than BST_CHECKED, including that for a box the template lacks, sets the
        // field to 0.
        if (save)
            *box.field = host::IsDlgButtonChecked(m_hWnd, box.id) == host::BST_CHECKED ? 1 : 0;
        else
            host::CheckDlgButton(m_hWnd, box.id, *box.field ? host::BST_CHECKED : host::BST_UNCHECKED);
    }
}
