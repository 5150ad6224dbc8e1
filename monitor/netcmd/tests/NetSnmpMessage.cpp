// SNMPv1 messages built by net-snmp's library (through testing/NetSnmpPeer.h) as a real agent's, and
// net-snmp's parser kept ready as a second parser to measure ours against.
#include "monitor/netcmd/tests/NetSnmpMessage.h"

#include "testing/NetSnmpPeer.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdlib>

namespace netsnmptest {

// Test messages are described with plain structs, copied field by field into the peer's types and
// encoded there, so the bytes do not come from our own code. In the other direction, Parser hands
// received bytes to snmp_parse and counts the bindings it finds. Its constructor prepares one
// session, which each later Parse call uses again.
Binding OctetsBinding(Oid name, Bytes value) {
    Binding binding;
    binding.name = std::move(name);
    binding.type = kOctetString;
    binding.octets = std::move(value);
    return binding;
}

Binding IntegerBinding(Oid name, long value) {
    Binding binding;
    binding.name = std::move(name);
    binding.type = kInteger;
    binding.integer = value;
    return binding;
}

Binding NullBinding(Oid name) {
    // The type is left alone because a new Binding already starts as kNull.
    Binding binding;
    binding.name = std::move(name);
    return binding;
}

Oid CommandObjectOid(const Oid& tail) {
    // These 15 numbers also take 15 bytes in BER: 1.3 shares the byte 0x2B, while 7342 needs two,
    // B9 2E (57 * 128 + 46).
    Oid name{1, 3, 6, 1, 4, 1, 7342, 1, 1, 3, 1, 8, 1, 1, 2};
    name.insert(name.end(), tail.begin(), tail.end());
    return name;
}

namespace {

netsnmppeer::Oid PeerOid(const Oid& name) {
    return netsnmppeer::Oid(name.begin(), name.end());
}

} // namespace

Bytes Build(const Message& message) {
    netsnmppeer::Message peer;
    peer.version = 0; // SNMPv1
    peer.community = message.community;
    peer.pduType = message.pduType;
    peer.requestId = message.requestId;
    peer.errorStatus = message.errorStatus;
    peer.errorIndex = message.errorIndex;
    // All value fields are copied whatever the type; binding.type tells which of them counts.
    for (const Binding& binding : message.bindings) {
        netsnmppeer::Binding b;
        b.name = PeerOid(binding.name);
        b.type = binding.type;
        b.integer = binding.integer;
        b.octets.assign(binding.octets.begin(), binding.octets.end());
        b.objectId = PeerOid(binding.objectId);
        peer.bindings.push_back(std::move(b));
    }
    const std::string bytes = netsnmppeer::Build(peer);
    return Bytes(bytes.begin(), bytes.end());
}

struct Parser::Session {
    netsnmp_session session;
};

Parser::Parser() : session_(std::make_unique<Session>()) {
    snmp_sess_init(&session_->session);
}

// Defined here because unique_ptr can delete a Session only where the type is complete, and the
// header merely declares it.
Parser::~Parser() = default;

int Parser::Parse(const host::BYTE* data, int size) {
    // Zeroed memory lets snmp_free_pdu run after a failed parse too, as pointers that were never
    // filled in are null.
    auto* pdu = static_cast<netsnmp_pdu*>(std::calloc(1, sizeof(netsnmp_pdu)));
    int result = -1;
    if (snmp_parse(nullptr, &session_->session, pdu, const_cast<u_char*>(data), static_cast<size_t>(size)) ==
        0) {
        // Counting starts from 0 only after success, so a message without bindings answers 0 and a
        // refused one -1.
        result = 0;
        for (netsnmp_variable_list* v = pdu->variables; v != nullptr; v = v->next_variable)
            ++result;
    }
    // The variable list belongs to the PDU, so it must be counted before this call.
    snmp_free_pdu(pdu);
    return result;
}

} // namespace netsnmptest
