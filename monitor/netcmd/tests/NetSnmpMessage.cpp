// SNMPv1 messages built and parsed by net-snmp's library, as a real agent's and a second parser.
#include "monitor/netcmd/tests/NetSnmpMessage.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdlib>
#include <cstring>

namespace netsnmptest {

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
    Binding binding;
    binding.name = std::move(name);
    return binding;
}

Oid CommandObjectOid(const Oid& tail) {
    Oid name{1, 3, 6, 1, 4, 1, 7342, 1, 1, 3, 1, 8, 1, 1, 2};
    name.insert(name.end(), tail.begin(), tail.end());
    return name;
}

namespace {

std::vector<oid> NetSnmpOid(const Oid& name) {
    return std::vector<oid>(name.begin(), name.end());
}

void AddBinding(netsnmp_pdu* pdu, const Binding& binding) {
    const std::vector<oid> name = NetSnmpOid(binding.name);
    switch (binding.type) {
    case kInteger:
    case kCounter:
        snmp_pdu_add_variable(pdu, name.data(), name.size(), binding.type, &binding.integer,
                              sizeof binding.integer);
        return;
    case kObjectIdentifier: {
        const std::vector<oid> value = NetSnmpOid(binding.objectId);
        snmp_pdu_add_variable(pdu, name.data(), name.size(), binding.type, value.data(),
                              value.size() * sizeof(oid));
        return;
    }
    case kNull:
        snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_NULL, nullptr, 0);
        return;
    default:
        snmp_pdu_add_variable(pdu, name.data(), name.size(), binding.type, binding.octets.data(),
                              binding.octets.size());
        return;
    }
}

} // namespace

Bytes Build(const Message& message) {
    netsnmp_session session;
    snmp_sess_init(&session);
    session.version = SNMP_VERSION_1;

    netsnmp_pdu* pdu = snmp_pdu_create(message.pduType);
    pdu->version = SNMP_VERSION_1;
    pdu->reqid = message.requestId;
    pdu->errstat = message.errorStatus;
    pdu->errindex = message.errorIndex;
    pdu->community = static_cast<u_char*>(std::malloc(message.community.size() + 1));
    std::memcpy(pdu->community, message.community.c_str(), message.community.size() + 1);
    pdu->community_len = message.community.size();
    for (const Binding& binding : message.bindings)
        AddBinding(pdu, binding);

    // net-snmp encodes backwards from the end of its (growing) buffer: the message is the last bytes.
    size_t bufferSize = 256;
    size_t used = 0;
    auto* buffer = static_cast<u_char*>(std::malloc(bufferSize));
    Bytes bytes;
    if (snmp_build(&buffer, &bufferSize, &used, &session, pdu) == 0)
        bytes.assign(buffer + bufferSize - used, buffer + bufferSize);
    std::free(buffer);
    snmp_free_pdu(pdu);
    return bytes;
}

struct Parser::Session {
    netsnmp_session session;
};

Parser::Parser() : session_(std::make_unique<Session>()) {
    snmp_sess_init(&session_->session);
}

Parser::~Parser() = default;

int Parser::Parse(const host::BYTE* data, int size) {
    auto* pdu = static_cast<netsnmp_pdu*>(std::calloc(1, sizeof(netsnmp_pdu)));
    int result = -1;
    if (snmp_parse(nullptr, &session_->session, pdu, const_cast<u_char*>(data), static_cast<size_t>(size)) ==
        0) {
        result = 0;
        for (netsnmp_variable_list* v = pdu->variables; v != nullptr; v = v->next_variable)
            ++result;
    }
    snmp_free_pdu(pdu);
    return result;
}

} // namespace netsnmptest
