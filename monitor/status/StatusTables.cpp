#include "monitor/status/StatusTables.h"

using host::DWORD;
using host::LONG;

const StatusClassEntry* FindClassEntry(DWORD classId) {
    for (const StatusClassEntry& entry : kClassTable) {
        if (entry.classId == 0)
            break;
        if (entry.classId == classId)
            return &entry;
    }
    return nullptr;
}

const NotifyTypeEntry* FindNotifyType(DWORD notifyType) {
    for (const NotifyTypeEntry& entry : kNotifyTypeTable) {
        if (entry.textId == 0)
            break;
        if (entry.notifyType == notifyType)
            return &entry;
    }
    return nullptr;
}

DWORD GetOverlayPicture(unsigned bit) {
    for (const StatusOverlayEntry& entry : kOverlayTable) {
        if (entry.bitKey == 0)
            break;
        if (entry.bitKey == bit + 1)
            return entry.pictureId;
    }
    return 0;
}

DWORD GetChannelKind(DWORD channel) {
    for (const StatusChannelEntry& entry : kChannelTable) {
        if (entry.channelKind == 0)
            break;
        if (entry.channel == channel)
            return entry.channelKind;
    }
    return kChannelKindInternal;
}

DWORD GetChannelOfKind(DWORD kind) {
    for (const StatusChannelEntry& entry : kChannelTable) {
        if (entry.channelKind == 0)
            break;
        if (entry.channelKind == kind)
            return entry.channel;
    }
    return 0;
}

DWORD GetStatusChannel(int i) {
    if (i != 0 && i != 1)
        return 0;
    return kChannelTable[i].channel;
}

DWORD GetNotifyItem(int n, LONG* textId) {
    int seen = 0;
    for (const NotifyTypeEntry& entry : kNotifyTypeTable) {
        if (entry.textId == 0)
            break;
        if (entry.textId == kAlwaysNotifiedText)
            continue;
        if (seen++ == n) {
            if (textId)
                *textId = entry.textId;
            return entry.notifyType;
        }
    }
    if (textId)
        *textId = 0;
    return 0;
}

DWORD GetAlwaysNotifiedType(int n) {
    int seen = 0;
    for (const NotifyTypeEntry& entry : kNotifyTypeTable) {
        if (entry.textId == 0)
            break;
        if (entry.textId == kAlwaysNotifiedText && seen++ == n)
            return entry.notifyType;
    }
    return 0;
}

bool IsAlwaysNotifiedType(DWORD notifyType) {
    for (int n = 0; DWORD type = GetAlwaysNotifiedType(n); ++n) {
        if (type == notifyType)
            return true;
    }
    return false;
}
