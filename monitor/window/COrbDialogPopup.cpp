// When the status window pops up, hides, ends or sounds: the snapshots of earlier statuses against
// which a status counts as new, the daily limit, and the type decision after every status.
#include "monitor/window/COrbDialog.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/engine/CMonitor.h"
#include "monitor/startup/CPrinterProfile.h"
#include "monitor/startup/CRegistryKey.h"
#include "monitor/status/CStatusObject.h"
#include "monitor/status/StatusPictureSet.h"
#include "monitor/status/StatusTables.h"
#include "monitor/toolkit/ResourceModule.h"

#include "host/gdi/Icons.h"
#include "host/gdi/ResourceImages.h"
#include "host/notify/Notify.h"
#include "host/registry/Registry.h"

#include <string>

namespace {

// Decides popup, sound and window type by comparing the current status with stored copies. After a
// new status, UpdateSnapshots adjusts the copies, ResetPopupLimit the registry values,
// UpdateViewsAndSound shows and sounds, and ApplyDialogType comes last, because ShouldPopup reads
// what the first step left. m_pClosingStatus and m_pNoPopupStatus hold back popups while
// m_pNotifiedStatus holds back sounds, so one status can sound without popping up.
constexpr host::DWORD kNotifyOncePerDay = 2;

// A notification setting is a value named by the notification type's decimal number.
bool IsNotifyTypeName(const char* name) {
    // An empty name would pass the loop below without a single digit, so it is refused first.
    if (*name == '\0')
        return false;
    for (; *name != '\0'; ++name)
        if (*name < '0' || *name > '9')
            return false;
    return true;
}

// The path is relative to HKEY_CURRENT_USER, where both users of it open the key.
std::string NotifyKeyPath(const CPrinterProfile& profile) {
    return std::string(profile.m_szTargetKey) + "\\Notify";
}

} // namespace

host::DWORD COrbDialog::GetLocalDate() {
    return TodayAsLimitDate();
}

bool COrbDialog::ShouldPopup() {
    if (!m_pCurrentStatus || !m_pCurrentStatus->ShouldNotify())
        return false;
    const int type = DialogType();
    if (type == kDialogCompact || type == kDialogExpanded)
        return true;
    // A window that is neither compact nor expanded needs a status that is news against both
    // snapshots; a visible one has already returned true above without looking at them.
    return m_pCurrentStatus->ShouldNotifyOnChange(m_pClosingStatus.get()) &&
           m_pCurrentStatus->ShouldNotifyOnChange(m_pNoPopupStatus.get());
}

int COrbDialog::DecideDialogType(int keep) {
    const int type = DialogType();
    // A due popup turns a hidden window compact but leaves an expanded one expanded, so a new
    // warning does not shrink what the user opened.
    if (ShouldPopup())
        return type == kDialogCompact || type == kDialogExpanded ? type : kDialogCompact;
    // Without the automatic mark, which ApplyDialogType sets on a popup, the window keeps its form
    // whatever keep says.
    if (m_bAutomatic != 1)
        return type;
    if (keep != 0)
        return kDialogHidden;
    // A status held after the user's own command keeps the run going until the printer answers.
    return m_Stopper.GetStopperState() == CStatusStopper::kAfterWindowCommand ? kDialogHidden : 0;
}

bool COrbDialog::ApplyDialogType(int keep) {
    const int type = DecideDialogType(keep);
    if (type == 0) {
        // The detail dialog's own message loop runs now: it closes first, the end comes later.
        if (CloseDetailDialog())
            return false;
        EndDialog(2);
        return true;
    }
    // This also keeps the balloon from being repeated while the popup stays open.
    if (type == DialogType())
        return false;
    // Compact gets this far only as a popup, since a window that was already compact returned
    // above. The automatic mark lets a later decision hide the window again or end the run.
    if (type == kDialogCompact) {
        m_bTrackPosition = 1;
        m_bAutomatic = 1;
        PlaceWindow(kDialogCompact);
        ShowPopupBalloon();
    }
    if (type == kDialogHidden)
        CloseDetailDialog();
    m_pViews->ChangeDialogType(type);
    return true;
}

// A change of 2, or a first status, drops both snapshots; 1 drops them if the status is news
// against the previous one and otherwise updates them; -1 replaces them with the current status; 0
// leaves them to the steps below. The new status must already be in m_pCurrentStatus, since it is
// used without a null test.
void COrbDialog::UpdateSnapshots(int change, std::unique_ptr<CStatusObject> previous) {
    CStatusObject* current = m_pCurrentStatus.get();
    if (change == 2 || (change == 1 && !previous)) {
        m_pClosingStatus.reset();
        m_pNotifiedStatus.reset();
    } else if (change == 1) {
        if (current->ShouldNotifyOnChange(previous.get())) {
            m_pClosingStatus.reset();
            m_pNotifiedStatus.reset();
        } else {
            if (m_pClosingStatus)
                m_pClosingStatus->UpdateKeepingBits(current);
            if (m_pNotifiedStatus)
                m_pNotifiedStatus->UpdateKeepingBits(current);
        }
    } else if (change == -1) {
        m_pClosingStatus = CopyStatus(current, "CloseStatus error");
        m_pNotifiedStatus = CopyStatus(current, "PrevStatus error");
    }
    ReleaseStatus(std::move(previous));
    // This snapshot is updated if it exists but neither created nor dropped here. The test below
    // must run before SetSoundStatus, which then finds the muted status already recorded as
    // notified.
    if (m_pNoPopupStatus)
        m_pNoPopupStatus->UpdateKeepingBits(current);
    // A status that would pop up but for a warning the user closed comes without a sound later.
    if (DialogType() == kDialogHidden && current->ShouldNotifyOnChange(m_pClosingStatus.get()) &&
        !current->ShouldNotifyOnChange(m_pNoPopupStatus.get()))
        m_pNotifiedStatus = CopyStatus(current, "PrevStatus error");
}

bool COrbDialog::ResetPopupLimit(host::WORD* lastLowBits) {
    CRegistryKey notify(host::HKEY_CURRENT_USER, NotifyKeyPath(*m_pProfile).c_str(), 0, host::KEY_ALL_ACCESS);
    if (!notify.IsOpen() || !m_pCurrentStatus)
        return false;
    // One notification type set to once per day is enough, so the scan stops at the first. Names
    // such as PopupLimit_Date fail the digit test and are not taken for settings.
    bool limited = false;
    char name[260];
    for (host::DWORD i = 0; !limited; ++i) {
        if (notify.GetValueName(i, name, sizeof name) != host::ERROR_SUCCESS)
            break;
        limited =
            IsNotifyTypeName(name) && notify.IsDword(name) && notify.ReadDword(name) == kNotifyOncePerDay;
    }
    // Leaving here keeps the caller's old bits, so the next call that finds a limit compares with
    // them.
    if (!limited)
        return false;
    const auto now = static_cast<host::WORD>(m_pCurrentStatus->GetConsumablesLowBits());
    bool wrote = false;
    // The date is cleared when the last low bit goes away, not when one of several does.
    if (*lastLowBits != 0 && now == 0)
        wrote = WriteNotifyValue("PopupLimit_Date", 0) || wrote;
    // Only bits that went away cause a write. From 0x5 to 0x4, bit 0x1 is gone and 0x4 is stored;
    // from 0x4 to 0x6 nothing is gone and nothing is written. The write stands left of the || so
    // that it runs even when the date was written before it.
    if ((*lastLowBits & ~now) != 0)
        wrote = WriteNotifyValue("ConsumablesLow_Bit", *lastLowBits & now) || wrote;
    *lastLowBits = now;
    return wrote;
}

void COrbDialog::UpdateViewsAndSound(CStatusObject* status) {
    m_pViews->SetStatus(status);
    // Sound depends on IsKeepMonitor; when that is false the call still runs, to drop the notified
    // snapshot.
    SetSoundStatus(status, IsKeepMonitor());
}

bool COrbDialog::SetSoundStatus(CStatusObject* status, bool soundAllowed) {
    CTraceScope trace("COrbDialog::SetSoundStatus()", 0);
    // Dropping the snapshot means that once sound is allowed again, the status is compared with
    // none instead of with an outdated one.
    if (!soundAllowed || !m_pSoundPlayer) {
        m_pNotifiedStatus.reset();
        return false;
    }
    host::DWORD soundSwitch = 0;
    host::DWORD traceType = 0;
    status->ShouldNotify(&soundSwitch, &traceType);
    const int change = status->CompareWarnings(m_pNotifiedStatus.get());
    // The snapshot follows the status down without a sound, so a warning that returns later is
    // compared with the reduced state.
    if (change == -1) {
        m_pNotifiedStatus = CopyStatus(status, "PrevStatus error");
        return false;
    }
    if (change != 1 && change != 2)
        return false;
    if (!status->ShouldNotifyOnChange(m_pNotifiedStatus.get()))
        return false;
    bool played = false;
    if (soundSwitch != 0) {
        TraceLine(trace, "PlaySound : No.%d\n", static_cast<int>(traceType));
        played = m_pSoundPlayer->Play(static_cast<int>(status->row.soundId)) != 0;
    }
    // The copy is taken even if the sound is switched off or did not play, so the same status is
    // not tried again at the next message.
    m_pNotifiedStatus = CopyStatus(status, "PrevStatus error");
    return played;
}

bool COrbDialog::WriteNotifyValue(const char* name, host::DWORD value) {
    CRegistryKey notify(host::HKEY_CURRENT_USER, NotifyKeyPath(*m_pProfile).c_str(), 0, host::KEY_ALL_ACCESS);
    if (!notify.IsOpen())
        return false;
    // A failed write gives false as well, so ResetPopupLimit reports a change only for a value
    // that was stored.
    return notify.WriteDword(name, value) == host::ERROR_SUCCESS;
}

// An addition to the popup rules: a popup is also announced on the desktop, as a balloon of the
// notification area would announce it, with the status's title, message and icon. The rules alone
// decide when; the target entry's "DesktopNotifyEnable" = 0 turns the balloon off (absent: on).
void COrbDialog::ShowPopupBalloon() {
    CRegistryKey target(host::HKEY_CURRENT_USER, m_pProfile->m_szTargetKey);
    if (target.ReadDword("DesktopNotifyEnable", 1) == 0 || !m_pCurrentStatus)
        return;
    const host::HMODULE module = GetResourceModule();
    char title[1024] = {};
    char message[1024] = {};
    m_pCurrentStatus->FormatTitle(module, title, sizeof title);
    m_pCurrentStatus->FormatMessage(module, message, sizeof message);
    // Any severity other than error or warning gets the information symbol.
    const host::DWORD severity = m_pCurrentStatus->GetSeverity();
    const host::DWORD kind = severity == kSeverityError     ? host::NIIF_ERROR
                             : severity == kSeverityWarning ? host::NIIF_WARNING
                                                            : host::NIIF_INFO;
    host::HICON icon = nullptr;
    if (std::unique_ptr<StatusPictureSet> set = m_pCurrentStatus->GetPictureSet()) {
        // The icon is loaded without the shared flag, so this method owns it and destroys it after
        // the balloon call. The picture set is needed just for the icon's number and goes back at
        // once.
        icon = static_cast<host::HICON>(
            host::LoadImageA(module, host::MAKEINTRESOURCEA(static_cast<host::WORD>(set->currentIcon)),
                             host::IMAGE_ICON_TYPE, 32, 32, 0));
        CStatusObject::ReleasePictureSet(std::move(set));
    }
    host::ShowNotifyBalloon(PrinterKeyName(), title, message, kind, icon);
    if (icon != nullptr)
        host::DestroyIcon(icon);
}
