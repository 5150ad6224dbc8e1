// Enhanced metafiles from their bytes: checked records, the header, and playback into a DC's rectangle.
#include "host/gdi/EnhMetaFile.h"

#include "host/base/LastError.h"
#include "host/gdi/EnhMetaStore.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace host {
namespace {

// The header fields every metafile has (through szlMillimeters); later fields are optional.
constexpr std::size_t kSmallestHeader = offsetof(ENHMETAHEADER, cbPixelFormat);

// Maps handle values to metafile bytes for the whole process, with one mutex around each access. A
// handle is a counter value rather than a pointer, so a stale or invented one just misses in the
// lookup and is never dereferenced.
class MetaFileTable {
public:
    static MetaFileTable& Instance() {
        static MetaFileTable table;
        return table;
    }
    HENHMETAFILE Add(std::vector<BYTE> bytes) {
        std::lock_guard lock(mutex_);
        const UINT_PTR handle = next_++;
        files_.emplace(handle, std::make_shared<const std::vector<BYTE>>(std::move(bytes)));
        return reinterpret_cast<HENHMETAFILE>(handle);
    }
    // The caller gets shared ownership, so a playback under way keeps its bytes even if the handle
    // is deleted meanwhile.
    std::shared_ptr<const std::vector<BYTE>> Find(HENHMETAFILE metafile) {
        std::lock_guard lock(mutex_);
        auto it = files_.find(reinterpret_cast<UINT_PTR>(metafile));
        return it == files_.end() ? nullptr : it->second;
    }
    bool Remove(HENHMETAFILE metafile) {
        std::lock_guard lock(mutex_);
        return files_.erase(reinterpret_cast<UINT_PTR>(metafile)) == 1;
    }

private:
    std::mutex mutex_;
    std::unordered_map<UINT_PTR, std::shared_ptr<const std::vector<BYTE>>> files_;
    UINT_PTR next_ = 0xE0000;
};

} // namespace

std::shared_ptr<const std::vector<BYTE>> EnhMetaBytes(HENHMETAFILE metafile) {
    auto bytes = MetaFileTable::Instance().Find(metafile);
    if (!bytes)
        SetLastError(ERROR_INVALID_HANDLE);
    return bytes;
}

HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
    ENHMETAHEADER header{};
    if (data == nullptr || size < kSmallestHeader) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // Copies the 88 bytes up to cbPixelFormat, whatever the alignment of data; the optional fields
    // stay zero.
    std::memcpy(&header, data, kSmallestHeader);
    // Ensures 88 <= nSize <= nBytes <= size, which GetEnhMetaFileHeader relies on when it reads
    // the stored bytes unchecked.
    if (header.iType != EMR_HEADER || header.dSignature != ENHMETA_SIGNATURE ||
        header.nSize < kSmallestHeader || header.nSize > header.nBytes || header.nBytes > size) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // Bytes past nBytes are dropped: with size 300 and nBytes 200, 200 are kept.
    return MetaFileTable::Instance().Add(std::vector<BYTE>(data, data + header.nBytes));
}

UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header) {
    auto bytes = EnhMetaBytes(metafile);
    if (!bytes)
        return 0;
    DWORD stored = 0;
    // Offset 4 is nSize, the header record's own length.
    std::memcpy(&stored, bytes->data() + 4, sizeof stored);
    if (header == nullptr)
        return stored;
    // A 108-byte buffer and an 88-byte stored header give 88 copied, with the last 20 bytes left
    // zero by the memset.
    const UINT copied = std::min<UINT>({size, stored, static_cast<UINT>(sizeof(ENHMETAHEADER))});
    std::memset(header, 0, std::min<std::size_t>(size, sizeof(ENHMETAHEADER)));
    std::memcpy(header, bytes->data(), copied);
    return copied;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
    if (!MetaFileTable::Instance().Remove(metafile)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

} // namespace host
