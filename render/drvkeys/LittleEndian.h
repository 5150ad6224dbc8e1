// Reads and writes of little-endian integers at byte offsets of resource and record bytes, which need
// not be aligned for the type.
#pragma once

#include "host/base/WinTypes.h"

#include <cstring>

namespace drvkeys {

template <class T>
T ReadAt(const void* base, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const host::BYTE*>(base) + offset, sizeof value);
    return value;
}

template <class T>
void WriteAt(void* base, std::size_t offset, T value) {
    std::memcpy(static_cast<host::BYTE*>(base) + offset, &value, sizeof value);
}

inline host::WORD ReadU16(const void* base, std::size_t offset) {
    return ReadAt<host::WORD>(base, offset);
}
inline host::SHORT ReadI16(const void* base, std::size_t offset) {
    return ReadAt<host::SHORT>(base, offset);
}
inline host::DWORD ReadU32(const void* base, std::size_t offset) {
    return ReadAt<host::DWORD>(base, offset);
}
inline host::LONG ReadI32(const void* base, std::size_t offset) {
    return ReadAt<host::LONG>(base, offset);
}

} // namespace drvkeys
