// Builds BER messages by hand for the tests: each helper answers the complete encoding of one element.
#pragma once

#include "monitor/netcmd/BerLength.h"

#include "host/base/WinTypes.h"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace bertest {

using Bytes = std::vector<host::BYTE>;

// An element of `tag` whose contents are the parts one after the other (short or long length form).
inline Bytes Tlv(host::BYTE tag, std::initializer_list<Bytes> parts) {
    std::size_t size = 0;
    for (const Bytes& part : parts)
        size += part.size();
    BerLength length;
    length.SetValue(static_cast<int>(size));
    // Appended byte by byte: GCC 12 warns falsely (-Warray-bounds) on inserts of small ranges here.
    Bytes out{tag};
    for (int i = 0; i < length.Size(); ++i)
        out.push_back(length.Bytes()[i]);
    for (const Bytes& part : parts) {
        for (const host::BYTE byte : part)
            out.push_back(byte);
    }
    return out;
}

inline Bytes Raw(std::initializer_list<host::BYTE> bytes) {
    return Bytes(bytes);
}
inline Bytes Seq(std::initializer_list<Bytes> parts) {
    return Tlv(0x30, parts);
}
inline Bytes Int(std::initializer_list<host::BYTE> contents) {
    return Tlv(0x02, {Bytes(contents)});
}
inline Bytes Octets(const Bytes& contents) {
    return Tlv(0x04, {contents});
}
inline Bytes Text(std::string_view text) {
    return Octets(Bytes(text.begin(), text.end()));
}
inline Bytes Oid(const Bytes& contents) {
    return Tlv(0x06, {contents});
}
inline Bytes Null() {
    return Raw({0x05, 0x00});
}

// An SNMPv1 message with the usual header: version 0, the community, request id 1.
inline Bytes Message(host::BYTE pduType, host::BYTE errorStatus, host::BYTE errorIndex,
                     std::initializer_list<Bytes> bindings, std::string_view community = "public") {
    Bytes list = Tlv(0x30, bindings);
    return Seq(
        {Int({0}), Text(community), Tlv(pduType, {Int({1}), Int({errorStatus}), Int({errorIndex}), list})});
}

// The name of a command object: the prefix 1.3.6.1.4.1.7342.1.1.3.1.8.1.1.2, then the given bytes.
inline Bytes CommandObjectName(std::initializer_list<host::BYTE> tail) {
    Bytes name{0x2B, 0x06, 0x01, 0x04, 0x01, 0xB9, 0x2E, 0x01, 0x01, 0x03, 0x01, 0x08, 0x01, 0x01, 0x02};
    for (const host::BYTE byte : tail)
        name.push_back(byte);
    return name;
}

// A value of `size` bytes counting up from 0x10, with `mark` at byte 5 when it is that long.
inline Bytes AnswerValue(int size, host::BYTE mark = 0x77) {
    Bytes value;
    for (int i = 0; i < size; ++i)
        value.push_back(static_cast<host::BYTE>(0x10 + i));
    if (size > 5)
        value[5] = mark;
    return value;
}

} // namespace bertest
