// SNMP messages written and read by net-snmp's library: a third party for checking the suite's own BER
// code (outside/ber, the monitor's SNMP packet), and for tests that must speak to it as a standard manager
// does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace netsnmppeer {

using Oid = std::vector<std::uint32_t>;

struct Binding {
    Oid name;
    std::uint8_t type = 0x05; // an ASN_* type; NULL by default
    long integer = 0;         // INTEGER, Counter32, Gauge32, TimeTicks
    std::string octets;       // OCTET STRING, IpAddress
    Oid objectId;             // OBJECT IDENTIFIER
};

struct Message {
    long version = 0; // 0 SNMPv1, 1 SNMPv2c
    std::string community = "public";
    std::uint8_t pduType = 0xA0;
    long requestId = 1;
    long errorStatus = 0;
    long errorIndex = 0;
    std::vector<Binding> bindings;
};

// The message as net-snmp's snmp_build encodes it; empty when net-snmp refuses it.
std::string Build(const Message& message);
// net-snmp's snmp_parse of `bytes`; false when it refuses them.
bool Parse(const std::string& bytes, Message* message);

} // namespace netsnmppeer
