// Where and how each item of the settings file is printed: the item tables.
//
// Positions are device pixels of a 600 dpi page. An item found in the table is printed at its entry,
// and the entry's x then moves on by the printed width + 60, so that further items with the same
// identifier continue to the right: each run takes a fresh copy of its table.
#pragma once

#include "host/base/WinTypes.h"

#include <vector>

// How an item's value becomes text.
enum SheetItemType : int {
    kSheetText = 0,     // the text item's own text
    kSheetDecimal = 1,  // prefix, unsigned decimal, suffix ("(Max)" for installed memory at its largest)
    kSheetString = 2,   // the program's string whose identifier is the value
    kSheetPaper = 3,    // the paper name from the driver's paper-size table
    kSheetIaCode = 4,   // "IA" + digits 6, 7, 3 and digits 4-5 as hexadecimal
    kSheetGauge = 6,    // the level gauge
    kSheetMcCode = 7,   // "MC" + the last six digits
    kSheetNotices = 8,  // the consumables notices of the bits in the value
    kSheetJobCode = 10, // prefix, the last five digits, suffix
};

struct SheetItemEntry {
    host::LONG id;
    host::LONG x;
    host::LONG y;
    int type;
    const char* prefix; // null: none
    const char* suffix; // null: none
};

inline constexpr host::WORD kModelWithTableB = 108;
inline constexpr host::LONG kInstalledMemoryItem = 1792;
inline constexpr host::LONG kItemSpacing = 60;

// A fresh copy of the model's table: table B for model 108, table A for every other.
std::vector<SheetItemEntry> NewItemTable(host::WORD model);
// The first entry with that identifier, or null.
SheetItemEntry* FindItemEntry(std::vector<SheetItemEntry>& table, host::LONG id);
