// Little-endian bytes as Windows lays out its resource structures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orbrc {

// Collects bytes by appending. U16 and U32 are split by shifts down to U8, low byte first, so the
// result does not depend on the machine's byte order: U32(0x11223344) appends 44 33 22 11.
class ByteBuffer {
public:
    void U8(std::uint8_t v) { bytes_.push_back(v); }
    void U16(std::uint16_t v) {
        U8(static_cast<std::uint8_t>(v));
        U8(static_cast<std::uint8_t>(v >> 8));
    }
    void U32(std::uint32_t v) {
        U16(static_cast<std::uint16_t>(v));
        U16(static_cast<std::uint16_t>(v >> 16));
    }
    // UTF-16 text with its terminating NUL.
    void Utf16Z(const std::u16string& text) {
        for (char16_t c : text)
            U16(c);
        U16(0);
    }
    void Append(const std::vector<std::uint8_t>& more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
    }
    void Append(const std::string& more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
    // Zero bytes up to the next multiple of `alignment`.
    void Align(std::size_t alignment) {
        // Counted from the start of the buffer: 6 bytes aligned to 4 become 8. The alignment must
        // not be zero.
        while (bytes_.size() % alignment != 0)
            U8(0);
    }
    // Overwrites two bytes already written. The index is not checked, so offset + 1 must be below
    // size().
    void PutU16At(std::size_t offset, std::uint16_t v) {
        bytes_[offset] = static_cast<std::uint8_t>(v);
        bytes_[offset + 1] = static_cast<std::uint8_t>(v >> 8);
    }

    std::size_t size() const { return bytes_.size(); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    // Moves the bytes out without a copy, so call it last.
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    std::vector<std::uint8_t> bytes_;
};

} // namespace orbrc
