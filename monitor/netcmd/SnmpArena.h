// The storage of one parsed message: its bytes and every element of its tree, freed together.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class SnmpArena {
public:
    SnmpArena() = default;
    SnmpArena(const SnmpArena&) = delete;
    SnmpArena& operator=(const SnmpArena&) = delete;

    // Room for `count` objects of `size` bytes each, aligned for any element; none when memory is short or
    // the request overflows. What is handed out stays in place until the arena goes or is rewound.
    void* Allocate(std::size_t count, std::size_t size) {
        if (chunk_ == 0 && count <= kInlineSize && size <= kInlineSize) {
            const std::size_t bytes = Rounded(count * size);
            if (kInlineSize - used_ >= bytes) {
                void* at = inline_ + used_;
                used_ += bytes;
                return at;
            }
        }
        return AllocateInChunks(count, size);
    }

    // A position to rewind to: everything handed out after it is given back (the chunks stay for reuse).
    struct Mark {
        std::size_t chunk = 0;
        std::size_t used = 0;
    };
    Mark Position() const { return {chunk_, used_}; }
    void Rewind(Mark mark);

private:
    static constexpr std::size_t kAlignment = alignof(std::max_align_t);
    // Enough for a typical answer (its bytes and a dozen elements): with the packet, one small allocation.
    static constexpr std::size_t kInlineSize = 1536;

    static std::size_t Rounded(std::size_t bytes) {
        return (bytes + kAlignment - 1) / kAlignment * kAlignment;
    }
    void* AllocateInChunks(std::size_t count, std::size_t size);
    std::byte* ChunkData(std::size_t chunk);
    std::size_t ChunkSize(std::size_t chunk) const;

    // Chunk 0 is the inline block; chunk n > 0 is overflow_[n - 1], each at least twice the one before.
    alignas(kAlignment) std::byte inline_[kInlineSize];
    std::size_t chunk_ = 0;
    std::size_t used_ = 0;
    struct Overflow {
        std::unique_ptr<std::byte[]> data;
        std::size_t size;
    };
    std::vector<Overflow> overflow_;
};
