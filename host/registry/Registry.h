// The registry: keys with typed values, stored in SQLite databases below $ORB_ROOT/registry/.
//
// HKEY_LOCAL_MACHINE lives in machine.db, HKEY_CURRENT_USER in user-<name>.db (the user of ORB_USERNAME,
// else the login), HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\Software\Classes. Names compare without case and
// keep their case as created; names and string data are bytes of the system code page, as the A functions
// of Windows take them. Many processes may use one store at once. Every function answers a Windows error
// code (ERROR_SUCCESS on success) and, as on Windows, leaves GetLastError alone.
//
// Common results: ERROR_INVALID_HANDLE for a key that is closed or was never opened; ERROR_KEY_DELETED
// for a key deleted (by any process) while open; ERROR_ACCESS_DENIED for a write through a key opened
// without the right, or to a store that is read-only (its file is not writable, or ORB_REGISTRY_READONLY
// names it: "machine" for HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT, as for a user without administrator
// rights, "user" for HKEY_CURRENT_USER, any other value but "0" for both); ERROR_FILE_NOT_FOUND for a missing
// key or value; ERROR_REGISTRY_IO_FAILED when the store cannot be read or written at all.
#pragma once

#include "host/base/WinTypes.h"

namespace host {

using REGSAM = ACCESS_MASK;
using PHKEY = HKEY*;

// The predefined keys carry the numbers Windows gives them.
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(LONG(0x80000000)));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(LONG(0x80000001)));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<LONG_PTR>(LONG(0x80000002)));

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
inline constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
inline constexpr DWORD REG_LINK = 6;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Access rights of a key.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ =
    (STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY) & ~SYNCHRONIZE;
inline constexpr REGSAM KEY_WRITE =
    (STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY) & ~SYNCHRONIZE;
inline constexpr REGSAM KEY_EXECUTE = KEY_READ;
inline constexpr REGSAM KEY_ALL_ACCESS =
    (STANDARD_RIGHTS_ALL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS |
     KEY_NOTIFY | KEY_CREATE_LINK) &
    ~SYNCHRONIZE;

// Options of RegCreateKeyExA and its dispositions.
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_OPTION_VOLATILE = 1;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Longest key name (one path component) and value name, in characters without the NUL.
inline constexpr DWORD MAX_KEY_NAME_LENGTH = 255;
inline constexpr DWORD MAX_VALUE_NAME_LENGTH = 16383;

// RegCreateKeyExA: opens the subkey, creating every missing key of its path; *lpdwDisposition (when not
// null) tells REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY, decided atomically across processes: of
// many creators of one key exactly one is told it is new. A new key needs KEY_CREATE_SUB_KEY on hKey.
// REG_OPTION_VOLATILE keys are kept like the others (this registry never reboots).
LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                     REGSAM samDesired, const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                     LPDWORD lpdwDisposition);
// RegCreateKeyA: RegCreateKeyExA with the most access the store allows; a null or empty subkey opens
// hKey again.
LONG RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);

// RegOpenKeyExA: opens an existing subkey with the rights asked for (a null or empty subkey opens hKey
// again); *phkResult is null on failure. Asking for a write right on a read-only store is
// ERROR_ACCESS_DENIED, as for a user without rights on Windows.
LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// RegOpenKeyA: RegOpenKeyExA with the most access the store allows (MAXIMUM_ALLOWED, as on Windows).
LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);

// RegCloseKey: closes a key opened by this registry; the predefined keys close as a no-op.
LONG RegCloseKey(HKEY hKey);

// RegQueryValueExA: the type (lpType) and data of a value (null or empty name: the default value).
// lpData null with lpcbData set asks for the size; a buffer too small gives ERROR_MORE_DATA with the size
// needed in *lpcbData and the buffer untouched. Strings come back with the terminating NUL they were
// stored with. Needs KEY_QUERY_VALUE.
LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData);
// RegGetValueA: RegQueryValueExA of value lpValue of subkey lpSubKey (null or empty: hKey itself), when its
// type is one dwFlags allows (RRF_RT_*; another type is ERROR_UNSUPPORTED_TYPE). Strings come back with
// their terminating NUL (REG_MULTI_SZ: two) even when stored without; REG_EXPAND_SZ comes back unexpanded
// (as with RRF_NOEXPAND: host expands no environment strings). Other flags are ERROR_INVALID_PARAMETER.
inline constexpr DWORD RRF_RT_REG_NONE = 0x00000001;
inline constexpr DWORD RRF_RT_REG_SZ = 0x00000002;
inline constexpr DWORD RRF_RT_REG_EXPAND_SZ = 0x00000004;
inline constexpr DWORD RRF_RT_REG_BINARY = 0x00000008;
inline constexpr DWORD RRF_RT_REG_DWORD = 0x00000010;
inline constexpr DWORD RRF_RT_REG_MULTI_SZ = 0x00000020;
inline constexpr DWORD RRF_RT_REG_QWORD = 0x00000040;
inline constexpr DWORD RRF_RT_ANY = 0x0000FFFF;
inline constexpr DWORD RRF_NOEXPAND = 0x10000000;
LONG RegGetValueA(HKEY hKey, LPCSTR lpSubKey, LPCSTR lpValue, DWORD dwFlags, LPDWORD pdwType, LPVOID pvData,
                  LPDWORD pcbData);
// RegSetValueExA: stores cbData bytes as they are (a string's NUL counts when the caller counts it);
// an existing value keeps its place in the enumeration. Needs KEY_SET_VALUE.
LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                    DWORD cbData);
// RegDeleteValueA: removes a value; ERROR_FILE_NOT_FOUND when it does not exist. Needs KEY_SET_VALUE.
LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
// RegDeleteKeyA: deletes a subkey with its values; ERROR_ACCESS_DENIED when it has subkeys, as on NT
// (an empty subkey name deletes hKey itself). Open handles of the deleted key answer ERROR_KEY_DELETED.
LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);

// RegEnumKeyExA: the dwIndex-th subkey in name order (compared without case); *lpcchName holds the buffer
// size in characters and receives the name's length without the NUL; ERROR_MORE_DATA when the name (or
// the class) does not fit, ERROR_NO_MORE_ITEMS past the last. Needs KEY_ENUMERATE_SUB_KEYS.
LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                   LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
// RegEnumKeyA: RegEnumKeyExA with a buffer of cchName characters.
LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName);
// RegEnumValueA: the dwIndex-th value in creation order; the name as in RegEnumKeyExA, the data as in
// RegQueryValueExA (ERROR_MORE_DATA with the size needed). Needs KEY_QUERY_VALUE.
LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                   LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// RegQueryInfoKeyA: counts of subkeys and values and the longest names (characters without the NUL),
// class and data (bytes); every out argument may be null. Needs KEY_QUERY_VALUE.
LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                      LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                      LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                      PFILETIME lpftLastWriteTime);
// RegFlushKey: writes the key's store through to its database file. Every change is durable against a
// crashed process at once; this makes it durable against a crashed machine.
LONG RegFlushKey(HKEY hKey);

} // namespace host
