// Looking up the built-in status tables: rows, classes, overlays, notification types and channels.
#include "monitor/status/StatusTables.h"

#include <cstddef>

using host::DWORD;
using host::LONG;

namespace {

// The first entry before the table's end marker that `matches`, or null.
template <class Entry, std::size_t N, class IsEnd, class Matches>
const Entry* ScanTable(const Entry (&table)[N], IsEnd isEnd, Matches matches) {
    for (const Entry& entry : table) {
        // The marker is tested before the match, so a search for class 0 or channel 0 ends here
        // and yields null, not the marker entry.
        if (isEnd(entry))
            break;
        if (matches(entry))
            return &entry;
    }
    return nullptr;
}

} // namespace

const StatusClassEntry* FindClassEntry(DWORD classId) {
    return ScanTable(
        kClassTable, [](const StatusClassEntry& e) { return e.classId == 0; },
        [classId](const StatusClassEntry& e) { return e.classId == classId; });
}

const NotifyTypeEntry* FindNotifyType(DWORD notifyType) {
    return ScanTable(
        kNotifyTypeTable, [](const NotifyTypeEntry& e) { return e.textId == 0; },
        [notifyType](const NotifyTypeEntry& e) { return e.notifyType == notifyType; });
}

// Keys are bit number + 1 because key 0 is the end marker: bit 6 looks for key 7 and gives picture
// 5015.
DWORD GetOverlayPicture(unsigned bit) {
    const StatusOverlayEntry* entry = ScanTable(
        kOverlayTable, [](const StatusOverlayEntry& e) { return e.bitKey == 0; },
        [bit](const StatusOverlayEntry& e) { return e.bitKey == bit + 1; });
    return entry ? entry->pictureId : 0;
}

DWORD GetChannelKind(DWORD channel) {
    const StatusChannelEntry* entry = ScanTable(
        kChannelTable, [](const StatusChannelEntry& e) { return e.channelKind == 0; },
        [channel](const StatusChannelEntry& e) { return e.channel == channel; });
    return entry ? entry->channelKind : kChannelKindInternal;
}

DWORD GetChannelOfKind(DWORD kind) {
    const StatusChannelEntry* entry = ScanTable(
        kChannelTable, [](const StatusChannelEntry& e) { return e.channelKind == 0; },
        [kind](const StatusChannelEntry& e) { return e.channelKind == kind; });
    return entry ? entry->channel : 0;
}

// Index 1 reads the end marker, whose channel is 0.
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
        // Only offered types advance the count, so n = 0 skips the leading type 12 and gives type
        // 11 with text 3000; n = 5 runs past the end.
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
    // Type 0 ends the loop, so 0 itself is never reported as always notified.
    for (int n = 0; DWORD type = GetAlwaysNotifiedType(n); ++n) {
        if (type == notifyType)
            return true;
    }
    return false;
}
