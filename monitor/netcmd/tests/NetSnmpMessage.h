// SNMPv1 messages written and read by net-snmp's own library, for the tests and the benchmark: what a
// real agent would send us, and a second parser to measure ours against.
#pragma once

#include "host/base/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace netsnmptest {

using Bytes = std::vector<host::BYTE>;
using Oid = std::vector<unsigned long>;

// BER types of binding values (net-snmp's ASN_* numbers).
inline constexpr host::BYTE kInteger = 0x02;
inline constexpr host::BYTE kOctetString = 0x04;
inline constexpr host::BYTE kNull = 0x05;
inline constexpr host::BYTE kObjectIdentifier = 0x06;
inline constexpr host::BYTE kIpAddress = 0x40;
inline constexpr host::BYTE kCounter = 0x41;

struct Binding {
    Oid name;
    host::BYTE type = kNull;
    Bytes octets;     // OCTET STRING and IpAddress values
    long integer = 0; // INTEGER and Counter values
    Oid objectId;     // OBJECT IDENTIFIER values
};

Binding OctetsBinding(Oid name, Bytes value);
Binding IntegerBinding(Oid name, long value);
Binding NullBinding(Oid name);

struct Message {
    std::string community = "kestra";
    host::BYTE pduType = 0xA2; // GetResponse
    long requestId = 1;
    long errorStatus = 0;
    long errorIndex = 0;
    std::vector<Binding> bindings;
};

// The message as net-snmp's snmp_build encodes it; no bytes when net-snmp refuses it.
Bytes Build(const Message& message);

// The name of a command object: 1.3.6.1.4.1.7342.1.1.3.1.8.1.1.2, then `tail`.
Oid CommandObjectOid(const Oid& tail);

// net-snmp's snmp_parse over the same bytes a packet of ours analyses.
class Parser {
public:
    Parser();
    ~Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // Parses `size` bytes into a PDU and frees it; answers the number of bindings, or -1 when net-snmp
    // refuses the message.
    int Parse(const host::BYTE* data, int size);

private:
    struct Session;
    std::unique_ptr<Session> session_;
};

} // namespace netsnmptest
