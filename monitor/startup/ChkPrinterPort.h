// The printer's port as the spooler knows it.
#pragma once

#include "host/base/WinTypes.h"

// Accepts (1) or rejects (0) the port given for a printer; on accepting it may put the spooler's
// port name into port (a buffer of size characters).
int ChkPrinterPort(const char* printer, char* port, host::DWORD size);
