// The IPv4 addresses of a computer, through the Windows socket library loaded by name.
#pragma once

#include "host/base/WinTypes.h"

inline constexpr host::DWORD kHostAddressTextSize = 16; // "255.255.255.255" and its NUL

// Writes the addresses of `name` as "%u.%u.%u.%u", 16 bytes per address, into `buffer`; `size` is
// the buffer size in bytes and comes back as the bytes needed. Results: 1 all written (also when
// there are none), -1 name or size missing, -2 no socket library, -3 an entry point missing,
// -4 startup failed, -5 granted version not 1.1, -6 lookup failed, -7 no address list,
// -8 the buffer is too small.
int ResolveHostAddresses(const char* name, char* buffer, host::DWORD* size);
