// Turning a status block or internal status number into a status object by the status table.
#include "monitor/status/CStatusInfo.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>
#include <utility>

using host::BYTE;
using host::DWORD;
using host::WORD;

namespace {

// Writes one printf-formatted trace line when a scope is open; formats nothing otherwise.
template <class... Args>
void TraceLine(StatusTrace::Scope* scope, const char* format, Args... args) {
    if (!scope)
        return;
    // Longer text is cut to 127 characters by snprintf, never written past the buffer.
    char text[128];
    std::snprintf(text, sizeof(text), format, args...);
    scope->Line(text);
}

// Either type makes BuildStatusObject leave the decoded record out of the new status.
bool IsCommunicationErrorType(DWORD notifyType) {
    return notifyType == kNotifyCommError || notifyType == kNotifyCommError14;
}

// The marker ends the search early, which is why SearchStatusInfo has to answer (0, 0) separately.
bool IsEndMarker(const StatusRow& row) {
    return row.kind == 0 && row.statusNo == 0;
}

} // namespace

CStatusInfo::CStatusInfo(std::shared_ptr<const StatusEnvironment> environment)
    : environment_(std::move(environment)) {}

std::unique_ptr<StatusTrace::Scope> CStatusInfo::OpenTrace(const char* name) const {
    if (!environment_ || !environment_->trace)
        return nullptr;
    // A scope that cannot be had loses its lines; tracing never changes what the model does.
    try {
        return environment_->trace->Open(name);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Scans from the top and takes the first match, so the order of the rows decides when a range and
// a single number overlap. BuildNodes also relies on getting the first row of a chain.
int CStatusInfo::SearchStatusInfo(DWORD kind, DWORD statusNo) const {
    int found = -1;
    for (int i = 0; i < kStatusTableRows && !IsEndMarker(kStatusTable[i]); ++i) {
        const StatusRow& row = kStatusTable[i];
        // Only the low 16 bits of the kinds are compared, so 0x10001 finds rows of kind 1.
        if (static_cast<WORD>(row.kind) != static_cast<WORD>(kind))
            continue;
        // A range row covers statusNo up to the low word of auxValue, both ends included: with 100
        // and 199, the number 150 matches and 200 does not.
        const bool matches = (row.rowFlags & kRowRange)
                                 ? statusNo >= row.statusNo && statusNo <= (row.auxValue & 0xFFFF)
                                 : statusNo == row.statusNo;
        if (matches) {
            found = i;
            break;
        }
    }
    // The loop stops before the end marker and cannot find it itself.
    if (found < 0 && kind == 0 && statusNo == 0)
        found = kStatusTableEndRow;
    if (auto scope = OpenTrace("CStatusInfo::SearchStatusInfo"))
        TraceLine(scope.get(), "Table index : %d\n", found);
    return found;
}

// A node that cannot be allocated is skipped; the status keeps the others.
void CStatusInfo::AppendNode(CStatusObject& status, const NotifyNode& node) {
    try {
        status.nodes.push_back(node);
    } catch (const std::bad_alloc&) {
    }
}

// Walks down from the matched row and adds one node per row while the rows are chained and share
// kind and number. An unchained row gives a single node. In chained rows the high word of auxValue
// goes into the node as its mask, so 0x00040000 gives 4.
void CStatusInfo::BuildNodes(CStatusObject& status, int rowIndex) const {
    for (int i = rowIndex; i < kStatusTableRows; ++i) {
        const StatusRow& row = kStatusTable[i];
        const bool chained = (row.rowFlags & kRowChained) != 0;
        // A type without an entry adds no node, but the walk still goes on to the next row.
        if (const NotifyTypeEntry* type = FindNotifyType(row.notifyType))
            AppendNode(status,
                       {type->textId, type->notifyType, type->severity, chained ? row.auxValue >> 16 : 0});
        if (!chained || i + 1 >= kStatusTableRows)
            break;
        const StatusRow& next = kStatusTable[i + 1];
        if (next.kind != row.kind || next.statusNo != row.statusNo || !(next.rowFlags & kRowChained))
            break;
    }
    // Falls back to a node with the row's bare type, so that a status without known types still
    // has one.
    if (status.nodes.empty())
        AppendNode(status, {0, kStatusTable[rowIndex].notifyType, 0, 0});
}

std::unique_ptr<CStatusObject> CStatusInfo::CreateStatusObject(DWORD channel, const BYTE* block, DWORD size,
                                                               DWORD option) const {
    // Memory that runs short anywhere on the way (the object, its detail texts) means no object.
    try {
        return BuildStatusObject(channel, block, size, option);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::unique_ptr<CStatusObject> CStatusInfo::BuildStatusObject(DWORD channel, const BYTE* block, DWORD size,
                                                              DWORD option) const {
    auto trace = OpenTrace("CStatusInfo::CreateStatusObject");
    if (trace) {
        TraceLine(trace.get(), "Channel : %08x\n", channel);
        if (block) {
            trace->Line("Status  :\n");
            trace->Dump(block, size);
        } else {
            trace->Line("Status  : No data\n");
            TraceLine(trace.get(), "Option  : %d\n", static_cast<int>(option));
        }
    }

    const DWORD kind = GetChannelKind(channel);
    StatusRecord decoded = {};
    bool haveDecoded = false;
    DWORD number = 0;
    // A block from another kind of channel is not decoded; the number then stays 0 unless `option`
    // sets it.
    if (block && kind == kChannelKindStatus) {
        if (!DecodeStatusBlock(&decoded, block, size, kind))
            return nullptr;
        haveDecoded = true;
        number = decoded.statusCode;
    }
    // This logs the decoded number, before `option` can replace it.
    TraceLine(trace.get(), "StatusNo : %d\n", static_cast<int>(number));
    if (option != 0)
        number = option;

    int rowIndex = SearchStatusInfo(kind, number);
    // With a block, an unknown number falls back to row 0 of the same kind, so the printer's
    // report still yields a status. Without one the answer is null, and ChangeStatusInfo depends
    // on that to refuse unknown numbers.
    if (rowIndex < 0) {
        if (!block)
            return nullptr;
        number = 0;
        rowIndex = SearchStatusInfo(kind, 0);
        if (rowIndex < 0)
            return nullptr;
    }
    const StatusRow& row = kStatusTable[rowIndex];

    std::unique_ptr<CStatusObject> status(new (std::nothrow) CStatusObject);
    if (!status)
        return nullptr;
    status->environment = environment_;
    // Communication errors describe the missing link, not the printer: such a status keeps no record.
    if (haveDecoded && !IsCommunicationErrorType(row.notifyType)) {
        status->hasRecord = 1;
        status->record = decoded;
    }
    // The row is copied, so the changes below stay in this object and leave the shared table
    // alone.
    status->row = row;
    if (const StatusClassEntry* entry = FindClassEntry(row.classId))
        status->classEntry = *entry;
    BuildNodes(*status, rowIndex);

    // Puts the actual number in place of the start of the range. ChangeStatusInfo compares this
    // field with the number it asked for and would otherwise refuse 150 in a range from 100.
    if (row.rowFlags & kRowRange)
        status->row.statusNo = number;
    // Must follow the row copy, because FillDetails reads detailBits from it and may clear them.
    if (!profileFile_.empty())
        FillDetails(*status);
    if (row.notifyType == kNotifyWarning)
        status->row.flags |= kFlagAutoPrinterCommand2 | kFlagAutoThreadCommand2;
    return status;
}

void CStatusInfo::ReleaseStatusObject(std::unique_ptr<CStatusObject> object) {
    object.reset();
}

// Builds a complete temporary status for the new number and moves its parts over only once that
// has succeeded, so a refusal leaves `object` untouched. The record, apart from the fields set
// below, and the environment stay the object's own.
int CStatusInfo::ChangeStatusInfo(CStatusObject* object, DWORD statusNo) const {
    if (!object)
        return 0;
    auto trace = OpenTrace("CStatusInfo::ChangeStatusInfo");
    if (statusNo != object->row.statusNo) {
        // The number travels as `option` with no block, which rules out the fallback to row 0.
        std::unique_ptr<CStatusObject> target =
            CreateStatusObject(GetChannelOfKind(object->row.kind), nullptr, 0, statusNo);
        if (!target || target->row.statusNo != statusNo)
            return 0;
        const bool becomesIdle = statusNo == kStatusReady || statusNo == kInternalStatusStarting;
        if (object->hasRecord) {
            // Keeps the record's code in step with the new row; only the low 16 bits fit.
            object->record.statusCode = static_cast<WORD>(statusNo);
            if (becomesIdle)
                object->record.activity = 1;
        }
        object->row = target->row;
        object->classEntry = target->classEntry;
        for (int i = 0; i < kStatusDetailEntries; ++i)
            object->details[i] = std::move(target->details[i]);
        object->nodes = std::move(target->nodes);
        // Blanks the whole owner field, even when hasRecord is 0.
        if (becomesIdle)
            std::fill(std::begin(object->record.ownerHost), std::end(object->record.ownerHost), ' ');
    }
    TraceLine(trace.get(), "StatusNo : %d\n", static_cast<int>(statusNo));
    return 1;
}
