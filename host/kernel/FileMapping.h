// Shared memory sections backed by the paging file, named ones shared by the processes of one root.
#pragma once

#include "host/base/Handle.h"
#include "host/kernel/KernelTypes.h"
#include "host/kernel/NamedObjectFile.h"

#include <memory>

namespace host {

// A section: its bytes live in a named-object file (named) or in anonymous memory (unnamed). It exists while
// a handle or a view of it is open in any process; a new one is zero-filled.
class FileMapping : public KernelObject {
public:
    FileMapping(std::unique_ptr<NamedObjectFile> file, int fd, long long dataOffset, ULONGLONG size,
                DWORD protection);
    ~FileMapping() override;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;

    int fd() const { return fd_; }
    long long dataOffset() const { return dataOffset_; }
    ULONGLONG size() const { return size_; }
    bool writable() const { return protection_ == PAGE_READWRITE; }

private:
    std::unique_ptr<NamedObjectFile> file_;
    int fd_; // the file's descriptor, or an anonymous memory file of our own
    long long dataOffset_;
    ULONGLONG size_;
    DWORD protection_;
};

// CreateFileMappingA: a section of `maximumSize` bytes backed by the paging file (`file` must be
// INVALID_HANDLE_VALUE; other files fail with ERROR_INVALID_HANDLE). With a name used before in any process
// of this root, that section, whatever size is asked (GetLastError() == ERROR_ALREADY_EXISTS; 0 otherwise).
// Size 0 or a protection other than PAGE_READONLY, PAGE_READWRITE or PAGE_WRITECOPY fail with
// ERROR_INVALID_PARAMETER; a name held by a mutex or event with ERROR_INVALID_HANDLE; names as in
// ObjectName.h.
HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protection,
                          DWORD maximumSizeHigh, DWORD maximumSizeLow, LPCSTR name);

// OpenFileMappingA: the existing named section; ERROR_FILE_NOT_FOUND when there is none.
// Differs from Windows: the access asked for is checked against the section when mapping, not per handle.
HANDLE OpenFileMappingA(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);

// MapViewOfFile: maps `bytes` (0: to the end) from `offset` (a multiple of 64 KiB, else
// ERROR_MAPPED_ALIGNMENT) with FILE_MAP_READ, FILE_MAP_WRITE, FILE_MAP_ALL_ACCESS or FILE_MAP_COPY (private
// copy-on-write); a range beyond the section or write access to a read-only section fails with
// ERROR_ACCESS_DENIED. The view keeps the section alive after its handles are closed.
LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);

// UnmapViewOfFile: unmaps the view that begins at `address`; FALSE with ERROR_INVALID_ADDRESS for any
// other address.
BOOL UnmapViewOfFile(LPCVOID address);

} // namespace host
