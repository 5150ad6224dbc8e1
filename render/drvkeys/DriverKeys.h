// Reading the numbered keys of the driver configuration file and building module paths from them.
#pragma once

#include "host/base/WinTypes.h"

namespace drvkeys {

// Reads key `number` of the driver section of `configPath` into `buffer` (at most the low 16 bits of
// `size` bytes, terminator included). 1 when a value was read; 0 when the number has no name, the key is
// missing, or its value is exactly "Error" (the default text, so both mean absent).
int ReadDriverKey(host::WORD number, const char* configPath, char* buffer, host::DWORD size);

// Writes into `out` the directory part of `configPath` (through its last backslash or slash; empty
// for a bare file name) followed by the value of key `number`. 1 on success; 0, with `out` untouched,
// when `out` is null, the key is absent, or the path and terminator do not fit in `outSize` bytes.
int BuildModulePath(host::WORD number, char* out, host::DWORD outSize, const char* configPath);

} // namespace drvkeys
