// Building and reading the request block one copy of orbmon hands another in WM_COPYDATA.
#include "monitor/engine/CRequestBlock.h"

#include <cstring>
#include <new>

void CRequestBlock::Clear() {
    m_pBlock.reset();
}

int CRequestBlock::Build(host::DWORD count, host::DWORD itemSize, const void* data, host::DWORD dataSize) {
    Clear();
    const std::uint64_t tableSize = std::uint64_t{count} * kTableEntrySize;
    // The 64-bit product keeps 65536 items of 65536 bytes from wrapping to 0. Two items of 520
    // bytes with 2 data bytes take 40 + 32 + 1040 + 2 = 1114 bytes, with the data at offset 72.
    const std::uint64_t total = kHeaderSize + tableSize + std::uint64_t{count} * itemSize + dataSize;
    if (total > kMaxTotalSize || (dataSize != 0 && data == nullptr))
        return 0;
    // The trailing parentheses zero the block; the table and the items depend on it, as only the
    // header and the data are written below.
    m_pBlock.reset(new (std::nothrow) host::BYTE[total]());
    if (m_pBlock == nullptr)
        return 0;
    RequestBlockHeader header = {};
    header.totalSize = static_cast<std::uint32_t>(total);
    header.headerSize = kHeaderSize;
    header.tableSize = static_cast<std::uint32_t>(tableSize);
    header.itemSize = itemSize;
    header.itemCount = count;
    header.dataSize = dataSize;
    std::memcpy(m_pBlock.get(), &header, sizeof header);
    if (dataSize != 0)
        std::memcpy(m_pBlock.get() + kHeaderSize + tableSize, data, dataSize);
    return 1;
}

int CRequestBlock::TakeOver(const void* block, host::DWORD available) {
    Clear();
    if (block == nullptr || available < kHeaderSize)
        return 0;
    RequestBlockHeader header;
    std::memcpy(&header, block, sizeof header);
    // The sender is another process: nothing it claims is read beyond what it delivered.
    const bool sizesHold =
        header.totalSize != 0 && header.totalSize <= available && header.headerSize == kHeaderSize &&
        std::uint64_t{kHeaderSize} + header.tableSize + header.dataSize <= header.totalSize;
    // The sum is taken in 64 bits: a table size of 0xFFFFFFF0 plus 40 would wrap to 24 in 32 bits
    // and pass.
    if (!sizesHold)
        return 0;
    m_pBlock.reset(new (std::nothrow) host::BYTE[header.totalSize]);
    if (m_pBlock == nullptr)
        return 0;
    // Only the claimed total is copied; delivered bytes behind it are dropped.
    std::memcpy(m_pBlock.get(), block, header.totalSize);
    return 1;
}

int CRequestBlock::CopyDataOut(void* buffer, host::DWORD size) const {
    const RequestBlockHeader* header = Header();
    if (header == nullptr || buffer == nullptr || size < header->dataSize)
        return 0;
    std::memcpy(buffer, m_pBlock.get() + kHeaderSize + header->tableSize, header->dataSize);
    return 1;
}

host::DWORD CRequestBlock::GetTotalSize() const {
    const RequestBlockHeader* header = Header();
    return header != nullptr ? header->totalSize : 0;
}

host::DWORD CRequestBlock::GetDataSize() const {
    const RequestBlockHeader* header = Header();
    return header != nullptr ? header->dataSize : 0;
}

// Every stored block has at least the 40 header bytes, so a block that exists can be read as a
// header.
const RequestBlockHeader* CRequestBlock::Header() const {
    return reinterpret_cast<const RequestBlockHeader*>(m_pBlock.get());
}
