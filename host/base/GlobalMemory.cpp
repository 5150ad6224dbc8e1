// The global and local heaps: fixed and moveable blocks behind a checked header on the C heap.
#include "host/base/GlobalMemory.h"

#include "host/base/LastError.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace host {

namespace {

// Marks in front of every handle: what kind of block follows, and whether it is still allocated.
constexpr std::uint32_t FixedMark = 0x4F524246;    // "FBRO"
constexpr std::uint32_t MoveableMark = 0x4F52424D; // "MBRO"
constexpr std::uint32_t FreedMark = 0xDEADF4EE;

// Sixteen bytes on both architectures, so the data after it keeps malloc's alignment.
struct alignas(16) BlockHeader {
    std::uint32_t mark;
    std::uint32_t flags;
    // The bytes asked for in a fixed block, possibly 0. For a moveable block it is the size of the
    // MoveableRecord; the data size is kept in that record.
    SIZE_T size;
};
static_assert(sizeof(BlockHeader) == 16, "the header must keep the data 16-byte aligned");

// What a moveable handle names: the data lives apart, so that it can move while the handle stays.
struct MoveableRecord {
    void* data;
    SIZE_T size;
    std::atomic<unsigned> locks;
};

BlockHeader* HeaderOf(HGLOBAL memory) {
    return static_cast<BlockHeader*>(memory) - 1;
}

// The header of a live block, or null (with ERROR_INVALID_HANDLE) for anything else.
BlockHeader* LiveHeader(HGLOBAL memory) {
    if (memory != nullptr) {
        BlockHeader* header = HeaderOf(memory);
        if (header->mark == FixedMark || header->mark == MoveableMark)
            return header;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

MoveableRecord* RecordOf(BlockHeader* header) {
    return reinterpret_cast<MoveableRecord*>(header + 1);
}

HGLOBAL NewBlock(std::uint32_t mark, UINT flags, SIZE_T payload) {
    // A zero payload still gets one byte, so the address answered lies inside the allocation,
    // while size records the 0. The caller must rule out overflow of the sum.
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + (payload == 0 ? 1 : payload)));
    if (header == nullptr)
        return nullptr;
    header->mark = mark;
    header->flags = flags;
    header->size = payload;
    return header + 1;
}

void* NewData(SIZE_T bytes, bool zero) {
    // An allocation of 0 bytes may answer null, which GlobalAlloc would take for lack of memory,
    // so an empty block gets one byte.
    SIZE_T size = bytes == 0 ? 1 : bytes;
    return zero ? std::calloc(1, size) : std::malloc(size);
}

HGLOBAL OutOfMemory() {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

constexpr const char* FailAllocSetting = "ORB_FAIL_GLOBALALLOC";

// The test setting ORB_FAIL_GLOBALALLOC: counts this allocation and answers whether it is the one to
// fail. The count lives in the environment, not in this library, because each module carries its own
// copy of the library while the process has one environment.
bool IsInjectedFailure() {
    const char* setting = std::getenv(FailAllocSetting);
    // strtoul would accept leading blanks and a sign, so the first character must be a digit.
    if (setting == nullptr || *setting < '0' || *setting > '9')
        return false;
    char* end = nullptr;
    const unsigned long left = std::strtoul(setting, &end, 10);
    if (end == setting || *end != '\0' || left == 0)
        return false;
    // With a setting of 3, two calls store 2 and then 1 and go on; the third finds 1, removes the
    // setting and fails.
    if (left == 1) {
        unsetenv(FailAllocSetting);
        return true;
    }
    setenv(FailAllocSetting, std::to_string(left - 1).c_str(), 1);
    return false;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (IsInjectedFailure())
        return OutOfMemory();
    bool zero = (flags & GMEM_ZEROINIT) != 0;
    if ((flags & GMEM_MOVEABLE) == 0) {
        // Without this check the sum in NewBlock could wrap to a small number, and the block would
        // be far shorter than asked for.
        if (bytes > SIZE_MAX - sizeof(BlockHeader))
            return OutOfMemory();
        HGLOBAL block = NewBlock(FixedMark, flags, bytes);
        if (block == nullptr)
            return OutOfMemory();
        if (zero)
            std::memset(block, 0, bytes);
        return block;
    }
    void* data = NewData(bytes, zero);
    if (data == nullptr)
        return OutOfMemory();
    HGLOBAL handle = NewBlock(MoveableMark, flags, sizeof(MoveableRecord));
    if (handle == nullptr) {
        std::free(data);
        return OutOfMemory();
    }
    // NewBlock answers raw memory, so the record with its atomic is constructed in place;
    // GlobalFree runs the matching destructor.
    new (RecordOf(HeaderOf(handle))) MoveableRecord{data, bytes, {0}};
    return handle;
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
    BlockHeader* header = LiveHeader(memory);
    if (header == nullptr)
        return nullptr;
    if ((flags & GMEM_MODIFY) != 0)
        return memory;
    bool zero = (flags & GMEM_ZEROINIT) != 0;
    if (header->mark == MoveableMark) {
        MoveableRecord* record = RecordOf(header);
        // The result stays in a local first: if realloc fails, the old data is still valid and the
        // record must keep pointing at it.
        void* data = std::realloc(record->data, bytes == 0 ? 1 : bytes);
        if (data == nullptr)
            return OutOfMemory();
        // Growing from 10 to 16 bytes clears the 6 bytes from offset 10, so this must run before
        // the record takes the new size.
        if (zero && bytes > record->size)
            std::memset(static_cast<char*>(data) + record->size, 0, bytes - record->size);
        record->data = data;
        record->size = bytes;
        return memory;
    }
    if (bytes > SIZE_MAX - sizeof(BlockHeader))
        return OutOfMemory();
    // Read before realloc, since header must not be used once the block may have moved.
    SIZE_T old = header->size;
    auto* moved =
        static_cast<BlockHeader*>(std::realloc(header, sizeof(BlockHeader) + (bytes == 0 ? 1 : bytes)));
    if (moved == nullptr)
        return OutOfMemory();
    moved->size = bytes;
    if (zero && bytes > old)
        std::memset(reinterpret_cast<char*>(moved + 1) + old, 0, bytes - old);
    return moved + 1;
}

HGLOBAL GlobalFree(HGLOBAL memory) {
    BlockHeader* header = LiveHeader(memory);
    if (header == nullptr)
        return memory;
    if (header->mark == MoveableMark) {
        // The record lies in the same allocation as the header, so its data is freed and it is
        // destroyed before the header goes.
        MoveableRecord* record = RecordOf(header);
        std::free(record->data);
        record->~MoveableRecord();
    }
    header->mark = FreedMark;
    std::free(header);
    return nullptr;
}

SIZE_T GlobalSize(HGLOBAL memory) {
    BlockHeader* header = LiveHeader(memory);
    if (header == nullptr)
        return 0;
    return header->mark == MoveableMark ? RecordOf(header)->size : header->size;
}

LPVOID GlobalLock(HGLOBAL memory) {
    BlockHeader* header = LiveHeader(memory);
    if (header == nullptr)
        return nullptr;
    if (header->mark == FixedMark)
        return memory;
    MoveableRecord* record = RecordOf(header);
    ++record->locks;
    return record->data;
}

BOOL GlobalUnlock(HGLOBAL memory) {
    BlockHeader* header = LiveHeader(memory);
    if (header == nullptr)
        return FALSE;
    if (header->mark == FixedMark) {
        SetLastError(ERROR_SUCCESS);
        return FALSE;
    }
    std::atomic<unsigned>& locks = RecordOf(header)->locks;
    unsigned count = locks.load();
    // With two locks, the first unlock takes 2 to 1 and answers TRUE, the second takes 1 to 0 and
    // answers FALSE. A failed exchange reloads count, so the zero test runs again on the fresh
    // value and the counter cannot wrap below 0.
    do {
        if (count == 0) {
            SetLastError(ERROR_NOT_LOCKED);
            return FALSE;
        }
    } while (!locks.compare_exchange_weak(count, count - 1));
    if (count - 1 > 0)
        return TRUE;
    SetLastError(ERROR_SUCCESS);
    return FALSE;
}

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes) {
    return GlobalAlloc(flags, bytes);
}
HLOCAL LocalReAlloc(HLOCAL memory, SIZE_T bytes, UINT flags) {
    return GlobalReAlloc(memory, bytes, flags);
}
HLOCAL LocalFree(HLOCAL memory) {
    return GlobalFree(memory);
}
SIZE_T LocalSize(HLOCAL memory) {
    return GlobalSize(memory);
}
LPVOID LocalLock(HLOCAL memory) {
    return GlobalLock(memory);
}
BOOL LocalUnlock(HLOCAL memory) {
    return GlobalUnlock(memory);
}

} // namespace host
