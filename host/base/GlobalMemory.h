// The global and local heaps: memory blocks the system hands between modules.
//
// A block lives on the C heap behind a small header, so a block allocated by one module and freed by
// another (each with its own copy of this library) is still one block. Fixed blocks are their own
// handle; a moveable block's handle names a record that points at the data.
#pragma once

#include "host/base/WinTypes.h"

namespace host {

using HGLOBAL = HANDLE;
using HLOCAL = HANDLE;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_MODIFY = 0x0080;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_MOVEABLE = 0x0002;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;
inline constexpr UINT LMEM_MODIFY = 0x0080;
inline constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;
inline constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;

// GlobalAlloc: a block of bytes (zero-filled with GMEM_ZEROINIT); for GMEM_FIXED the handle is the
// pointer, for GMEM_MOVEABLE a handle for GlobalLock. Null with ERROR_NOT_ENOUGH_MEMORY.
// Setting (tests only, read on every call): ORB_FAIL_GLOBALALLOC=N makes the N-th GlobalAlloc or
// LocalAlloc from now on fail as if memory ran out. Each allocation counts the value down in the
// environment, so that every module's copy of this library counts the same allocations, and the
// failing one removes it; a value that is not a positive decimal count is ignored.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// GlobalReAlloc: resizes the block (new bytes zero-filled with GMEM_ZEROINIT). A moveable block keeps
// its handle; a fixed block may move, so use the handle answered. Null on failure, the block left as it
// was. GMEM_MODIFY (change of attributes only) changes nothing here and answers the handle.
HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);
// GlobalFree: frees the block (even while locked); null on success, else the handle with
// ERROR_INVALID_HANDLE.
HGLOBAL GlobalFree(HGLOBAL memory);
// GlobalSize: the block's size in bytes as requested; 0 with ERROR_INVALID_HANDLE for no block.
SIZE_T GlobalSize(HGLOBAL memory);
// GlobalLock: the block's first byte (the fixed block itself); counts locks of a moveable block.
LPVOID GlobalLock(HGLOBAL memory);
// GlobalUnlock: TRUE while the block stays locked; FALSE with last error 0 once unlocked (and for a
// fixed block), FALSE with ERROR_NOT_LOCKED for a moveable block that was not locked.
BOOL GlobalUnlock(HGLOBAL memory);

// The local heap is the global heap on 32-bit Windows: the same functions under their local names.
HLOCAL LocalAlloc(UINT flags, SIZE_T bytes);
HLOCAL LocalReAlloc(HLOCAL memory, SIZE_T bytes, UINT flags);
HLOCAL LocalFree(HLOCAL memory);
SIZE_T LocalSize(HLOCAL memory);
LPVOID LocalLock(HLOCAL memory);
BOOL LocalUnlock(HLOCAL memory);

} // namespace host
