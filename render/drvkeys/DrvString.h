// The string helpers of the driver key library, with the results its callers rely on.
#pragma once

#include "host/base/WinTypes.h"

namespace drvkeys {

// Length of a zero-terminated string (callers keep it as a 16-bit value).
host::DWORD DrvStrLen(const char* text);
// Copies `from` with its terminator into `to`; answers the bytes copied, terminator included.
host::DWORD DrvStrCopy(char* to, const char* from);
// 0 when the two strings are equal, 1 otherwise.
int DrvStrCompare(const char* a, const char* b);
// Copies `count` bytes.
void DrvMemCopy(void* to, const void* from, host::DWORD count);

} // namespace drvkeys
