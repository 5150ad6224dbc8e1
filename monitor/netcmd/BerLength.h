// The length field of a BER element: its encoded bytes and the value they stand for.
#pragma once

#include "host/base/WinTypes.h"

class BerLength {
public:
    static constexpr int kMaxValueBytes = 4;

    // Decode: reads a length from at most `available` bytes. Returns 1 on success; 0 for an invalid length
    // (the indefinite form 0x80, more than four value bytes, value bytes missing, or a value beyond the
    // range of int), which leaves size 0 and value 0.
    // The short form, which nearly every length of a message takes, is read inline.
    int Decode(const host::BYTE* bytes, int available) {
        if (bytes == nullptr || available < 1 || bytes[0] >= 0x80)
            return DecodeLong(bytes, available);
        size_ = 1;
        value_ = bytes[0];
        bytes_[0] = bytes[0];
        bytes_[1] = bytes_[2] = bytes_[3] = bytes_[4] = 0;
        return 1;
    }

    // SetValue: below 128 the short form, otherwise 0x80 | n and n value bytes, most significant first.
    // A negative value is invalid (size 0, value 0).
    void SetValue(int value);

    // Used size: the number of bytes of the encoded length; 0 = invalid.
    int Size() const { return size_; }
    int Value() const { return value_; }
    const host::BYTE* Bytes() const { return bytes_; }
    bool IsValid() const { return size_ != 0; }

    // The encoded size announced by a first length byte: 1 for the short form, n + 1 for the long form
    // with n value bytes, 0 for a form that is invalid whatever follows it.
    static int FormSize(host::BYTE first) {
        if (first < 0x80)
            return 1;
        const int valueBytes = first & 0x7F;
        return valueBytes == 0 || valueBytes > kMaxValueBytes ? 0 : valueBytes + 1;
    }

private:
    int DecodeLong(const host::BYTE* bytes, int available);
    void Invalidate();

    int size_ = 0;
    host::BYTE bytes_[1 + kMaxValueBytes] = {};
    int value_ = 0;
};
