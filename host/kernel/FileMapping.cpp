// CreateFileMapping, OpenFileMapping and views: shared memory sections, named across a root.
#include "host/kernel/FileMapping.h"

#include "host/base/LastError.h"
#include "host/kernel/ObjectName.h"

#include <map>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace host {

namespace {

// Views begin at multiples of the allocation granularity, as on Windows.
constexpr ULONGLONG kAllocationGranularity = 64 * 1024;

// The caller of UnmapViewOfFile passes only an address, so the length munmap needs is kept here.
struct View {
    std::shared_ptr<FileMapping> mapping; // the view keeps its section
    size_t length;
};

struct Views {
    std::mutex lock;
    std::map<const void*, View> byAddress;
};

Views& TheViews() {
    static auto* views = new Views; // never destroyed: views may be unmapped while the process exits
    return *views;
}

bool IsKnownProtection(DWORD protection) {
    // SEC_COMMIT may accompany a protection: 0x08000004 is accepted as PAGE_READWRITE. Two
    // protections together, such as 0x06, match none and are refused.
    protection &= ~SEC_COMMIT;
    return protection == PAGE_READONLY || protection == PAGE_READWRITE || protection == PAGE_WRITECOPY;
}

std::shared_ptr<FileMapping> MakeUnnamed(ULONGLONG size, DWORD protection) {
    int fd = memfd_create("orb-section", MFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // Growing the empty file supplies the zero-filled bytes. A size of 2^63 or more turns negative
    // in off_t and fails here.
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return nullptr;
    }
    return std::make_shared<FileMapping>(nullptr, fd, 0, size, protection);
}

// The named section `name` of this root, opened or (with `create`) created with `size` bytes.
std::shared_ptr<FileMapping> NamedSection(LPCSTR name, bool create, ULONGLONG size, DWORD protection,
                                          bool& existed) {
    return FindOrMakeNamedObject<FileMapping>(
        name, existed, [&](const std::string& key, bool& existedInFile) {
            auto file = NamedObjectFile::OpenForCall(key, NamedObjectFile::Kind::Section, create,
                                                     {.sectionSize = size}, existedInFile);
            if (!file)
                return std::shared_ptr<FileMapping>();
            // Borrowed from `file`, which the new FileMapping keeps, so the descriptor stays open
            // as long as the section.
            const int fd = file->fd();
            // Taken from the header, not from `size`: asking for 64 KiB of an existing 1 MiB
            // section gives 1 MiB.
            const ULONGLONG sectionSize = file->sectionSize();
            return std::make_shared<FileMapping>(std::move(file), fd, NamedObjectFile::kDataOffset,
                                                 sectionSize, protection);
        });
}

} // namespace

FileMapping::FileMapping(std::unique_ptr<NamedObjectFile> file, int fd, long long dataOffset, ULONGLONG size,
                         DWORD protection)
    : file_(std::move(file)), fd_(fd), dataOffset_(dataOffset), size_(size),
      protection_(protection & ~SEC_COMMIT) {}

FileMapping::~FileMapping() {
    // A named section's descriptor belongs to `file_`, whose destructor runs after this body and
    // still needs it for locking and unlinking.
    if (!file_)
        close(fd_);
}

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protection, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCSTR name) {
    if (file != INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const ULONGLONG size = (static_cast<ULONGLONG>(maximumSizeHigh) << 32) | maximumSizeLow;
    // Checked before the name is looked up, so size 0 fails even for a section that already
    // exists.
    if (size == 0 || !IsKnownProtection(protection)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (name == nullptr || *name == '\0') {
        auto mapping = MakeUnnamed(size, protection);
        if (!mapping) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        SetLastError(ERROR_SUCCESS);
        return InsertHandle(mapping);
    }
    bool existed = false;
    auto mapping = NamedSection(name, true, size, protection, existed);
    if (!mapping)
        return nullptr;
    HANDLE handle = InsertHandle(mapping);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

HANDLE OpenFileMappingA(DWORD desiredAccess, BOOL, LPCSTR name) {
    // An opener's protection follows what it asks for; the creator's is not recorded across processes.
    const DWORD protection = (desiredAccess & FILE_MAP_WRITE) ? PAGE_READWRITE : PAGE_READONLY;
    bool existed = false;
    auto mapping = NamedSection(name, false, 0, protection, existed);
    return mapping ? InsertHandle(mapping) : nullptr;
}

LPVOID MapViewOfFile(HANDLE handle, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
    auto mapping = ReferenceHandleAs<FileMapping>(handle);
    if (!mapping) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const ULONGLONG offset = (static_cast<ULONGLONG>(offsetHigh) << 32) | offsetLow;
    if (offset % kAllocationGranularity != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // Compared whole, because FILE_MAP_ALL_ACCESS (0xF001F) also contains the FILE_MAP_COPY bit
    // and a bit test would make its views private.
    const bool copy = desiredAccess == FILE_MAP_COPY;
    const bool write = copy || (desiredAccess & FILE_MAP_WRITE) != 0;
    // The offset is tested first so that the subtraction cannot wrap, and `offset + bytes`, which
    // could overflow, is never formed. With size 0x30000 and offset 0x20000, at most 0x10000 bytes
    // fit. A copy view may be written even on a read-only section, since its writes stay private.
    if (offset >= mapping->size() || (bytes != 0 && bytes > mapping->size() - offset) ||
        (write && !copy && !mapping->writable())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const size_t length = bytes != 0 ? bytes : static_cast<size_t>(mapping->size() - offset);
    // For a named section the data offset skips the header: view offset 0x10000 maps file offset
    // 0x11000.
    void* address =
        mmap(nullptr, length, PROT_READ | (write ? PROT_WRITE : 0), copy ? MAP_PRIVATE : MAP_SHARED,
             mapping->fd(), static_cast<off_t>(mapping->dataOffset() + offset));
    if (address == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto& views = TheViews();
    std::lock_guard guard(views.lock);
    views.byAddress.emplace(address, View{std::move(mapping), length});
    return address;
}

BOOL UnmapViewOfFile(LPCVOID address) {
    // Declared outside the locked block, so a last reference is dropped after the table lock is
    // released; closing a named section can wait for its file's gate lock.
    View view;
    {
        auto& views = TheViews();
        std::lock_guard guard(views.lock);
        auto it = views.byAddress.find(address);
        if (it == views.byAddress.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        view = std::move(it->second);
        // Erased before munmap: once unmapped, the address may be given to another thread's new
        // view, whose emplace would do nothing if the old entry were still there.
        views.byAddress.erase(it);
    }
    munmap(const_cast<void*>(address), view.length);
    return TRUE; // the section goes with `view` when this was its last user
}

} // namespace host
