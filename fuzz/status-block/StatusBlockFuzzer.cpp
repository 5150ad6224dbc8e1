// Status blocks as a printer's answer delivers them, of any size: creation reads only the block, and a
// decoded record keeps its marks. The first input byte picks the channel and the polling option.
#include "fuzz/support/FuzzSupport.h"
#include "monitor/status/CStatusInfo.h"
#include "monitor/status/StatusTables.h"

#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    orbfuzz::PrivateRoot();
    // An owner naming this computer resolves without the network.
    setenv("ORB_COMPUTERNAME", "localhost", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const CStatusInfo info;
    if (size == 0)
        return 0;
    const host::DWORD channel = data[0] % 3 == 0 ? 0 : kStatusChannel;
    const host::DWORD option = data[0] % 7 == 0 ? static_cast<host::DWORD>(data[0]) * 30 : 0;
    // The block in an allocation of exactly its size.
    const std::vector<host::BYTE> block(data + 1, data + size);
    auto status = info.CreateStatusObject(channel, block.empty() ? nullptr : block.data(),
                                          static_cast<host::DWORD>(block.size()), option);
    if (!status)
        return 0;
    StatusRecord record;
    status->GetRecord(&record);
    std::string owner;
    status->GetOwnerText(owner);
    char title[64];
    status->FormatTitle(nullptr, title, sizeof title);
    FUZZ_CHECK(std::memchr(title, '\0', sizeof title) != nullptr);
    int count = 0;
    status->GetDetailEntries(nullptr, &count);
    FUZZ_CHECK(count >= 0);
    status->GetPrintingState();
    status->GetAutoCommands();
    status->GetPictureSet();
    CStatusObject copy(*status);
    copy.UpdateFrom(status.get());
    info.ChangeStatusInfo(&copy, 1000);
    FUZZ_CHECK(info.SearchStatusInfo(status->row.kind, status->row.statusNo) >= -1);
    if (status->hasRecord)
        FUZZ_CHECK(status->record.validMark == 1);
    return 0;
}
