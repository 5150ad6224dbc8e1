// Modules (libraries and the running program): loading by name or path, exports by name and ordinal.
//
// A module is an ELF shared object whose file carries the module's own name: "TWAPI.DLL" is a shared
// object literally named TWAPI.DLL. A name without an extension gets ".DLL", as on Windows ("name." keeps
// none). A bare name is searched in the program's own directory, the virtual system directory
// (C:\WINDOWS\SYSTEM32 under the root), then each directory of the setting ORB_LIBRARY_PATH (colon
// separated); in each directory the name is matched without regard to case. A name with a directory is
// a Windows or native path (the virtual drive applies). A few system libraries are built into host and
// answer without a file (see BuiltinModules.h). A plain resource file loads as a resource-only module.
#pragma once

#include "host/base/WinApi.h"
#include "host/base/WinTypes.h"

namespace host {

// An export's address. It is cast to the export's own type before the call (see ProcAs); as a function
// of no arguments it converts to and from every function type without a cast-function-type warning.
using FARPROC = void(WINAPI*)();

// The reasons a library's DllMain(HINSTANCE, DWORD reason, LPVOID) is called with.
inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
using DllEntryProc = BOOL(WINAPI*)(HINSTANCE instance, DWORD reason, LPVOID reserved);

// LoadLibraryExA flags.
inline constexpr DWORD DONT_RESOLVE_DLL_REFERENCES = 0x00000001;
inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
inline constexpr DWORD LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x00000020;

// Errors the loader reports besides ERROR_MOD_NOT_FOUND and ERROR_PROC_NOT_FOUND.
inline constexpr LONG ERROR_DLL_INIT_FAILED = 1114;

// MAKEINTRESOURCEA: an integer id (below 0x10000) passed where a name is expected; also an ordinal.
inline LPSTR MAKEINTRESOURCEA(WORD id) {
    return reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(id));
}
// IS_INTRESOURCE: whether a name is such an integer id.
inline bool IS_INTRESOURCE(LPCSTR name) {
    return (reinterpret_cast<ULONG_PTR>(name) >> 16) == 0;
}

// LoadLibraryA: loads a module (or takes another reference on a loaded one) and calls its DllMain with
// DLL_PROCESS_ATTACH on the first load. NULL with ERROR_MOD_NOT_FOUND when no file is found,
// ERROR_BAD_EXE_FORMAT when the file is no module of this architecture, ERROR_DLL_INIT_FAILED when
// DllMain refuses (it is then called with DLL_PROCESS_DETACH and the module unloaded, as on Windows).
HMODULE LoadLibraryA(LPCSTR fileName);

// LoadLibraryExA: as LoadLibraryA; with LOAD_LIBRARY_AS_DATAFILE (or LOAD_LIBRARY_AS_IMAGE_RESOURCE) the
// file is only opened for its resources: no code runs and GetProcAddress fails. `file` must be NULL.
HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE file, DWORD flags);

// FreeLibrary: drops one reference; the last one calls DllMain with DLL_PROCESS_DETACH and unloads.
// FALSE with ERROR_INVALID_HANDLE for a handle that is not a loaded module.
BOOL FreeLibrary(HMODULE module);

// GetModuleHandleA: NULL names the running program; else a module already loaded by this process,
// matched by file name (without case, ".DLL" assumed) or by path. No reference is taken.
// NULL with ERROR_MOD_NOT_FOUND when none is loaded.
HMODULE GetModuleHandleA(LPCSTR moduleName);

// GetModuleFileNameA: the module's file (the program's for NULL) as a native path. Windows rules: the
// number of characters copied without the NUL; a name that does not fit is cut to size - 1 characters
// with a NUL, the result is `size` and the error ERROR_INSUFFICIENT_BUFFER. 0 with ERROR_INVALID_HANDLE.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

// GetProcAddress: an export by name, or by ordinal when `procName` is MAKEINTRESOURCEA(ordinal).
// Modules built by orb_module() answer exactly their declared exports; other shared objects every
// dynamic symbol by name. NULL with ERROR_PROC_NOT_FOUND when there is no such export,
// ERROR_INVALID_HANDLE for a handle that is not a loaded module.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

// The function an export stands for, cast to its own type: `auto f = ProcAs<int(WINAPI*)(int)>(p)`.
template <class Function>
Function ProcAs(FARPROC proc) {
    return reinterpret_cast<Function>(proc);
}

} // namespace host
