// The chunked storage of one parsed message's bytes and elements, freed together or rewound.
#include "monitor/netcmd/SnmpArena.h"

#include <limits>
#include <new>

std::byte* SnmpArena::ChunkData(std::size_t chunk) {
    return chunk == 0 ? inline_ : overflow_[chunk - 1].data.get();
}

std::size_t SnmpArena::ChunkSize(std::size_t chunk) const {
    return chunk == 0 ? kInlineSize : overflow_[chunk - 1].size;
}

void* SnmpArena::AllocateInChunks(std::size_t count, std::size_t size) {
    if (size != 0 && count > std::numeric_limits<std::size_t>::max() / 2 / size)
        return nullptr;
    const std::size_t bytes = Rounded(count * size);
    // The current chunk, then the kept ones after it, then a new one.
    while (true) {
        if (ChunkSize(chunk_) - used_ >= bytes) {
            void* at = ChunkData(chunk_) + used_;
            used_ += bytes;
            return at;
        }
        if (chunk_ + 1 > overflow_.size())
            break;
        ++chunk_;
        used_ = 0;
    }
    std::size_t grown = ChunkSize(chunk_) * 2;
    if (grown < bytes)
        grown = bytes;
    try {
        overflow_.push_back({std::make_unique_for_overwrite<std::byte[]>(grown), grown});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    chunk_ = overflow_.size();
    used_ = bytes;
    return overflow_.back().data.get();
}

void SnmpArena::Rewind(Mark mark) {
    chunk_ = mark.chunk;
    used_ = mark.used;
}
