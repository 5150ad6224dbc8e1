// The SNMP version 1 GetRequest that carries a printer control command to a network printer.
#pragma once

#include "host/base/WinTypes.h"

#include <string_view>
#include <vector>

// The request for `size` command bytes: version 0, the community, request id 1, error status and index
// 0, and one binding whose name is the command object prefix, 3.7.0.0 and the command bytes (each a
// sub-identifier) and whose value is NULL. With the six-letter default community a command of n bytes
// gives 51 + n bytes. Returns no bytes when command is null with a nonzero size, the size is negative, the
// community is longer than 65535 bytes or memory is short.
std::vector<host::BYTE> BuildSnmpRequestEnvelope(std::string_view community, const host::BYTE* command,
                                                 int size);

// The request for printer control command `command` with id `id` (the network command bytes).
std::vector<host::BYTE> BuildCommandRequestEnvelope(std::string_view community, int command, host::BYTE id);
