// File version information: the VS_VERSIONINFO resource of a file on disk, read without loading it.
#pragma once

#include "host/base/WinTypes.h"

namespace host {

using PUINT = UINT*;

struct VS_FIXEDFILEINFO {
    DWORD dwSignature; // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52);

// GetFileVersionInfoSizeA: the size of the block GetFileVersionInfoA fills for the file (a Windows or
// native path): the version resource and room for its texts in the system code page, as Windows
// sizes it. *handle (if given) is set to 0. 0 with ERROR_FILE_NOT_FOUND when the file cannot be read,
// ERROR_RESOURCE_TYPE_NOT_FOUND when it has no version information.
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle);

// GetFileVersionInfoA: copies the version block into data (up to `length` bytes); FALSE with the
// errors of GetFileVersionInfoSizeA.
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD length, LPVOID data);

// VerQueryValueA: a value of the block: "\" the VS_FIXEDFILEINFO, "\VarFileInfo\Translation" the
// array of language and code-page WORD pairs (length in bytes), "\StringFileInfo\040904b0\Name" a
// text in the system code page (length in bytes with the NUL). Names match without case. The pointer
// points into the block. FALSE when there is no such value or the block is damaged.
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length);

} // namespace host
