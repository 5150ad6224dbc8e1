// The printer's status block as the communication library delivers it on the status channel.
#pragma once

#include "host/base/WinTypes.h"

#include <cstddef>

// The first 251 bytes of a delivered block; the decoder works on this copy with the warning word
// turned into host order. All bytes not named here are ignored.
struct StatusBlock {
    static constexpr std::size_t kSize = 251;

    static constexpr std::size_t kHeader = 0; // must be 0xFF
    static constexpr std::size_t kProtocolError = 2;
    static constexpr std::size_t kLength = 3; // must be at least 0xF7
    static constexpr std::size_t kZeroWord4 = 4;
    static constexpr std::size_t kZeroWord8 = 8;
    static constexpr std::size_t kZeroShort12 = 12;
    static constexpr std::size_t kZeroShort14 = 14;
    static constexpr std::size_t kBlockType = 16; // must be 0xC2
    static constexpr std::size_t kJobMode = 17;
    static constexpr std::size_t kStatusNumber = 18; // little-endian
    static constexpr std::size_t kAuxCode1 = 20;     // little-endian
    static constexpr std::size_t kAuxCode2 = 22;     // little-endian
    static constexpr std::size_t kHoldFlag = 36;
    static constexpr std::size_t kActivity = 41; // signed
    static constexpr std::size_t kOwnerHost = 45;
    static constexpr std::size_t kWarningBits = 117; // big-endian as delivered
    static constexpr std::size_t kGauge0 = 119;
    static constexpr std::size_t kTonerLevel = 122;
    static constexpr std::size_t kExtra0 = 125;
    static constexpr std::size_t kExtra1 = 127;
    static constexpr std::size_t kTraySize = 129;
    static constexpr std::size_t kTrayLevel = 135;
    static constexpr std::size_t kExtra2 = 144;

    static constexpr host::BYTE kHeaderMark = 0xFF;
    static constexpr host::BYTE kMinimumLength = 0xF7;
    static constexpr host::BYTE kStatusBlockType = 0xC2;
    static constexpr host::BYTE kJobModeForcesBusy = 1;
    static constexpr host::BYTE kJobModeAcceptsStatus16 = 2;

    host::BYTE bytes[kSize];
};

static_assert(sizeof(StatusBlock) == StatusBlock::kSize);
