// Builds printer status blocks for tests: a valid 251-byte block of a ready printer, and the fields a
// case wants to change.
#pragma once

#include "host/base/WinTypes.h"
#include "monitor/status/StatusBlock.h"

#include <cstring>
#include <vector>

namespace statustest {

// The computer name the tests set (ORB_COMPUTERNAME), so that owners of this name are this computer.
inline constexpr char kTestComputer[] = "ORBHOST";

struct BlockFields {
    host::WORD status = 1000;
    host::BYTE jobMode = 0;
    signed char activity = 1;
    host::BYTE hold = 0;
    const char* owner = kTestComputer; // copied without its NUL; the rest stays NUL
    host::WORD warningBits = 0;
    host::BYTE protocolError = 0;
    host::BYTE traySize[4] = {1, 2, 3, 4};
    signed char trayLevel[4] = {50, 60, -1, -1};
    host::BYTE tonerLevel = 80;
    std::size_t size = StatusBlock::kSize;
};

inline std::vector<host::BYTE> MakeStatusBlock(const BlockFields& f = {}) {
    std::vector<host::BYTE> b(f.size, 0);
    auto put = [&b](std::size_t at, host::BYTE value) {
        if (at < b.size())
            b[at] = value;
    };
    put(StatusBlock::kHeader, 0xFF);
    put(StatusBlock::kProtocolError, f.protocolError);
    put(StatusBlock::kLength, 0xF7);
    put(StatusBlock::kBlockType, 0xC2);
    put(StatusBlock::kJobMode, f.jobMode);
    put(StatusBlock::kStatusNumber, static_cast<host::BYTE>(f.status & 0xFF));
    put(StatusBlock::kStatusNumber + 1, static_cast<host::BYTE>(f.status >> 8));
    put(StatusBlock::kHoldFlag, f.hold);
    put(StatusBlock::kActivity, static_cast<host::BYTE>(f.activity));
    for (std::size_t i = 0; i < std::strlen(f.owner) && i < 64; ++i)
        put(StatusBlock::kOwnerHost + i, static_cast<host::BYTE>(f.owner[i]));
    put(StatusBlock::kWarningBits, static_cast<host::BYTE>(f.warningBits >> 8)); // big-endian
    put(StatusBlock::kWarningBits + 1, static_cast<host::BYTE>(f.warningBits & 0xFF));
    put(StatusBlock::kTonerLevel, f.tonerLevel);
    for (std::size_t t = 0; t < 4; ++t) {
        put(StatusBlock::kTraySize + t, f.traySize[t]);
        put(StatusBlock::kTrayLevel + t, static_cast<host::BYTE>(f.trayLevel[t]));
    }
    return b;
}

} // namespace statustest
