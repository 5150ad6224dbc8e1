// Sending printer control commands on the command channel and reading the printer's answers.
#include "monitor/bidi/StatusControl.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/bidi/CTwApiClient.h"
#include "monitor/bidi/TwApiFunctions.h"
#include "monitor/netcmd/PrinterCommandBytes.h"
#include "monitor/netcmd/SnmpCommunity.h"
#include "monitor/netcmd/SnmpRequestEnvelope.h"

#include <algorithm>
#include <new>

namespace {

void TraceCommand(const CTraceScope& scope, int command, int id) {
    // Only the low byte is logged: an id of 260 shows as 4, which is also what the cast to BYTE
    // sends.
    TraceLine(scope, "Command : %d\n", command & 0xFF);
    TraceLine(scope, "ID      : %d\n", id & 0xFF);
}

// A block sent as it stands; no answer is awaited and a library that is not ready sends nothing.
// 1, or the library's error when the send failed: a channel whose printer went away fails here, and
// the caller can open it again.
int SendBlock(CTwApiClient& client, int channel, const host::BYTE* bytes, int length) {
    if (!client.IsReady())
        return 1;
    const int sent = client.Send(channel, bytes, length);
    return sent < 0 ? sent : 1;
}

} // namespace

int StatusControl(int channel, int command, int network, int id) {
    CTraceScope scope("StatusControl()", 0);
    TraceCommand(scope, command, id);
    if (network == 1)
        return StatusControlDirect(channel, command, id);
    CTwApiClient client; // keeps the library loaded while the command goes out
    const auto block = MakeLocalCommandBlock(command, static_cast<host::BYTE>(id));
    return SendBlock(client, channel, block.data(), static_cast<int>(block.size()));
}

int ResetPrinterEx(int channel, int network) {
    CTraceScope scope("ResetPrinterEx()", 0);
    if (network == 1)
        return StatusControlDirect(channel, kNetworkResetCommand, 0);
    CTwApiClient client;
    const auto block = MakeLocalResetBlock();
    return SendBlock(client, channel, block.data(), static_cast<int>(block.size()));
}

int StatusControlDirect(int channel, int command, int id) {
    CTraceScope scope("StatusControlDirect()", 0);
    TraceCommand(scope, command, id);
    CTwApiClient client;
    const std::vector<host::BYTE> request =
        BuildCommandRequestEnvelope(SnmpCommunityName(), command, static_cast<host::BYTE>(id));
    if (request.empty())
        return 1;
    return SendBlock(client, channel, request.data(), static_cast<int>(request.size()));
}

int ReadCommandChannel(int channel, std::vector<host::BYTE>& data) {
    data.clear();
    CTwApiClient client;
    if (channel == 0 || !client.IsReady())
        return -1;
    int size = 0;
    const int query = client.Receive(channel, nullptr, &size, 0);
    if (query == 0)
        return 0;
    if (query != kTwBufferTooSmall || size <= 0)
        return -1;
    // However large the size the library names, a buffer it cannot have is a failure, not an end.
    try {
        data.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const int got = client.Receive(channel, data.data(), &size, 0);
    if (got <= 0) {
        data.clear();
        return got == 0 ? 0 : -1;
    }
    data.resize(static_cast<std::size_t>(std::min(size > 0 ? size : got, static_cast<int>(data.size()))));
    return 1;
}
