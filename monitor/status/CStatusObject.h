// One status snapshot: the decoded record (when there is one), its status-table row and class, its
// trouble-shooting entries and notification nodes. Everything the window, the views, the status
// stopper and the monitor controller ask about a status is answered from here.
#pragma once

#include "host/base/WinTypes.h"
#include "monitor/status/NotifyNode.h"
#include "monitor/status/StatusDetailEntry.h"
#include "monitor/status/StatusEnvironment.h"
#include "monitor/status/StatusPictureSet.h"
#include "monitor/status/StatusRecord.h"
#include "monitor/status/StatusTables.h"

#include <memory>
#include <string>
#include <vector>

// Printing states (GetPrintingState): 0 nothing known, then these.
inline constexpr int kPrintingStateUnknown = 0;
inline constexpr int kPrintingStateIdle = 1;
inline constexpr int kPrintingStatePrinting = 2;
inline constexpr int kPrintingStateSuspended = 3;

// Monitor categories (GetMonitorCategory).
inline constexpr int kMonitorCategoryReady = 0;
inline constexpr int kMonitorCategoryWarning = 1;
inline constexpr int kMonitorCategoryError = 2;
inline constexpr int kMonitorCategoryCommError = 3;

class CStatusObject {
public:
    CStatusObject() = default;
    // An independent deep copy: record, row, class entry, detail entries and nodes.
    CStatusObject(const CStatusObject&) = default;
    CStatusObject& operator=(const CStatusObject&) = default;
    virtual ~CStatusObject() = default;

    // Copies the record out after normalising its tray size codes; false (nothing copied) without one.
    bool GetRecord(StatusRecord* out);
    // As GetRecord, copying only when `out` is given.
    bool HasRecord(StatusRecord* out = nullptr);

    // Refreshes the live fields from a newer snapshot of the same status: 1 done, 0 refused (no newer
    // object, or its record is held).
    int UpdateFrom(const CStatusObject* newer);
    // UpdateFrom, then keeps only the warning bits that were set before.
    int UpdateKeepingBits(const CStatusObject* newer);

    // The pictures of the status view; null when it cannot be built.
    std::unique_ptr<StatusPictureSet> GetPictureSet() const;
    static void ReleasePictureSet(std::unique_ptr<StatusPictureSet> set);

    // Texts (from the resource library `module`).
    // The status title; the numbered statuses (6000-6999) carry their number in digit texts.
    void FormatTitle(host::HMODULE module, char* buffer, int size) const;
    // The status message.
    void FormatMessage(host::HMODULE module, char* buffer, int size) const;
    // The computer named as owner of the printer's work; false when the record names none.
    bool GetOwnerText(std::string& text) const;
    // Answers `detailBits`. Without `entries` sets `count` to the entries in use; with them copies up
    // to `count` entries and sets `count` to the number in use.
    host::DWORD GetDetailEntries(StatusDetailEntry* entries, int* count) const;

    // Classification and notification decisions.
    // kPrintingStateUnknown or kPrintingStateIdle not printing, kPrintingStatePrinting,
    // kPrintingStateSuspended.
    int GetPrintingState() const;
    // Severity of the effective notification type: 0 none, 1 error, 2 warning.
    host::DWORD GetSeverity() const;
    // The notification type that governs this status now.
    host::DWORD GetEffectiveType() const;
    // Whether the status is to be notified; reports the sound switch and the row's trace type.
    bool ShouldNotify(host::DWORD* sound = nullptr, host::DWORD* traceType = nullptr) const;
    // Whether a change from `previous` is to be notified (new consumables bits, or a new status).
    bool ShouldNotifyOnChange(const CStatusObject* previous) const;
    // True when the effective type is set to once a day and today's notification is still due.
    bool IsNotifyLimited() const;
    // Whether a once-a-day notification is due: a new day, or a consumables-low bit not yet notified.
    bool PopupLimitPassed() const;
    host::DWORD GetConsumablesLowBits() const;
    // 2 a different status (or none before), 1 new warning bits, 0 the same, -1 fewer.
    int CompareWarnings(const CStatusObject* previous) const;
    bool IsConsumablesWarning() const;
    // The automatic printer command (0, 1, 2); the status-thread command in `threadCommand`.
    host::DWORD GetAutoCommands(host::DWORD* threadCommand = nullptr) const;

    // Fields, as the status table and record define them.
    host::BOOL hasRecord = 0;
    StatusRecord record = {};
    StatusRow row = {};
    StatusClassEntry classEntry = {};
    StatusDetailEntry details[kStatusDetailEntries];
    std::vector<NotifyNode> nodes; // a status has one node, 2571 has two
    // The installation the queries read (notification settings, resource library); shared by copies.
    std::shared_ptr<const StatusEnvironment> environment;

private:
    // GetPictureSet without its guard against short memory.
    std::unique_ptr<StatusPictureSet> BuildPictureSet() const;
    host::DWORD WarningBits() const { return hasRecord ? record.warningBits : 0; }
    host::DWORD AllNodeMasks() const;
    host::DWORD NodeSelector(const NotifyNode& node, host::DWORD all) const;
    host::DWORD ReadNotifySetting(host::DWORD type, host::DWORD* sound = nullptr) const;
};

// Reads the notification settings of a monitored printer: 0 done, 1 its target entry cannot be found
// or opened (both outputs 0). `sound` is "SoundNotifyEnable"; `notify` 0 off, 1 on, 2 once a day.
int GetNotifySetting(const StatusEnvironment* environment, const char* printerName, const char* portName,
                     host::DWORD type, host::DWORD* sound, host::DWORD* notify);

// Which of two statuses matters more: 1 `a`, -1 `b`, 0 equal.
int ComparePriority(const CStatusObject* a, const CStatusObject* b);

// The monitor controller's view of a status: one of the kMonitorCategory numbers.
int GetMonitorCategory(const CStatusObject* object);

// Today's local date as year * 10000 + month * 100 + day, the form "PopupLimit_Date" keeps.
host::DWORD TodayAsLimitDate();
