// Look-ups in a copy of the driver's paper-size table resource (type 513).
#pragma once

#include "host/base/WinTypes.h"

namespace drvkeys {

// The paper-size table: u32 entry count, u16 units per inch, then 42-byte entries.
inline constexpr host::WORD kPaperSizeTableType = 513;
inline constexpr host::WORD kPaperSizeTableName = 1025;
inline constexpr std::size_t kPaperTableHeaderSize = 6;
inline constexpr std::size_t kPaperEntrySize = 42;

// What LookupPaper answers about the entry of a paper.
enum PaperKind : host::WORD {
    kPaperValuesCD = 0,  // (value C << 16) | value D
    kPaperValueB = 1,    //
    kPaperPixelSize = 2, // (width * dpi / units) << 16 | (height * dpi / units), truncated quotients
    kPaperFieldE = 3,    // address of the entry's 10-byte field E
    kPaperFieldF = 4,    // address of the entry's 10-byte field F
    kPaperEntry = 5,     // address of the entry
    kPaperValueA = 6,    //
    kPaperValueG = 7,    //
    kPaperValueH = 8,    //
};

// Answers `kind` for the first entry whose identifier equals `paper` (compared as 16 bits); 0 for a null
// table, a kind above 8, or no matching entry. Kind 2 also answers 0 for a table of 0 units per inch.
// The result is pointer-wide so that kinds 3 to 5 hold an address in either build.
host::ULONG_PTR LookupPaper(const void* table, host::WORD paper, host::WORD kind, host::WORD resolution);

} // namespace drvkeys
