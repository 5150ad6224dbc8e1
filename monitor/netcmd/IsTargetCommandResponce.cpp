// Telling the printer's answer to one of our commands from other data on the command channel.
#include "monitor/netcmd/IsTargetCommandResponce.h"

#include "monitor/netcmd/CommandObject.h"
#include "monitor/netcmd/SNMPPacket.h"

#include <cstdio>
#include <cstring>

using host::BYTE;

namespace {

void TraceLine(CommandResponseTrace* trace, const char* text) {
    if (trace != nullptr)
        trace->Line(text);
}

void TraceDump(CommandResponseTrace* trace, const BYTE* data, int size) {
    if (trace != nullptr)
        trace->Dump(data, size);
}

bool IsCommandObjectName(const SnmpElement& name) {
    // The size is compared first because a shorter name, or one with null contents, must not reach
    // memcmp.
    return name.ContentsSize() >= kCommandObjectPrefixSize &&
           std::memcmp(name.Contents(), kCommandObjectPrefix, kCommandObjectPrefixSize) == 0;
}

bool IsMarkedAnswerValue(const SnmpElement& value) {
    // A constructed value has a contents size of 0, so it fails here before the mark byte is read.
    return value.ContentsSize() >= kSnmpAnswerValueMinimum &&
           value.Contents()[kSnmpAnswerMarkOffset] == kCommandAnswerMark;
}

int IsTargetSnmpResponse(const BYTE* data, int size, CommandResponseTrace* trace) {
    TraceLine(trace, "-> SNMP");
    const auto packet = SNMPPacket::Create(data, size);
    if (!packet) {
        TraceLine(trace, "It failed to make SNMPPacket.");
        return 0;
    }
    // Must run before any field is read: until then the decode result and the error fields are 0,
    // which would look like success.
    packet->Analyse();
    if (packet->DecodeResult() == SNMPPacket::kDecodeFailed) {
        TraceLine(trace, "SNMPData Analysis error : ResultCode");
        return 0;
    }
    if (packet->ErrorStatus() != 0 || packet->ErrorIndex() != 0) {
        TraceLine(trace, "SNMPData Analysis error : ErrorStatus/ErrorIndex");
        return 0;
    }
    if (packet->BindingCount() == 0) {
        TraceLine(trace, "SNMPData Analysis error : ObjectIDFieldPtr");
        return 0;
    }
    // One matching binding is enough. A binding with another name or an unmarked value does not
    // end the search, so a later one can still match.
    for (int n = 0; n < packet->BindingCount(); ++n) {
        const SnmpElement* name = packet->BindingName(n);
        const SnmpElement* value = packet->BindingValue(n);
        // The name is null when a binding does not start with an object identifier; that binding
        // is passed over without rejecting the whole answer.
        if (name == nullptr || value == nullptr)
            continue;
        TraceLine(trace, "MData");
        TraceDump(trace, name->Contents(), name->ContentsSize());
        if (!IsCommandObjectName(*name))
            continue;
        TraceLine(trace, "GData");
        TraceDump(trace, value->Contents(), value->ContentsSize());
        if (IsMarkedAnswerValue(*value))
            return 1;
    }
    TraceLine(trace, "SNMPData Analysis error : Find not TargetObjetc");
    return 0;
}

int IsTargetLocalResponse(const BYTE* data, int size, CommandResponseTrace* trace) {
    TraceLine(trace, "-> Local");
    // 16 bytes are refused and 17 accepted, which also keeps the mark offset inside the block.
    if (data == nullptr || size <= kLocalAnswerMinimumExclusive) {
        char text[64];
        std::snprintf(text, sizeof text, "Analysis error : Data size (%d)", size);
        TraceLine(trace, text);
        return 0;
    }
    if (data[kLocalAnswerMarkOffset] == kCommandAnswerMark)
        return 1;
    TraceLine(trace, "Analysis error : Not target");
    return 0;
}

} // namespace

int IsTargetCommandResponce(const BYTE* data, int size, int channelId, CommandResponseTrace* trace) {
    if (channelId == kNetworkChannelId)
        return IsTargetSnmpResponse(data, size, trace);
    return IsTargetLocalResponse(data, size, trace);
}
