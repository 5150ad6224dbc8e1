// The request one copy of orbmon hands the status window of another in WM_COPYDATA: a 40-byte header,
// a table of 16 zero bytes per item, the data, then the items. The sending copy builds it; the
// receiving window takes it over from the copied block and reads its data out.
#pragma once

#include "host/base/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The WM_COPYDATA data identifier (dwData) of a request.
inline constexpr host::ULONG_PTR kRequestDataId = 10;
// A request as sent: no items of this size, and the data bytes below followed by 0.
inline constexpr host::DWORD kRequestItemSize = 520;
inline constexpr host::BYTE kRequestShowWindow = 9;     // TAB: bring the status window up
inline constexpr host::BYTE kRequestKeepMonitoring = 8; // BS: go on monitoring in Monitor mode

struct RequestBlockHeader {
    std::uint32_t totalSize;
    std::uint32_t headerSize; // 40
    std::uint32_t tableSize;  // 16 per item
    std::uint32_t itemSize;
    std::uint32_t itemCount;
    std::uint32_t dataSize;
    std::uint8_t reserved[16];
};
static_assert(offsetof(RequestBlockHeader, totalSize) == 0);
static_assert(offsetof(RequestBlockHeader, tableSize) == 8);
static_assert(offsetof(RequestBlockHeader, itemCount) == 16);
static_assert(offsetof(RequestBlockHeader, dataSize) == 20);
static_assert(offsetof(RequestBlockHeader, reserved) == 24);
static_assert(sizeof(RequestBlockHeader) == 40);

class CRequestBlock {
public:
    static constexpr host::DWORD kHeaderSize = sizeof(RequestBlockHeader);
    static constexpr host::DWORD kTableEntrySize = 16;
    // Larger blocks are refused: more than the desktop carries in one WM_COPYDATA.
    static constexpr std::uint64_t kMaxTotalSize = 16u << 20;

    // Drops the block.
    void Clear();
    // A new zero-filled block of `count` items of `itemSize` bytes with a copy of the data: 1 done, 0 when
    // it is too large or cannot be allocated (the block is then empty).
    int Build(host::DWORD count, host::DWORD itemSize, const void* data, host::DWORD dataSize);
    // A copy of a block another process sent, `available` bytes at `block`: 1 done; 0 (the block is then
    // empty) when its total size is 0, or its header claims more than `available` bytes or a data area
    // that lies outside its total size.
    int TakeOver(const void* block, host::DWORD available);
    // Copies the data out: 1 done, 0 when there is no block or `size` is smaller than the data size.
    int CopyDataOut(void* buffer, host::DWORD size) const;

    // The whole block (null when there is none), its total size and its data size.
    const host::BYTE* GetBlock() const { return m_pBlock.get(); }
    host::DWORD GetTotalSize() const;
    host::DWORD GetDataSize() const;

private:
    const RequestBlockHeader* Header() const;

    std::unique_ptr<host::BYTE[]> m_pBlock;
};
