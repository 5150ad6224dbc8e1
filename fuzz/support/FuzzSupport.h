// What the fuzz targets share: a check of a format's invariant that ends the run with the input kept,
// the private installation root of the fuzzing process, and a reader of the input's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Ends the run (libFuzzer then keeps the input as a crash) when an invariant of the format is broken.
#define FUZZ_CHECK(condition)                                                                                \
    do {                                                                                                     \
        if (!(condition)) {                                                                                  \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__, __LINE__);         \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (0)

namespace orbfuzz {

// Makes a fresh directory, points ORB_ROOT at it for the rest of the process and removes it at exit;
// its path. The first call makes it.
const std::string& PrivateRoot();

// Writes `size` bytes to `path` (a host path below the root); false when it cannot.
bool WriteFile(const std::string& path, const void* data, std::size_t size);

// Reads little-endian fields from the front of the input; past its end every field reads as 0.
class InputReader {
public:
    InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    std::size_t left() const { return at_ < size_ ? size_ - at_ : 0; }
    template <class T>
    T Take() {
        T value{};
        unsigned char bytes[sizeof(T)] = {};
        for (std::size_t i = 0; i < sizeof(T) && at_ < size_; ++i)
            bytes[i] = data_[at_++];
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    // Up to `count` bytes, fewer at the end of the input.
    std::string Bytes(std::size_t count) {
        const std::size_t n = count < left() ? count : left();
        std::string out(reinterpret_cast<const char*>(data_ + at_), n);
        at_ += n;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

} // namespace orbfuzz
