// Files and directories by Windows path (see Paths.h for the mapping), with Windows results.
//
// File handles come from the process's handle table (Handle.h) and close with CloseHandle. Sharing
// modes are accepted but not enforced: Linux has no mandatory sharing, and the system only ever opens
// files in ways that are compatible with one another.
#pragma once

#include "host/base/WinTypes.h"

namespace host {

inline constexpr DWORD FILE_SHARE_READ = 0x1;
inline constexpr DWORD FILE_SHARE_WRITE = 0x2;
inline constexpr DWORD FILE_SHARE_DELETE = 0x4;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x2;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x4;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x100;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

inline constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;
inline constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;
// A hint for the cache on Windows; reads are the same without it, so it is accepted and changes nothing.
inline constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFF;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAA = WIN32_FIND_DATAA*;

// CreateFileA: opens or creates a file for GENERIC_READ and/or GENERIC_WRITE. CREATE_NEW fails with
// ERROR_FILE_EXISTS on an existing file; CREATE_ALWAYS and OPEN_ALWAYS succeed on one and leave
// ERROR_ALREADY_EXISTS (else 0) as last error; OPEN_EXISTING and TRUNCATE_EXISTING (which needs
// GENERIC_WRITE) fail with ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND. A directory opens only with
// FILE_FLAG_BACKUP_SEMANTICS (else ERROR_ACCESS_DENIED); FILE_FLAG_DELETE_ON_CLOSE removes the file
// when the handle closes. A FIFO opens at once, as a Windows pipe does, without waiting for its other end.
// INVALID_HANDLE_VALUE on failure.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);

inline constexpr DWORD FILE_TYPE_UNKNOWN = 0;
inline constexpr DWORD FILE_TYPE_DISK = 1;
inline constexpr DWORD FILE_TYPE_CHAR = 2;
inline constexpr DWORD FILE_TYPE_PIPE = 3;

// GetFileType: FILE_TYPE_DISK for a file or directory, FILE_TYPE_CHAR for a character device,
// FILE_TYPE_PIPE for a FIFO or socket; FILE_TYPE_UNKNOWN (with ERROR_INVALID_HANDLE for no file handle)
// otherwise. Unlike Windows a block device is FILE_TYPE_UNKNOWN: nothing here reads raw disks.
DWORD GetFileType(HANDLE file);

// ReadFile: reads up to toRead bytes (fewer only at the end of the file; 0 with TRUE at its end).
// Overlapped reads are not offered (ERROR_INVALID_PARAMETER); ERROR_ACCESS_DENIED without GENERIC_READ.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID overlapped);
// WriteFile: writes all bytes (ERROR_DISK_FULL when the disk is), same rules.
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPVOID overlapped);
// SetFilePointer: moves by distance (with *high as the upper 32 bits when given) from FILE_BEGIN,
// FILE_CURRENT or FILE_END; answers the new position's low 32 bits (upper ones into *high), or
// INVALID_SET_FILE_POINTER with ERROR_NEGATIVE_SEEK before the start. A valid position that equals
// INVALID_SET_FILE_POINTER leaves last error 0.
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG high, DWORD method);
// GetFileSize: the size's low 32 bits (upper ones into *high); INVALID_FILE_SIZE on failure.
DWORD GetFileSize(HANDLE file, LPDWORD high);
// FlushFileBuffers: writes the file through to the disk; ERROR_ACCESS_DENIED without GENERIC_WRITE.
BOOL FlushFileBuffers(HANDLE file);

// DeleteFileA: removes a file (a symbolic link itself, not its target); ERROR_ACCESS_DENIED for a directory,
// a read-only file and anything that is no regular file (a FIFO, a socket, a device).
BOOL DeleteFileA(LPCSTR name);
// CopyFileA: copies contents, permissions and last-write time; with failIfExists, an existing target
// fails with ERROR_FILE_EXISTS. Copying a file onto itself fails with ERROR_SHARING_VIOLATION.
BOOL CopyFileA(LPCSTR existing, LPCSTR target, BOOL failIfExists);
// MoveFileA: renames a file or directory, also across directories; fails with ERROR_ALREADY_EXISTS
// when the target exists.
BOOL MoveFileA(LPCSTR existing, LPCSTR target);
// CreateDirectoryA: one directory; ERROR_ALREADY_EXISTS or ERROR_PATH_NOT_FOUND (missing parent).
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
// RemoveDirectoryA: an empty directory; ERROR_DIR_NOT_EMPTY, ERROR_DIRECTORY for a file.
BOOL RemoveDirectoryA(LPCSTR path);
// GetFileAttributesA: FILE_ATTRIBUTE_DIRECTORY for a directory; a file has FILE_ATTRIBUTE_ARCHIVE (as
// a new Windows file does) plus FILE_ATTRIBUTE_READONLY when its owner may not write it.
// INVALID_FILE_ATTRIBUTES with ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND.
DWORD GetFileAttributesA(LPCSTR name);

// FindFirstFileA: the first entry of a directory that matches the pattern's last component ("*" and
// "?", without case, e.g. "C:\WINDOWS\TEMP\N_L*.tmp"); entries come in the order of their upper-case
// names, as on NTFS. Unlike Windows, "." and ".." are never listed: the system skips them anyway.
// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND (no match) or ERROR_PATH_NOT_FOUND (no directory).
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
// FindNextFileA: the next match; FALSE with ERROR_NO_MORE_FILES after the last.
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
// FindClose: ends a search; FALSE with ERROR_INVALID_HANDLE for a handle that is no search.
BOOL FindClose(HANDLE find);

// Whether name is an existing file (not a directory).
bool FileExists(LPCSTR name);

} // namespace host
