// Resources of modules: finding, loading and reading them, strings and accelerator tables.
//
// A module's resources are read from its file (a resource file, or the .orbrsrc section of an ELF
// file) the first time they are asked for, and stay while the module is loaded. Handles of resources
// and pointers into their data are valid until the module is freed, as on Windows.
#pragma once

#include "host/base/GlobalMemory.h"
#include "host/base/WinTypes.h"
#include "host/base/module/Module.h"

namespace host {

struct HRSRC__;
using HRSRC = HRSRC__*;
struct HACCEL__;
using HACCEL = HACCEL__*;

// The resource types Windows numbers.
inline const LPSTR RT_CURSOR = MAKEINTRESOURCEA(1);
inline const LPSTR RT_BITMAP = MAKEINTRESOURCEA(2);
inline const LPSTR RT_ICON = MAKEINTRESOURCEA(3);
inline const LPSTR RT_MENU = MAKEINTRESOURCEA(4);
inline const LPSTR RT_DIALOG = MAKEINTRESOURCEA(5);
inline const LPSTR RT_STRING = MAKEINTRESOURCEA(6);
inline const LPSTR RT_FONTDIR = MAKEINTRESOURCEA(7);
inline const LPSTR RT_FONT = MAKEINTRESOURCEA(8);
inline const LPSTR RT_ACCELERATOR = MAKEINTRESOURCEA(9);
inline const LPSTR RT_RCDATA = MAKEINTRESOURCEA(10);
inline const LPSTR RT_MESSAGETABLE = MAKEINTRESOURCEA(11);
inline const LPSTR RT_GROUP_CURSOR = MAKEINTRESOURCEA(12);
inline const LPSTR RT_GROUP_ICON = MAKEINTRESOURCEA(14);
inline const LPSTR RT_VERSION = MAKEINTRESOURCEA(16);

// Language ids.
inline constexpr WORD LANG_NEUTRAL = 0x00;
inline constexpr WORD LANG_ENGLISH = 0x09;
inline constexpr WORD LANG_JAPANESE = 0x11;
inline constexpr WORD SUBLANG_NEUTRAL = 0x00;
inline constexpr WORD SUBLANG_DEFAULT = 0x01;
inline constexpr LANGID MAKELANGID(WORD primary, WORD sub) {
    return static_cast<LANGID>((sub << 10) | primary);
}
inline constexpr WORD PRIMARYLANGID(LANGID language) {
    return language & 0x3FF;
}
inline constexpr WORD SUBLANGID(LANGID language) {
    return language >> 10;
}

// FindResourceA: the resource of that name and type (MAKEINTRESOURCEA ids, "#123", or strings
// matched without case) in the module (NULL: the running program), in the user's language, else the
// same primary language, else neutral, else US English, else any. NULL with
// ERROR_RESOURCE_TYPE_NOT_FOUND / ERROR_RESOURCE_NAME_NOT_FOUND, or ERROR_RESOURCE_DATA_NOT_FOUND when
// the module has no (readable) resources, ERROR_INVALID_HANDLE for no module.
HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);

// FindResourceExA: the same with the language asked for first; LANG_NEUTRAL (0) means the user's.
HRSRC FindResourceExA(HMODULE module, LPCSTR type, LPCSTR name, WORD language);

// LoadResource: a handle to the resource's data, which LockResource turns into its address (both the
// same pointer, as on 32-bit Windows). NULL with ERROR_RESOURCE_DATA_NOT_FOUND for a resource handle
// of another module.
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
// LockResource: the first byte of the resource's data (read-only), or NULL for NULL.
LPVOID LockResource(HGLOBAL loaded);
// SizeofResource: the resource's size in bytes; 0 with ERROR_RESOURCE_DATA_NOT_FOUND for a bad handle.
DWORD SizeofResource(HMODULE module, HRSRC resource);
// FreeResource: nothing to free (the data lives with the module); FALSE, as Windows answers.
BOOL FreeResource(HGLOBAL loaded);

// LoadStringA: string `id` of the module's string table, converted to the system code page, into a
// buffer of `bufferMax` bytes: the number of bytes copied without the NUL. A string that does not fit
// is cut to bufferMax - 1 bytes, never inside a double-byte character, and NUL-terminated. A missing
// string gives 0 and an empty buffer (ERROR_RESOURCE_NAME_NOT_FOUND); bufferMax 0 (or no buffer)
// copies nothing and answers 0.
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax);

// The entries of an accelerator table (fVirt: FVIRTKEY, FSHIFT, FCONTROL, FALT, FNOINVERT).
struct ACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
};
inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

// LoadAcceleratorsA: the accelerator table resource (RT_ACCELERATOR) as a table handle; the same
// handle for the same resource while the module is loaded. NULL with the error of FindResourceA.
HACCEL LoadAcceleratorsA(HINSTANCE instance, LPCSTR tableName);
// CopyAcceleratorTableA: with no destination the number of entries; else copies up to `entries` of
// them and answers how many. 0 for a handle that is no table.
int CopyAcceleratorTableA(HACCEL table, ACCEL* destination, int entries);
// DestroyAcceleratorTable: tables from resources live with their module; TRUE for a table.
BOOL DestroyAcceleratorTable(HACCEL table);

} // namespace host
