// Basic Encoding Rules for SNMP: reading and writing the definite-length elements that SNMP messages use.
//
// The reader never reads outside the bytes it was given: every length is checked against what is left
// before it is used, and an element that runs past its parent is an error, not a shorter element.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ber {

inline constexpr std::uint8_t kInteger = 0x02;
inline constexpr std::uint8_t kOctetString = 0x04;
inline constexpr std::uint8_t kNull = 0x05;
inline constexpr std::uint8_t kObjectId = 0x06;
inline constexpr std::uint8_t kSequence = 0x30;
inline constexpr std::uint8_t kIpAddress = 0x40;
inline constexpr std::uint8_t kCounter32 = 0x41;
inline constexpr std::uint8_t kGauge32 = 0x42;
inline constexpr std::uint8_t kTimeTicks = 0x43;
// SNMPv2 exception values in place of a binding's value.
inline constexpr std::uint8_t kNoSuchObject = 0x80;
inline constexpr std::uint8_t kNoSuchInstance = 0x81;
inline constexpr std::uint8_t kEndOfMibView = 0x82;

using Oid = std::vector<std::uint32_t>;

struct Element {
    std::uint8_t tag = 0;
    std::string_view contents;
};

// Reads the elements that follow one another in `bytes`, one per Next.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}
    // The next element: false at the end or when it is malformed (then failed() is true and every
    // later call answers false). Multi-byte tags and the indefinite length form are malformed here,
    // as SNMP uses neither; lengths take at most four bytes.
    bool Next(Element* element);
    bool AtEnd() const { return rest_.empty() && !failed_; }
    bool failed() const { return failed_; }

private:
    std::string_view rest_;
    bool failed_ = false;
};

// The contents of `bytes` when it is exactly one element with tag `tag`; false otherwise.
bool ReadOnly(std::string_view bytes, std::uint8_t tag, std::string_view* contents);
// A two's complement integer of 1 to 8 bytes.
bool ReadInteger(std::string_view contents, std::int64_t* value);
// Sub-identifiers of at most 32 bits; the first byte carries the first two arcs.
bool ReadObjectId(std::string_view contents, Oid* oid);

std::string EncodeLength(std::size_t length);
std::string Encode(std::uint8_t tag, std::string_view contents);
// The shortest two's complement form of `value`.
std::string EncodeInteger(std::int64_t value, std::uint8_t tag = kInteger);
// Needs at least two arcs, the first below 3 (the second below 40 unless the first is 2).
std::string EncodeObjectId(const Oid& oid);

// "1.3.6.1" <-> arcs; ParseOid answers false for anything but dotted decimal numbers.
std::string OidText(const Oid& oid);
bool ParseOid(std::string_view text, Oid* oid);
// True when `oid` begins with every arc of `prefix`.
bool StartsWith(const Oid& oid, const Oid& prefix);

} // namespace ber
