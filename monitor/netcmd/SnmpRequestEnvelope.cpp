// Building the SNMP GetRequest that carries a printer control command to a network printer.
#include "monitor/netcmd/SnmpRequestEnvelope.h"

#include "monitor/netcmd/BerLength.h"
#include "monitor/netcmd/BerTag.h"
#include "monitor/netcmd/CommandObject.h"
#include "monitor/netcmd/PrinterCommandBytes.h"

#include <iterator>
#include <new>

using host::BYTE;

namespace {

using Bytes = std::vector<BYTE>;

// An SNMP message travels in one UDP datagram, so a longer community could never be sent.
constexpr std::size_t kMaxCommunitySize = 0xFFFF;

void AppendElement(Bytes& out, BYTE tag, const BYTE* contents, std::size_t size) {
    BerLength length;
    length.SetValue(static_cast<int>(size));
    out.push_back(tag);
    out.insert(out.end(), length.Bytes(), length.Bytes() + length.Size());
    out.insert(out.end(), contents, contents + size);
}

void AppendElement(Bytes& out, BYTE tag, const Bytes& contents) {
    AppendElement(out, tag, contents.data(), contents.size());
}

void AppendOneByteInteger(Bytes& out, BYTE value) {
    AppendElement(out, kBerInteger, &value, 1);
}

// A sub-identifier in base 128, most significant group first; the command bytes are all below 0x80 and
// take one byte each, but an id of 0x80 or more still makes a well-formed name.
void AppendSubidentifier(Bytes& out, BYTE value) {
    if (value >= 0x80)
        out.push_back(static_cast<BYTE>(0x80 | (value >> 7)));
    out.push_back(static_cast<BYTE>(value & 0x7F));
}

} // namespace

std::vector<BYTE> BuildSnmpRequestEnvelope(std::string_view community, const BYTE* command, int size) {
    if (size < 0 || (command == nullptr && size != 0) || community.size() > kMaxCommunitySize)
        return {};
    try {
        Bytes name(std::begin(kCommandObjectPrefix), std::end(kCommandObjectPrefix));
        name.insert(name.end(), std::begin(kCommandObjectRequest), std::end(kCommandObjectRequest));
        for (int i = 0; i < size; ++i)
            AppendSubidentifier(name, command[i]);

        Bytes binding;
        AppendElement(binding, kBerObjectIdentifier, name);
        AppendElement(binding, kBerNull, nullptr, 0);
        Bytes bindings;
        AppendElement(bindings, kBerSequence, binding);

        Bytes pdu;
        AppendOneByteInteger(pdu, 1); // request id
        AppendOneByteInteger(pdu, 0); // error status
        AppendOneByteInteger(pdu, 0); // error index
        AppendElement(pdu, kBerSequence, bindings);

        Bytes message;
        AppendOneByteInteger(message, 0); // SNMP version 1
        AppendElement(message, kBerOctetString, reinterpret_cast<const BYTE*>(community.data()),
                      community.size());
        AppendElement(message, kBerGetRequest, pdu);

        Bytes envelope;
        AppendElement(envelope, kBerSequence, message);
        return envelope;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

std::vector<BYTE> BuildCommandRequestEnvelope(std::string_view community, int command, BYTE id) {
    const NetworkCommandBytes bytes = MakeNetworkCommandBytes(command, id);
    return BuildSnmpRequestEnvelope(community, bytes.bytes, bytes.size);
}
