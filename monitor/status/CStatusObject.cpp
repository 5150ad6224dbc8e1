// One status snapshot: its record, its table row and class, its pictures, updates from newer ones.
#include "monitor/status/CStatusObject.h"

#include <cstddef>
#include <cstring>
#include <new>

using host::DWORD;

bool CStatusObject::GetRecord(StatusRecord* out) {
    if (!hasRecord || !out)
        return false;
    NormalizeTraySizes(record);
    *out = record;
    return true;
}

bool CStatusObject::HasRecord(StatusRecord* out) {
    if (!hasRecord)
        return false;
    if (out)
        GetRecord(out);
    return true;
}

int CStatusObject::UpdateFrom(const CStatusObject* newer) {
    if (!newer)
        return 0;
    if (!newer->hasRecord) {
        // A newer snapshot without a record empties this one and still counts as done.
        record = {};
        hasRecord = 0;
        return 1;
    }
    const StatusRecord& fresh = newer->record;
    // Any non-zero hold flag holds the record, as it does for the owner rule.
    if (fresh.holdFlag != 0)
        return 0;
    record.locality = fresh.locality;
    record.warningBits = fresh.warningBits;
    record.extra2 = fresh.extra2;
    record.activity = fresh.activity;
    // The gauges, toner level, extras and the four trays lie together from gauge0 on.
    constexpr std::size_t first = offsetof(StatusRecord, gauge0);
    // The range follows the layout, so a field added to StatusRecord between gauge0 and trayLevel
    // is refreshed too, and one moved outside is not.
    constexpr std::size_t end = offsetof(StatusRecord, trayLevel) + sizeof(record.trayLevel);
    std::memcpy(reinterpret_cast<host::BYTE*>(&record) + first,
                reinterpret_cast<const host::BYTE*>(&fresh) + first, end - first);
    return 1;
}

int CStatusObject::UpdateKeepingBits(const CStatusObject* newer) {
    const host::WORD before = record.warningBits;
    const int result = UpdateFrom(newer);
    // Bits that went away are dropped and new ones are not admitted: 0x05 before and 0x06 fresh
    // leave 0x04.
    if (result == 1)
        record.warningBits &= before;
    return result;
}

std::unique_ptr<StatusPictureSet> CStatusObject::GetPictureSet() const {
    // A set that cannot be built whole is released: the view keeps what it shows.
    try {
        return BuildPictureSet();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<StatusPictureSet> CStatusObject::BuildPictureSet() const {
    auto set = std::make_unique<StatusPictureSet>();
    StatusClassEntry entry = classEntry;
    entry.iconFlags |= (WarningBits() & kOverlayWarningBits) << 10;
    set->pictures.push_back(entry.pictureId);
    set->icons.push_back(entry.iconId);
    set->currentIcon = entry.iconId;
    if (entry.overlayBits == 0) {
        set->overlays.push_back(0);
        set->overlayCount = 1;
        set->overlayMask = 0;
    } else {
        for (unsigned bit = 0; bit < 32; ++bit) {
            if (entry.overlayBits & (DWORD{1} << bit))
                set->overlays.push_back(GetOverlayPicture(bit));
        }
        set->overlayCount = static_cast<DWORD>(set->overlays.size());
        set->overlayMask = entry.overlayBits;
    }
    set->iconFlags = entry.iconFlags;
    return set;
}

void CStatusObject::ReleasePictureSet(std::unique_ptr<StatusPictureSet> set) {
    set.reset();
}
