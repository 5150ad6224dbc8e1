// The output module as the rendering module sees it: its functions and their result conventions.
#pragma once

#include "render/DsplState.h"

namespace dspl {

// Ordinals taken from the first reference (all required) and from the second (both required).
inline constexpr host::WORD kOutputCreate = 10, kOutputClose = 14, kOutputPageStart = 11, kOutputPageEnd = 13,
                            kOutputData = 2000, kOutputPageSetup = 2100, kOutputRecreate = 2200;
inline constexpr host::WORD kOutputJobObject = 100, kOutputReleaseJobObject = 101;

// Kinds of output function 100.
inline constexpr host::DWORD kJobObjectK = 1, kJobObjectL = 2, kJobValueM = 10;

using OutputCreate = host::LONG(WINAPI*)(host::HANDLE* instance, void* objectK, void* objectL);
using OutputClose = host::LONG(WINAPI*)(host::HANDLE instance);
using OutputPageStart = host::LONG(WINAPI*)(host::HANDLE instance, host::DWORD zero);
using OutputPageEnd = host::LONG(WINAPI*)(host::HANDLE instance);
using OutputData = host::LONG(WINAPI*)(host::HANDLE instance, host::DWORD a1, host::DWORD a2, host::DWORD a3,
                                       host::DWORD a4);
using OutputPageSetup = host::LONG(WINAPI*)(host::HANDLE instance, host::WORD* pageBlock);
using OutputRecreate = host::LONG(WINAPI*)(host::HANDLE* instance, void* objectK, void* objectL,
                                           host::HANDLE current);
using OutputJobObject = host::ULONG_PTR(WINAPI*)(host::DWORD kind, DsplHost* host, const char* configPath,
                                                 host::DWORD zero1, host::DWORD zero2, host::DWORD value);
using OutputReleaseJobObject = host::LONG(WINAPI*)(host::DWORD kind, void* object);

// Output functions fail with a negative result; page set-up with low 16 bits not above 0 (as signed).
inline bool OutputSucceeded(host::LONG result) {
    return result >= 0;
}
inline bool OutputPageSetupSucceeded(host::LONG result) {
    return static_cast<host::SHORT>(result & 0xFFFF) > 0;
}

// The output page block of function 2100: twelve 16-bit values.
struct OutputPageBlock {
    host::WORD values[12];
};
static_assert(sizeof(OutputPageBlock) == 24);

// Asks function 100 for a job object of kind 1 or 2 for `host` (0 = failure).
void* RequestJobObject(const DsplState& state, DsplHost* host, host::DWORD kind);
// Releases a job object of kind 1 or 2 through function 101.
void ReleaseJobObject(const DsplState& state, host::DWORD kind, void* object);

} // namespace dspl
