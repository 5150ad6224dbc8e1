// The printer's command objects and the marks by which its answers to our commands are recognised.
#pragma once

#include "host/base/WinTypes.h"

// The command channel id of a network printer; its commands travel inside SNMP messages.
inline constexpr int kNetworkChannelId = 4;

// 1.3.6.1.4.1.7342.1.1.3.1.8.1.1.2 in BER form (7342 is the printer maker's enterprise number): every
// command object is named below it.
inline constexpr host::BYTE kCommandObjectPrefix[] = {0x2B, 0x06, 0x01, 0x04, 0x01, 0xB9, 0x2E, 0x01,
                                                      0x01, 0x03, 0x01, 0x08, 0x01, 0x01, 0x02};
inline constexpr int kCommandObjectPrefixSize = sizeof kCommandObjectPrefix;
// The sub-identifiers 3.7.0.0 that follow the prefix in a request, before the command bytes.
inline constexpr host::BYTE kCommandObjectRequest[] = {0x03, 0x07, 0x00, 0x00};

// The command id the status window gives its buttons' commands; the printer echoes it in its answer.
inline constexpr host::BYTE kCommandAnswerMark = 0x77;
// Where the echoed id stands: byte 1 of a local answer, byte 5 of the value of an SNMP answer.
inline constexpr int kLocalAnswerMarkOffset = 1;
inline constexpr int kSnmpAnswerMarkOffset = 5;
// A local answer must be longer than this; an SNMP answer's value must be at least this long.
inline constexpr int kLocalAnswerMinimumExclusive = 16;
inline constexpr int kSnmpAnswerValueMinimum = 20;
