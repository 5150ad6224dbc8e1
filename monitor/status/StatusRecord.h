// The decoded printer status: 100 bytes at fixed offsets, kept inside every status object.
#pragma once

#include "host/base/WinTypes.h"

#include <cstddef>

// Where the printer's current work comes from, as `locality` records it.
inline constexpr host::BYTE kLocalityUnknown = 0;       // the block names no owner
inline constexpr host::BYTE kLocalityThisComputer = 1;  // the work is this computer's (or cannot be told)
inline constexpr host::BYTE kLocalityOtherComputer = 2; // another computer's job occupies the printer

inline constexpr std::size_t kOwnerHostSize = 64;

// Consumables-low bits of `warningBits`, and the bits that select picture overlays.
inline constexpr host::WORD kConsumablesLowBits = 0x60;
inline constexpr host::WORD kOverlayWarningBits = 0x3C0;

struct StatusRecord {
    host::BYTE validMark;     // 1 in every decoded record
    host::BYTE formatTag;     // always 0x62
    host::BYTE protocolError; // non-zero: the printer reports a protocol error
    host::BYTE unused3;
    host::WORD statusCode; // status number after the decoding remaps it
    host::BYTE unused6[2];
    host::LONG activity; // 0 and 18: none reported, 1: idle, anything else: busy
    host::WORD auxCode1;
    host::WORD auxCode2; // a command response releases the held status only while this is 0
    host::BYTE holdFlag; // non-zero: no owner classification, and updates from this record are refused
    host::BYTE unused17;
    host::WORD warningBits;
    host::BYTE gauge0;
    host::BYTE gauge1;
    host::BYTE gauge2;
    host::BYTE tonerLevel; // percent; above 100 shows as 100; 255 means not reported
    host::BYTE extra0;
    host::BYTE extra1;
    host::BYTE traySize[4];   // paper size codes of trays 1 to 4
    signed char trayLevel[4]; // paper levels in percent; negative: the tray is not installed
    host::BYTE extra2;
    char ownerHost[kOwnerHostSize]; // padded with NULs, not necessarily NUL-terminated
    host::BYTE locality;
};

inline constexpr host::BYTE kRecordValidMark = 1;
inline constexpr host::BYTE kRecordFormatTag = 0x62;

static_assert(sizeof(StatusRecord) == 100, "the status record is 100 bytes");
static_assert(offsetof(StatusRecord, statusCode) == 4);
static_assert(offsetof(StatusRecord, activity) == 8);
static_assert(offsetof(StatusRecord, auxCode1) == 12);
static_assert(offsetof(StatusRecord, auxCode2) == 14);
static_assert(offsetof(StatusRecord, holdFlag) == 16);
static_assert(offsetof(StatusRecord, warningBits) == 18);
static_assert(offsetof(StatusRecord, gauge0) == 20);
static_assert(offsetof(StatusRecord, tonerLevel) == 23);
static_assert(offsetof(StatusRecord, extra0) == 24);
static_assert(offsetof(StatusRecord, extra1) == 25);
static_assert(offsetof(StatusRecord, traySize) == 26);
static_assert(offsetof(StatusRecord, trayLevel) == 30);
static_assert(offsetof(StatusRecord, extra2) == 34);
static_assert(offsetof(StatusRecord, ownerHost) == 35);
static_assert(offsetof(StatusRecord, locality) == 99);

// Size codes above 0x80 (but 0xFE and 0xFF) carry a flag bit the views must not see.
void NormalizeTraySizes(StatusRecord& record);
