// The status table's owner: turns what the status thread obtained (a status block from the status
// channel, or only an internal status number) into status objects, and re-targets them.
#pragma once

#include "host/base/WinTypes.h"
#include "monitor/status/CStatusObject.h"
#include "monitor/status/StatusBlock.h"
#include "monitor/status/StatusEnvironment.h"
#include "monitor/status/StatusRecord.h"

#include <memory>
#include <string>

class CStatusInfo {
public:
    explicit CStatusInfo(std::shared_ptr<const StatusEnvironment> environment = nullptr);

    // A new status object, or null when the block is rejected, no row fits a status without a block,
    // or memory is short. `block` may be absent; a non-zero `option` overrides the decoded number.
    std::unique_ptr<CStatusObject> CreateStatusObject(host::DWORD channel, const host::BYTE* block,
                                                      host::DWORD size, host::DWORD option) const;
    // Destroys a status object (nothing for none).
    static void ReleaseStatusObject(std::unique_ptr<CStatusObject> object);

    // The row of (kind, statusNo), or -1; (0, 0) answers the end-marker row.
    int SearchStatusInfo(host::DWORD kind, host::DWORD statusNo) const;
    // Re-targets `object` to `statusNo`: 1 done (or already that status), 0 when the number has no
    // row of its own (the object is left as it was).
    int ChangeStatusInfo(CStatusObject* object, host::DWORD statusNo) const;

    // Fills `record` from the first 251 bytes of `block`; false when the block is rejected. Only
    // status-channel blocks (kind 1) are decoded. The record is zeroed in every case.
    bool DecodeStatusBlock(StatusRecord* record, const host::BYTE* block, host::DWORD size,
                           host::DWORD channelKind) const;
    // The header checks; on success `work` holds the block's first 251 bytes with the warning word
    // turned into host order.
    static bool ValidateStatusBlock(StatusBlock* work, const host::BYTE* block, host::DWORD size);
    // Whose work the printer does: 0 no owner named, 1 this computer, 2 another one.
    int ClassifyJobHost(const char* text, host::DWORD length, const StatusRecord* record) const;
    // True for a dotted four-group decimal address (groups of one to three digits).
    static bool IsDottedAddress(const char* text, host::DWORD length);

    // Stores the model profile file path (null empties it); with a path, notes whether HTML help
    // files can be opened (".HTM" registered under HKEY_CLASSES_ROOT).
    void SetProfileFile(const char* path);
    const std::string& GetProfileFile() const { return profileFile_; }
    // Fills the trouble-shooting entries of a status under construction.
    void FillDetails(CStatusObject& status) const;
    // The full path of help file "TSF%03d" (`number`), or empty when unset or missing on disk.
    std::string GetHelpFilePath(int number) const;

private:
    std::unique_ptr<StatusTrace::Scope> OpenTrace(const char* name) const;
    // CreateStatusObject without its guard against short memory.
    std::unique_ptr<CStatusObject> BuildStatusObject(host::DWORD channel, const host::BYTE* block,
                                                     host::DWORD size, host::DWORD option) const;
    void BuildNodes(CStatusObject& status, int rowIndex) const;
    static void AppendNode(CStatusObject& status, const NotifyNode& node);

    std::shared_ptr<const StatusEnvironment> environment_;
    std::string profileFile_;
    bool canOpenHtml_ = false;
};
