// GetLastError and SetLastError: the calling thread's last-error code.
#include "host/base/LastError.h"

namespace host {

namespace {
thread_local DWORD lastError = 0;
} // namespace

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD code) { lastError = code; }

} // namespace host
