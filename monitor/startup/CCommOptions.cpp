// Reading and writing the library's own two settings (mail slots, beyond routers) as option records.
#include "monitor/startup/CCommOptions.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/bidi/CTwApiClient.h"

#include <cstring>

namespace {

constexpr const char* kNotUseMailSlot = "NotUseMailSlot";
constexpr const char* kOverRouter = "OverRouter";

CommOptionRecord MakeRecord(const char* name, int value) {
    CommOptionRecord record;
    std::memset(&record, 0, sizeof record);
    // Copying at most 31 characters into the zeroed record keeps the name NUL-terminated; a longer
    // one would be cut.
    std::strncpy(record.szName, name, sizeof record.szName - 1);
    record.nValue = value;
    return record;
}

void ReadOption(CTwApiClient& client, const char* name, int* value) {
    CommOptionRecord record = MakeRecord(name, 0);
    int size = sizeof record;
    // The value is taken only on a positive answer; otherwise the caller's default stays.
    if (client.GetEnvInfo(kCommOptionCategory, name, reinterpret_cast<host::BYTE*>(&record), &size) > 0)
        *value = record.nValue;
}

void WriteOption(CTwApiClient& client, const char* name, int value) {
    CommOptionRecord record = MakeRecord(name, value);
    int size = sizeof record;
    client.SetEnvInfo(kCommOptionCategory, name, reinterpret_cast<host::BYTE*>(&record), &size);
}

} // namespace

int GetCommOptions(int* notUseMailSlot, int* overRouter) {
    CTraceScope trace("GetCommOptions", 0);
    if (notUseMailSlot != nullptr)
        *notUseMailSlot = 0;
    // SetCommOptions skips negative values, so an unread -1 passed back to it writes nothing.
    if (overRouter != nullptr)
        *overRouter = -1;
    CTwApiClient client;
    if (client.IsReady() == 0)
        return 1;
    if (notUseMailSlot != nullptr)
        ReadOption(client, kNotUseMailSlot, notUseMailSlot);
    if (overRouter != nullptr)
        ReadOption(client, kOverRouter, overRouter);
    return 1;
}

int SetCommOptions(int notUseMailSlot, int overRouter) {
    CTraceScope trace("SetCommOptions", 0);
    CTwApiClient client;
    if (client.IsReady() == 0)
        return 1;
    if (notUseMailSlot >= 0)
        WriteOption(client, kNotUseMailSlot, notUseMailSlot);
    if (overRouter >= 0)
        WriteOption(client, kOverRouter, overRouter);
    return 1;
}
