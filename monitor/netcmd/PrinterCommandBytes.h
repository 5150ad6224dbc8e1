// The bytes of the printer control commands: the local command blocks and the network command bytes
// that travel inside an SNMP request.
#pragma once

#include "host/base/WinTypes.h"

#include <array>

// The printer reset goes over the network as this command with id 0.
inline constexpr int kNetworkResetCommand = 1;

// The command bytes for a network printer: 0 -> 71 i; 1 -> 70 i 01 00; 2 -> 73 i 05 00; 3 -> 70 i 00 00;
// any other command has none.
struct NetworkCommandBytes {
    host::BYTE bytes[4] = {};
    int size = 0;
};
NetworkCommandBytes MakeNetworkCommandBytes(int command, host::BYTE id);

// The local command block of command c with id i: FF i C3 c.
std::array<host::BYTE, 4> MakeLocalCommandBlock(int command, host::BYTE id);
// The local printer reset block: FF FF C4 00.
std::array<host::BYTE, 4> MakeLocalResetBlock();
