// The bytes of the printer control commands: local command blocks and the network command bytes.
#include "monitor/netcmd/PrinterCommandBytes.h"

using host::BYTE;

NetworkCommandBytes MakeNetworkCommandBytes(int command, BYTE id) {
    switch (command) {
    case 0:
        return {{0x71, id}, 2};
    case 1:
        return {{0x70, id, 0x01, 0x00}, 4};
    case 2:
        return {{0x73, id, 0x05, 0x00}, 4};
    case 3:
        return {{0x70, id, 0x00, 0x00}, 4};
    default:
        // Size 0 tells the caller that the command has no network form.
        return {};
    }
}

std::array<BYTE, 4> MakeLocalCommandBlock(int command, BYTE id) {
    // Only the low byte of the command is kept.
    return {0xFF, id, 0xC3, static_cast<BYTE>(command)};
}

std::array<BYTE, 4> MakeLocalResetBlock() {
    return {0xFF, 0xFF, 0xC4, 0x00};
}
