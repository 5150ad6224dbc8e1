/*
 * Builds command blocks and sends them over a channel handle the caller already has, then reads
 * answers from such a handle. A network value of 1 leads to StatusControlDirect() and its SNMP
 * envelope; other values send the short local block. Each path makes its own short-lived
 * CTwApiClient. The senders drop the result of Send(), so their 1 does not prove delivery.
 */
#include "monitor/bidi/StatusControl.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/bidi/CTwApiClient.h"
#include "monitor/netcmd/PrinterCommandBytes.h"
#include "monitor/netcmd/SnmpCommunity.h"
#include "monitor/netcmd/SnmpRequestEnvelope.h"

#include <algorithm>

namespace {

constexpr int kSizeNeeded = -4;

void TraceCommand(const CTraceScope& scope, int command, int id) {
    // Only the low byte is logged: an id of 260 shows as 4, which is also what the cast to BYTE
    // sends.
    TraceLine(scope, "Command : %d\n", command & 0xFF);
    TraceLine(scope, "ID      : %d\n", id & 0xFF);
}

// A block sent as it stands; no answer is awaited and a library that is not ready sends nothing.
void SendBlock(CTwApiClient& client, int channel, const host::BYTE* bytes, int length) {
    if (client.IsReady())
        client.Send(channel, bytes, length);
}

} // namespace

int StatusControl(int channel, int command, int network, int id) {
    CTraceScope scope("StatusControl()", 0);
    TraceCommand(scope, command, id);
    if (network == 1)
        return StatusControlDirect(channel, command, id);
    CTwApiClient client; // keeps the library loaded while the command goes out
    const auto block = MakeLocalCommandBlock(command, static_cast<host::BYTE>(id));
    SendBlock(client, channel, block.data(), static_cast<int>(block.size()));
    return 1;
}

int ResetPrinterEx(int channel, int network) {
    CTraceScope scope("ResetPrinterEx()", 0);
    if (network == 1)
        return StatusControlDirect(channel, kNetworkResetCommand, 0);
    CTwApiClient client;
    const auto block = MakeLocalResetBlock();
    SendBlock(client, channel, block.data(), static_cast<int>(block.size()));
    return 1;
}

int StatusControlDirect(int channel, int command, int id) {
    CTraceScope scope("StatusControlDirect()", 0);
    TraceCommand(scope, command, id);
    CTwApiClient client;
    const std::vector<host::BYTE> request =
        BuildCommandRequestEnvelope(SnmpCommunityName(), command, static_cast<host::BYTE>(id));
    // An empty envelope means there is nothing to send; the answer is still 1.
    if (!request.empty())
        SendBlock(client, channel, request.data(), static_cast<int>(request.size()));
    return 1;
}

int ReadCommandChannel(int channel, std::vector<host::BYTE>& data) {
    data.clear();
    CTwApiClient client;
    if (channel == 0 || !client.IsReady())
        return -1;
    int size = 0;
    // Asks for the size first: 0 means nothing is waiting, and only kSizeNeeded with a positive
    // size goes on to the read.
    const int query = client.Receive(channel, nullptr, &size, 0);
    if (query == 0)
        return 0;
    if (query != kSizeNeeded || size <= 0)
        return -1;
    data.resize(static_cast<std::size_t>(size));
    const int got = client.Receive(channel, data.data(), &size, 0);
    if (got <= 0) {
        data.clear();
        return got == 0 ? 0 : -1;
    }
    // Trims to the size the second call reports, with got standing in when that is not positive,
    // and never grows the buffer. After a query of 64, a size of 10 keeps 10 bytes and a size of
    // 80 keeps 64.
    data.resize(static_cast<std::size_t>(std::min(size > 0 ? size : got, static_cast<int>(data.size()))));
    return 1;
}
