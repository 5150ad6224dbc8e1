// SNMP v1 and v2c messages: the message, its PDU and its variable bindings, decoded and encoded.
#pragma once

#include "outside/ber/Ber.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ber {

inline constexpr std::uint8_t kGetRequest = 0xA0;
inline constexpr std::uint8_t kGetNextRequest = 0xA1;
inline constexpr std::uint8_t kGetResponse = 0xA2;
inline constexpr std::uint8_t kSetRequest = 0xA3;
inline constexpr std::uint8_t kGetBulkRequest = 0xA5;

inline constexpr std::int64_t kSnmpV1 = 0;
inline constexpr std::int64_t kSnmpV2c = 1;

// Error status values of a response.
inline constexpr std::int64_t kNoError = 0;
inline constexpr std::int64_t kNoSuchName = 2;

struct Binding {
    Oid name;
    std::uint8_t type = kNull;
    std::string value; // the contents of the value element, as they came
};

struct SnmpMessage {
    std::int64_t version = kSnmpV1;
    std::string community;
    std::uint8_t pduType = kGetRequest;
    std::int64_t requestId = 0;
    std::int64_t errorStatus = 0; // non-repeaters in a GetBulk request
    std::int64_t errorIndex = 0;  // max-repetitions in a GetBulk request
    std::vector<Binding> bindings;
};

// Decodes a whole datagram: one SEQUENCE holding version, community and a PDU of request id, error
// status, error index and a SEQUENCE of bindings (each a SEQUENCE of an OBJECT IDENTIFIER and one
// value). False for anything else, trailing bytes included.
bool DecodeSnmpMessage(std::string_view bytes, SnmpMessage* message);
std::string EncodeSnmpMessage(const SnmpMessage& message);

// Values of a binding: false when the binding's type does not fit.
bool BindingInteger(const Binding& binding, std::int64_t* value); // INTEGER, Counter32, Gauge32, TimeTicks
bool BindingText(const Binding& binding, std::string* value);     // OCTET STRING
bool BindingOid(const Binding& binding, Oid* value);              // OBJECT IDENTIFIER

} // namespace ber
