// Handles and pointers appear in the trace as the 32-bit numbers the log has always shown.
#pragma once

#include "host/base/WinTypes.h"

inline unsigned TracedHandle(const void* p) {
    return static_cast<unsigned>(reinterpret_cast<host::UINT_PTR>(p));
}
