// Printer control commands on the command channel, and reading the printer's answers.
#pragma once

#include "host/base/WinTypes.h"

#include <vector>

// Sends command (0 to 3) with id to the printer: a 4-byte block on a local channel, inside an SNMP
// request on a network one (network 1). Answers 1, or the library's negative result when the send
// failed (a library that is not ready drops the command and answers 1).
int StatusControl(int channel, int command, int network, int id);
// Resets the printer (on a network channel: command 1 with id 0). Answers as StatusControl.
int ResetPrinterEx(int channel, int network);
// Sends command with id inside the SNMP request for network printers. Answers as StatusControl.
int StatusControlDirect(int channel, int command, int id);
// What arrived on the channel: 1 with the bytes in data, 0 nothing to read, -1 failure (also when
// there is no memory for the bytes).
int ReadCommandChannel(int channel, std::vector<host::BYTE>& data);
