// Copies of resources of the driver's modules, for callers that keep or change them.
#pragma once

#include "host/base/WinTypes.h"

namespace drvkeys {

// Resources of this type are only taken when they hold at least this many bytes.
inline constexpr host::WORD kSizedResourceType = 523;
inline constexpr host::DWORD kSizedResourceMinimum = 1777;

// A zero-filled global block (GlobalAlloc) holding a copy of the resource with integer `name` and
// `type` of `module`; null when it is missing, empty, cannot be loaded or locked, memory runs out, or
// it is of type 523 and shorter than 1777 bytes. The caller frees the copy with GlobalFree.
void* CopyResource(host::HMODULE module, host::WORD name, host::WORD type);

} // namespace drvkeys
