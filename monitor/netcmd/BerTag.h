// The BER tags of the SNMP version 1 messages the program reads and sends.
#pragma once

#include "host/base/WinTypes.h"

inline constexpr host::BYTE kBerInteger = 0x02;
inline constexpr host::BYTE kBerOctetString = 0x04;
inline constexpr host::BYTE kBerNull = 0x05;
inline constexpr host::BYTE kBerObjectIdentifier = 0x06;
inline constexpr host::BYTE kBerSequence = 0x30;
// Context-specific and constructed: the PDU tags (GetRequest 0xA0 ... Trap 0xA4) carry these bits.
inline constexpr host::BYTE kBerContextConstructed = 0xA0;
inline constexpr host::BYTE kBerGetRequest = 0xA0;
