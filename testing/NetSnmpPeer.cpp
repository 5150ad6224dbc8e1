// The net-snmp side of the tests: snmp_build and snmp_parse without a session to any agent.
#include "testing/NetSnmpPeer.h"

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <cstdlib>
#include <cstring>

namespace netsnmppeer {

namespace {

void AddBinding(netsnmp_pdu* pdu, const Binding& binding) {
    // net-snmp reads the name as an array of its own oid type, so the numbers are converted one by
    // one rather than passed as they are.
    const std::vector<oid> name(binding.name.begin(), binding.name.end());
    switch (binding.type) {
    case ASN_INTEGER:
    case ASN_COUNTER:
    case ASN_GAUGE:
    case ASN_TIMETICKS:
        snmp_pdu_add_variable(pdu, name.data(), name.size(), binding.type, &binding.integer,
                              sizeof binding.integer);
        return;
    case ASN_OBJECT_ID: {
        const std::vector<oid> value(binding.objectId.begin(), binding.objectId.end());
        // The name's length counts numbers but the value's counts bytes: with an 8-byte oid, nine
        // numbers give a name length of 9 and a value length of 72.
        snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_OBJECT_ID, value.data(),
                              value.size() * sizeof(oid));
        return;
    }
    case ASN_NULL:
        snmp_pdu_add_variable(pdu, name.data(), name.size(), ASN_NULL, nullptr, 0);
        return;
    // Other types go out with their octets exactly as given, whatever the type tag.
    default:
        snmp_pdu_add_variable(pdu, name.data(), name.size(), binding.type, binding.octets.data(),
                              binding.octets.size());
        return;
    }
}

} // namespace

std::string Build(const Message& message) {
    netsnmp_session session;
    // The session is initialised but never opened; it is there to give snmp_build the version.
    snmp_sess_init(&session);
    session.version = message.version;
    netsnmp_pdu* pdu = snmp_pdu_create(message.pduType);
    pdu->version = message.version;
    pdu->reqid = message.requestId;
    pdu->errstat = message.errorStatus;
    pdu->errindex = message.errorIndex;
    // Allocated with malloc because snmp_free_pdu releases it with free. The extra byte holds the
    // terminator, which community_len leaves out.
    pdu->community = static_cast<u_char*>(std::malloc(message.community.size() + 1));
    std::memcpy(pdu->community, message.community.c_str(), message.community.size() + 1);
    pdu->community_len = message.community.size();
    for (const Binding& binding : message.bindings)
        AddBinding(pdu, binding);
    // net-snmp encodes backwards from the end of its (growing) buffer: the message is the last bytes.
    size_t bufferSize = 256;
    size_t used = 0;
    // Has to come from malloc: snmp_build may reallocate it and then updates the pointer and
    // bufferSize through its arguments.
    auto* buffer = static_cast<u_char*>(std::malloc(bufferSize));
    std::string bytes;
    // With a buffer of 256 and 40 bytes used, the message starts at offset 216. When the build
    // fails, `bytes` stays empty, which is how the caller sees it.
    if (snmp_build(&buffer, &bufferSize, &used, &session, pdu) == 0)
        bytes.assign(reinterpret_cast<const char*>(buffer + bufferSize - used), used);
    std::free(buffer);
    snmp_free_pdu(pdu);
    return bytes;
}

bool Parse(const std::string& bytes, Message* message) {
    netsnmp_session session;
    snmp_sess_init(&session);
    // Zeroed, so that snmp_free_pdu finds null pointers for whatever a failed parse did not fill
    // in.
    auto* pdu = static_cast<netsnmp_pdu*>(std::calloc(1, sizeof(netsnmp_pdu)));
    // snmp_parse takes a buffer it may write to, so it gets a copy.
    std::string copy = bytes;
    const bool parsed =
        snmp_parse(nullptr, &session, pdu, reinterpret_cast<u_char*>(copy.data()), copy.size()) == 0;
    // `message` is left untouched when the parse fails.
    if (parsed) {
        message->version = pdu->version;
        message->community.assign(reinterpret_cast<const char*>(pdu->community), pdu->community_len);
        message->pduType = static_cast<std::uint8_t>(pdu->command);
        message->requestId = pdu->reqid;
        message->errorStatus = pdu->errstat;
        message->errorIndex = pdu->errindex;
        // Without this a reused Message would keep the bindings of an earlier parse.
        message->bindings.clear();
        for (netsnmp_variable_list* v = pdu->variables; v != nullptr; v = v->next_variable) {
            Binding binding;
            binding.name.assign(v->name, v->name + v->name_length);
            binding.type = v->type;
            switch (v->type) {
            case ASN_INTEGER:
            case ASN_COUNTER:
            case ASN_GAUGE:
            case ASN_TIMETICKS:
                binding.integer = *v->val.integer;
                break;
            case ASN_OBJECT_ID:
                // val_len is in bytes, so 72 bytes of 8-byte oids give nine numbers.
                binding.objectId.assign(v->val.objid, v->val.objid + v->val_len / sizeof(oid));
                break;
            default:
                // A binding without a value, such as ASN_NULL, has no string here and keeps empty
                // octets.
                if (v->val.string != nullptr)
                    binding.octets.assign(reinterpret_cast<const char*>(v->val.string), v->val_len);
                break;
            }
            message->bindings.push_back(std::move(binding));
        }
    }
    // Frees the bindings and the community too; `message` holds its own copies and outlives them.
    snmp_free_pdu(pdu);
    return parsed;
}

} // namespace netsnmppeer
