// The classification and notification queries on status objects, and the notification settings
// they read from the monitored printer's target entry.
#include "monitor/status/CStatusObject.h"

#include "host/base/SystemInfo.h"
#include "monitor/startup/CRegistryKey.h"

#include <cstdio>
#include <string>

using host::DWORD;

namespace {

inline constexpr char kNotifySubkey[] = "Notify";
inline constexpr DWORD kSettingOff = 0;
inline constexpr DWORD kSettingOncePerDay = 2;

} // namespace

DWORD TodayAsLimitDate() {
    host::SYSTEMTIME now = {};
    host::GetLocalTime(&now);
    return DWORD{now.wYear} * 10000 + DWORD{now.wMonth} * 100 + now.wDay;
}

int GetNotifySetting(const StatusEnvironment* environment, const char* printerName, const char* portName,
                     DWORD type, DWORD* sound, DWORD* notify) {
    if (sound)
        *sound = 0;
    if (notify)
        *notify = 0;
    if (!environment || !environment->findTarget)
        return 1;
    const std::string printer = printerName ? printerName : "";
    const std::string port = portName ? portName : "";
    const bool byPrinter = !printer.empty() || port.empty();
    std::string keyPath;
    if (environment->findTarget(byPrinter ? printer : port, !byPrinter, keyPath) != 0)
        return 1;
    CRegistryKey target(host::HKEY_CURRENT_USER, keyPath.c_str());
    if (!target.IsOpen())
        return 1;
    if (sound)
        *sound = target.ReadDword("SoundNotifyEnable");
    if (!notify)
        return 0;
    if (IsAlwaysNotifiedType(type)) {
        *notify = 1;
        return 0;
    }
    char name[16];
    std::snprintf(name, sizeof(name), "%03u", static_cast<unsigned>(type));
    CRegistryKey settings(host::HKEY_CURRENT_USER, (keyPath + "\\" + kNotifySubkey).c_str());
    if (settings.IsOpen())
        *notify = settings.ReadDword(name);
    return 0;
}

DWORD CStatusObject::ReadNotifySetting(DWORD type, DWORD* sound) const {
    DWORD notify = 0;
    const StatusEnvironment* env = environment.get();
    GetNotifySetting(env, env ? env->printerName.c_str() : "", env ? env->portName.c_str() : "", type, sound,
                     &notify);
    return notify;
}

DWORD CStatusObject::AllNodeMasks() const {
    DWORD all = 0;
    for (const NotifyNode& node : nodes)
        all |= node.warningMask;
    return all;
}

// A node with a mask stands for its bits; the node without one stands for every bit no node names.
DWORD CStatusObject::NodeSelector(const NotifyNode& node, DWORD all) const {
    // With masks 0x3 and 0, the second node answers for ~0x3, that is 0xFFFFFFFC. When no node has
    // a mask, each one answers for every bit.
    return node.warningMask != 0 ? node.warningMask : ~all;
}

int CStatusObject::GetPrintingState() const {
    if (!hasRecord)
        return kPrintingStateUnknown;
    int state = kPrintingStateUnknown;
    if (record.activity == 0 || record.activity == 18)
        state = kPrintingStateUnknown;
    else if (record.activity == 1)
        state = kPrintingStateIdle;
    else
        state = kPrintingStatePrinting;
    if (GetEffectiveType() == kNotifyBusy)
        state = kPrintingStatePrinting;
    if (row.statusNo == kStatusReady)
        return kPrintingStateIdle;
    if (row.statusNo == kStatusSuspended && state != kPrintingStatePrinting)
        return kPrintingStateSuspended;
    return state;
}

DWORD CStatusObject::GetSeverity() const {
    const DWORD type = GetEffectiveType();
    DWORD severity = kSeverityNone;
    for (const NotifyNode& node : nodes) {
        // The last node of the matching type wins; no match, or no nodes, means no severity.
        if (node.notifyType == type)
            severity = node.severity;
    }
    return severity;
}

DWORD CStatusObject::GetEffectiveType() const {
    if (nodes.empty())
        return 0;
    // A single node decides alone, without a look at the settings or the warning bits.
    if (nodes.size() == 1)
        return nodes.front().notifyType;
    const DWORD bits = WarningBits();
    if (bits != 0) {
        // Nodes touched by the current bits are weighed by their settings. A once-a-day node that
        // is due wins at once, even over one remembered earlier; one that is not due is passed
        // over. With masks 0x3 and 0, bits 0x4 touch only the second node.
        const DWORD all = AllNodeMasks();
        DWORD remembered = 0;
        for (const NotifyNode& node : nodes) {
            if (!(NodeSelector(node, all) & bits))
                continue;
            const DWORD setting = ReadNotifySetting(node.notifyType);
            if (setting == kSettingOncePerDay) {
                if (PopupLimitPassed())
                    return node.notifyType;
                continue;
            }
            if (setting != kSettingOff)
                remembered = node.notifyType; // a later node overrides an earlier one
        }
        if (remembered != 0)
            return remembered;
        // The settings chose no node, so the first touched one counts whatever its setting, unless
        // its type is 0.
        for (const NotifyNode& node : nodes) {
            if (NodeSelector(node, all) & bits) {
                if (node.notifyType != 0)
                    return node.notifyType;
                break;
            }
        }
    }
    // Reached with no warning bits, or when they led to no type: the node without a mask then
    // speaks for the status.
    for (const NotifyNode& node : nodes) {
        if (node.warningMask == 0) {
            if (node.notifyType != 0)
                return node.notifyType;
            break;
        }
    }
    return nodes.front().notifyType;
}

bool CStatusObject::ShouldNotify(DWORD* sound, DWORD* traceType) const {
    DWORD soundSwitch = 0;
    const DWORD setting = ReadNotifySetting(GetEffectiveType(), &soundSwitch);
    if (sound)
        *sound = soundSwitch;
    if (traceType)
        *traceType = row.traceType;
    if (setting == kSettingOncePerDay)
        return PopupLimitPassed();
    return setting != kSettingOff;
}

bool CStatusObject::ShouldNotifyOnChange(const CStatusObject* previous) const {
    const int change = CompareWarnings(previous);
    if (!previous || change == 2)
        return ShouldNotify();
    if (change != 1)
        return false;
    // Only newly set bits may notify: 0x1 before and 0x5 now leave 0x4. A once-a-day setting
    // counts as on here, with no check of the day.
    const DWORD fresh = WarningBits() & ~previous->WarningBits();
    const DWORD all = AllNodeMasks();
    for (const NotifyNode& node : nodes) {
        if ((NodeSelector(node, all) & fresh) && ReadNotifySetting(node.notifyType) != kSettingOff)
            return true;
    }
    return false;
}

bool CStatusObject::IsNotifyLimited() const {
    return ReadNotifySetting(GetEffectiveType()) == kSettingOncePerDay && PopupLimitPassed();
}

bool CStatusObject::PopupLimitPassed() const {
    if (!environment)
        return false;
    CRegistryKey settings(host::HKEY_CURRENT_USER,
                          (environment->targetKeyPath + "\\" + kNotifySubkey).c_str(), 0,
                          host::KEY_ALL_ACCESS);
    if (!settings.IsOpen())
        return false;
    if (settings.ReadDword("PopupLimit_Date") != TodayAsLimitDate())
        return true;
    const DWORD fresh = GetConsumablesLowBits() & ~settings.ReadDword("ConsumablesLow_Bit");
    if (fresh == 0)
        return false;
    const DWORD all = AllNodeMasks();
    for (const NotifyNode& node : nodes) {
        if ((NodeSelector(node, all) & fresh) && ReadNotifySetting(node.notifyType) == kSettingOncePerDay)
            return true;
    }
    return false;
}

DWORD CStatusObject::GetConsumablesLowBits() const {
    return WarningBits() & kConsumablesLowBits;
}

int CStatusObject::CompareWarnings(const CStatusObject* previous) const {
    if (!previous || previous->row.statusNo != row.statusNo)
        return 2;
    // Other statuses count as the same even when their bits differ.
    if (!IsConsumablesWarning())
        return 0;
    const DWORD now = WarningBits();
    const DWORD before = previous->WarningBits();
    if (now == before)
        return 0;
    // A new bit outweighs a lost one: going from 0x3 to 0x5 gives 1, from 0x3 to 0x1 gives -1.
    return (now & ~before) ? 1 : -1;
}

bool CStatusObject::IsConsumablesWarning() const {
    return (row.flags & kFlagConsumablesWarning) != 0;
}

DWORD CStatusObject::GetAutoCommands(DWORD* threadCommand) const {
    if (threadCommand)
        *threadCommand = 0;
    // Another computer's job is none of this user's business: nothing is sent for it.
    if (!hasRecord || record.locality == kLocalityOtherComputer)
        return 0;
    // The two commands are independent, so one status can yield both; within each pair command 1
    // wins when both flags are set.
    if (threadCommand) {
        if (row.flags & kFlagAutoThreadCommand1)
            *threadCommand = 1;
        else if (row.flags & kFlagAutoThreadCommand2)
            *threadCommand = 2;
    }
    if (row.flags & kFlagAutoPrinterCommand1)
        return 1;
    if (row.flags & kFlagAutoPrinterCommand2)
        return 2;
    return 0;
}

int ComparePriority(const CStatusObject* a, const CStatusObject* b) {
    // Severity numbers are not in rank order (1 is error, 2 is warning), so they are compared case
    // by case. A missing object ranks as no severity.
    const DWORD sa = a ? a->GetSeverity() : kSeverityNone;
    const DWORD sb = b ? b->GetSeverity() : kSeverityNone;
    switch (sa) {
    case kSeverityNone:
        if (sb != kSeverityNone)
            return -1;
        break;
    case kSeverityError:
        if (sb != kSeverityError)
            return 1;
        break;
    case kSeverityWarning:
        if (sb == kSeverityNone)
            return 1;
        if (sb == kSeverityError)
            return -1;
        break;
    default:
        break;
    }
    const DWORD ta = a ? a->GetEffectiveType() : 0;
    const DWORD tb = b ? b->GetEffectiveType() : 0;
    // The type settles ties only between warnings, so two errors of different types stay equal.
    if (ta == tb || sa != kSeverityWarning)
        return 0;
    // Among warnings of different types, the priority list {4} decides: a type-4 warning outranks the rest.
    if (ta == kNotifyWarning)
        return 1;
    if (tb == kNotifyWarning)
        return -1;
    return 0;
}

int GetMonitorCategory(const CStatusObject* object) {
    if (!object)
        return kMonitorCategoryReady;
    if (object->row.statusNo == kInternalStatusUnreachable ||
        object->row.statusNo == kInternalStatusNotConfirmed)
        return kMonitorCategoryCommError;
    switch (object->GetSeverity()) {
    case kSeverityError:
        return kMonitorCategoryError;
    case kSeverityWarning:
        return kMonitorCategoryWarning;
    default:
        return kMonitorCategoryReady;
    }
}
