// The built-in tables that give every status number its meaning: status rows, classes (pictures and
// icons), overlays, notification types and channels. They never change.
#pragma once

#include "host/base/WinTypes.h"

#include <cstddef>

// One row of the status table: thirteen 32-bit columns.
struct StatusRow {
    host::DWORD kind;     // channel kind: 1 decoded printer statuses, 0 internal statuses
    host::DWORD statusNo; // the lower bound of a range row
    host::DWORD auxValue; // range row: upper bound (low 16 bits); chained row: warning bits << 16
    host::DWORD rowFlags;
    host::DWORD traceType; // equal to notifyType; only traced
    host::DWORD notifyType;
    host::DWORD titleTextId;
    host::DWORD messageTextId;
    host::DWORD classId;
    host::DWORD detailBits; // bit n: detail entry n + 1 exists
    host::DWORD flags;
    host::DWORD reserved;
    host::DWORD soundId; // 0: no sound
};
static_assert(sizeof(StatusRow) == 13 * 4);

// `rowFlags`
inline constexpr host::DWORD kRowRange = 0x1;
inline constexpr host::DWORD kRowChained = 0x20;

// `flags`
inline constexpr host::DWORD kFlagNumberedTitle = 0x4; // the title is formatted with the status number
inline constexpr host::DWORD kFlagControlButton1 = 0x20000;
inline constexpr host::DWORD kFlagControlButton2 = 0x40000;
inline constexpr host::DWORD kFlagControlButton3 = 0x80000;
inline constexpr host::DWORD kFlagControlButtons =
    kFlagControlButton1 | kFlagControlButton2 | kFlagControlButton3;
inline constexpr host::DWORD kFlagNoAutoCancel = 0x200000;
inline constexpr host::DWORD kFlagKeepStatusAfterCommand = 0x400000;
inline constexpr host::DWORD kFlagAutoPrinterCommand1 = 0x1000000;
inline constexpr host::DWORD kFlagAutoPrinterCommand2 = 0x2000000;
inline constexpr host::DWORD kFlagAutoThreadCommand1 = 0x4000000;
inline constexpr host::DWORD kFlagAutoThreadCommand2 = 0x8000000;
inline constexpr host::DWORD kFlagConsumablesWarning = 0x20000000;

// `notifyType`
inline constexpr host::DWORD kNotifyNone = 1;
inline constexpr host::DWORD kNotifyBusy = 999;
inline constexpr host::DWORD kNotifyWarning = 4;
inline constexpr host::DWORD kNotifyWarning7 = 7;
inline constexpr host::DWORD kNotifyWarning9 = 9;
inline constexpr host::DWORD kNotifyCommError = 11;
inline constexpr host::DWORD kNotifyError = 12;
inline constexpr host::DWORD kNotifyCommError14 = 14;

// Severities of the notification-type table.
inline constexpr host::DWORD kSeverityNone = 0;
inline constexpr host::DWORD kSeverityError = 1;
inline constexpr host::DWORD kSeverityWarning = 2;

// Status numbers the status thread sets when it has no block to decode.
inline constexpr host::DWORD kInternalStatusStarting = 10;
inline constexpr host::DWORD kInternalStatusUnreachable = 20;
inline constexpr host::DWORD kInternalStatusNotConfirmed = 30;
inline constexpr host::DWORD kInternalStatusError = 40;

// Pseudo-status numbers the decoder makes, and the statuses the queries single out.
inline constexpr host::DWORD kStatusOtherJobBusy = 1;
inline constexpr host::DWORD kStatusOtherJob = 2;
inline constexpr host::DWORD kStatusOtherJobError = 3;
inline constexpr host::DWORD kStatusJobMode = 4;
inline constexpr host::DWORD kStatusPrinterStatus16 = 16;
inline constexpr host::DWORD kStatusReady = 1000;
inline constexpr host::DWORD kStatusPrinting = 1002;
inline constexpr host::DWORD kStatusSuspended = 1006;
inline constexpr host::DWORD kStatusOtherJobReady = 1012;

// Channel kinds and the status channel.
inline constexpr host::DWORD kChannelKindInternal = 0;
inline constexpr host::DWORD kChannelKindStatus = 1;
inline constexpr host::DWORD kStatusChannel = 0x10000006;

// clang-format off
inline constexpr StatusRow kStatusTable[] = {
//   kind  statusNo  auxValue  rowFlags  trace notify title  message class detail flags       res sound
    {1,    1000,     0,        0,        1,    1,     3005,  3041,   1,    0,     0,          0,  0},
    {1,    1002,     0,        0,        999,  999,   3006,  3042,   1,    0,     0,          0,  0},
    {1,    1006,     0,        0,        1,    1,     3007,  3043,   1,    0,     0,          0,  0},
    {1,    1007,     0,        0,        1,    1,     3008,  3044,   1,    0,     0,          0,  0},
    {1,    1009,     0,        0,        999,  999,   3009,  3045,   1,    0,     0,          0,  0},
    {1,    1012,     0,        0,        1,    1,     3010,  3046,   1,    0,     0,          0,  0},
    {1,    1016,     0,        0,        1,    1,     3011,  3047,   1,    0,     0,          0,  0},
    {1,    2004,     0,        0,        4,    4,     3012,  3048,   2,    0,     0,          0,  7011},
    {1,    2568,     0,        0,        4,    4,     3013,  3049,   2,    0,     0,          0,  7011},
    {1,    2571,     0x200000, 0x20,     9,    9,     3014,  3050,   3,    0x1,   0x20000000, 0,  7011},
    {1,    2571,     0x400000, 0x20,     7,    7,     3015,  3051,   3,    0x1,   0x20000000, 0,  7011},
    {1,    3000,     0,        0,        12,   12,    3016,  3052,   4,    0,     0xA0000,    0,  7010},
    {1,    3001,     0,        0,        12,   12,    3017,  3053,   4,    0,     0xC0000,    0,  7010},
    {1,    3002,     0,        0,        12,   12,    3018,  3054,   4,    0,     0xC0000,    0,  7010},
    {1,    3003,     0,        0,        12,   12,    3019,  3055,   4,    0,     0xC0000,    0,  7010},
    {1,    4002,     0,        0,        12,   12,    3020,  3056,   5,    0,     0,          0,  7004},
    {1,    4005,     0,        0,        12,   12,    3021,  3057,   4,    0,     0,          0,  7010},
    {1,    4008,     0,        0,        12,   12,    3022,  3058,   6,    0x2,   0,          0,  7003},
    {1,    4009,     0,        0,        12,   12,    3023,  3059,   7,    0x8,   0,          0,  7003},
    {1,    4010,     0,        0,        12,   12,    3024,  3060,   8,    0,     0,          0,  7001},
    {1,    4012,     0,        0,        12,   12,    3025,  3061,   9,    0x4,   0,          0,  7003},
    {1,    4013,     0,        0,        12,   12,    3026,  3062,   8,    0,     0,          0,  7001},
    {1,    4049,     0,        0,        12,   12,    3027,  3063,   10,   0x1,   0,          0,  7010},
    {1,    4065,     0,        0,        12,   12,    3028,  3064,   10,   0x1,   0,          0,  7006},
    {1,    4084,     0,        0,        12,   12,    3029,  3065,   10,   0x1,   0,          0,  7006},
    {1,    4230,     0,        0,        12,   12,    3030,  3066,   10,   0x1,   0,          0,  7006},
    {1,    6000,     6999,     0x1,      12,   12,    3031,  3067,   4,    0,     0x5000004,  0,  7010},
    {1,    4,        0,        0,        12,   12,    3032,  3068,   4,    0,     0x480000,   0,  7010},
    {1,    3,        0,        0,        12,   12,    3033,  3069,   2,    0,     0,          0,  7010},
    {1,    1,        0,        0,        1,    1,     3034,  3070,   1,    0,     0,          0,  0},
    {1,    2,        0,        0,        12,   12,    3035,  3071,   2,    0,     0x200000,   0,  7010},
    {1,    0,        0,        0,        12,   12,    3036,  3072,   4,    0,     0,          0,  7010},
    {0,    20,       0,        0,        11,   11,    3037,  3073,   11,   0,     0,          0,  7009},
    {0,    30,       0,        0,        14,   14,    3038,  3074,   11,   0,     0,          0,  7009},
    {0,    40,       0,        0,        12,   12,    3039,  3075,   4,    0,     0,          0,  7010},
    {0,    10,       0,        0,        1,    1,     3040,  3076,   1,    0,     0,          0,  0},
    {0,    0,        0,        0,        11,   11,    3037,  3073,   11,   0,     0,          0,  7009},
};
// clang-format on
inline constexpr int kStatusTableRows = static_cast<int>(sizeof(kStatusTable) / sizeof(kStatusTable[0]));
inline constexpr int kStatusTableEndRow = kStatusTableRows - 1; // also the row of internal status 0
static_assert(kStatusTableRows == 37);

// One entry of the class table: the pictures and icons of a status class.
struct StatusClassEntry {
    host::DWORD classId; // 0 ends the table
    host::DWORD pictureId;
    host::DWORD always1; // 1 in every entry; nothing reads it
    host::DWORD iconId;
    host::DWORD overlayBits;
    host::DWORD iconFlags;
};
static_assert(sizeof(StatusClassEntry) == 6 * 4);

// `iconFlags`
inline constexpr host::DWORD kIconAlternates = 0x1;          // alternates with icon kAlternateIconId
inline constexpr host::DWORD kIconConsumablesPair = 0x10000; // the two-icon consumables display
inline constexpr host::DWORD kAlternateIconId = 765;

// clang-format off
inline constexpr StatusClassEntry kClassTable[] = {
    {1,  6001, 1, 5000, 0,         0},
    {2,  6002, 1, 5008, 0,         0x1},
    {3,  6002, 1, 5003, 0,         0x10001},
    {4,  6000, 1, 5008, 0,         0x1},
    {5,  6000, 1, 5001, 0x2000000, 0x1},
    {6,  6000, 1, 5006, 0x40,      0x1},
    {7,  6000, 1, 5006, 0x80000,   0x1},
    {8,  6000, 1, 5004, 0,         0x1},
    {9,  6000, 1, 5006, 0x2000000, 0x1},
    {10, 6000, 1, 5003, 0,         0x10001},
    {11, 6000, 1, 5002, 0,         0x1},
    {0,  0,    0, 0,    0,         0},
};
// clang-format on

// Overlay pictures by the bit of `overlayBits` they stand for, keyed by bit number + 1; key 0 ends it.
struct StatusOverlayEntry {
    host::DWORD bitKey;
    host::DWORD pictureId;
};
inline constexpr StatusOverlayEntry kOverlayTable[] = {{7, 5015}, {26, 5034}, {20, 5028}, {0, 0}};

// Notification types: text -1 marks a type that is always notified and not offered to the user.
struct NotifyTypeEntry {
    host::LONG textId; // 0 ends the table
    host::DWORD notifyType;
    host::DWORD severity;
};
inline constexpr host::LONG kAlwaysNotifiedText = -1;
inline constexpr NotifyTypeEntry kNotifyTypeTable[] = {
    {-1, 12, 1}, {3000, 11, 1}, {3001, 14, 1}, {3002, 4, 2}, {3003, 7, 2}, {3004, 9, 2}, {0, 0, 0},
};

// Channels by kind; kind 0 ends the table.
struct StatusChannelEntry {
    host::DWORD channelKind;
    host::DWORD channel;
};
inline constexpr StatusChannelEntry kChannelTable[] = {{kChannelKindStatus, kStatusChannel}, {0, 0}};

// The class entry of `classId`, or null.
const StatusClassEntry* FindClassEntry(host::DWORD classId);
// The notification-type entry of `notifyType`, or null.
const NotifyTypeEntry* FindNotifyType(host::DWORD notifyType);
// The overlay picture for bit number `bit` (0 to 31) of `overlayBits`; 0 when the bit has none.
host::DWORD GetOverlayPicture(unsigned bit);

// The kind of `channel`: 1 for the status channel, 0 for any other channel and for none (0).
host::DWORD GetChannelKind(host::DWORD channel);
// The channel that serves `kind` (the status channel for 1, none for 0).
host::DWORD GetChannelOfKind(host::DWORD kind);
// The channel of channel-table entry `i` for i = 0 or 1; 0 otherwise.
host::DWORD GetStatusChannel(int i);

// The notifyType of the n-th type offered to the user (text not -1), storing its text id in `textId`;
// 0 (and textId 0) past the end.
host::DWORD GetNotifyItem(int n, host::LONG* textId);
// The notifyType of the n-th always-notified type; 0 past the end.
host::DWORD GetAlwaysNotifiedType(int n);
// Whether `notifyType` is one of the always-notified types.
bool IsAlwaysNotifiedType(host::DWORD notifyType);
