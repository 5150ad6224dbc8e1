// Decoding and encoding the length field of a BER element in its short and long forms.
#include "monitor/netcmd/BerLength.h"

#include <climits>
#include <cstring>

using host::BYTE;

int BerLength::DecodeLong(const BYTE* bytes, int available) {
    Invalidate();
    if (bytes == nullptr || available < 1)
        return 0;
    const int size = FormSize(bytes[0]);
    if (size == 0 || size > available)
        return 0;
    unsigned long long value = size == 1 ? bytes[0] : 0;
    for (int i = 1; i < size; ++i)
        value = (value << 8) | bytes[i];
    if (value > INT_MAX)
        return 0;
    size_ = size;
    std::memcpy(bytes_, bytes, static_cast<size_t>(size));
    value_ = static_cast<int>(value);
    return 1;
}

void BerLength::SetValue(int value) {
    Invalidate();
    if (value < 0)
        return;
    value_ = value;
    if (value < 0x80) {
        size_ = 1;
        bytes_[0] = static_cast<BYTE>(value);
        return;
    }
    int valueBytes = 0;
    for (unsigned rest = static_cast<unsigned>(value); rest != 0; rest >>= 8)
        ++valueBytes;
    // For 300 (0x12C) two value bytes are counted, so the size is 3 and the bytes are 82 01 2C.
    size_ = valueBytes + 1;
    bytes_[0] = static_cast<BYTE>(0x80 | valueBytes);
    for (int i = 0; i < valueBytes; ++i)
        bytes_[valueBytes - i] = static_cast<BYTE>(static_cast<unsigned>(value) >> (8 * i));
}

void BerLength::Invalidate() {
    size_ = 0;
    value_ = 0;
    std::memset(bytes_, 0, sizeof bytes_);
}
