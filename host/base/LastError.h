// The calling thread's last-error code.
#pragma once

#include "host/base/WinTypes.h"

namespace host {

// GetLastError: the code the last failing host call of this thread left (0 when none did).
DWORD GetLastError();
// SetLastError: sets this thread's code, as Windows does; host calls set it on failure only.
void SetLastError(DWORD code);

} // namespace host
