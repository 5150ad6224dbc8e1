// Looking up a paper's entry in a copy of the driver's paper-size table.
#include "render/drvkeys/LookupPaper.h"

#include "render/drvkeys/LittleEndian.h"

namespace drvkeys {

namespace {

// Offsets inside one entry.
constexpr std::size_t kId = 0, kValueA = 2, kValueB = 4, kValueC = 6, kValueD = 8, kWidth = 10, kHeight = 12,
                      kFieldE = 14, kFieldF = 24, kValueG = 34, kValueH = 38;
static_assert(kValueH + 4 == kPaperEntrySize, "a paper entry is 42 bytes");

// Walks the entries in file order, so with duplicate identifiers the first one hides the others.
// Entry 2 starts at 6 + 2 * 42 = 90. No size is passed in, so the header's count is the only bound
// and the caller must supply a table that really holds that many entries.
const host::BYTE* FindEntry(const host::BYTE* table, host::WORD paper) {
    const host::DWORD count = ReadU32(table, 0);
    const host::BYTE* entry = table + kPaperTableHeaderSize;
    for (host::DWORD i = 0; i < count; ++i, entry += kPaperEntrySize) {
        if (ReadU16(entry, kId) == paper)
            return entry;
    }
    return nullptr;
}

} // namespace

// The addresses answered for kinds 3 to 5 point into `table` itself, so they last only as long as
// the caller's copy does.
host::ULONG_PTR LookupPaper(const void* table, host::WORD paper, host::WORD kind, host::WORD resolution) {
    if (table == nullptr || kind > kPaperValueH)
        return 0;
    const auto* bytes = static_cast<const host::BYTE*>(table);
    const host::BYTE* entry = FindEntry(bytes, paper);
    if (entry == nullptr)
        return 0;
    switch (kind) {
    case kPaperValuesCD:
        // Widened to an unsigned 32-bit value before the shift; a plain WORD would promote to int,
        // and a value from 0x8000 up would reach the sign bit.
        return host::DWORD{ReadU16(entry, kValueC)} << 16 | ReadU16(entry, kValueD);
    case kPaperValueB:
        return ReadU16(entry, kValueB);
    case kPaperPixelSize: {
        const host::DWORD units = ReadU16(bytes, 4);
        // A table without units has no pixel size; answering 0 beats dividing by zero.
        if (units == 0)
            return 0;
        // Multiplying before dividing keeps the precision: 2550 at 600 dpi and 300 units gives
        // 5100. The largest product, 65535 * 65535, still fits in 32 unsigned bits.
        const host::DWORD width = host::DWORD{ReadU16(entry, kWidth)} * resolution / units;
        const host::DWORD height = host::DWORD{ReadU16(entry, kHeight)} * resolution / units;
        return static_cast<host::DWORD>(width << 16 | height);
    }
    case kPaperFieldE:
        return reinterpret_cast<host::ULONG_PTR>(entry + kFieldE);
    case kPaperFieldF:
        return reinterpret_cast<host::ULONG_PTR>(entry + kFieldF);
    case kPaperEntry:
        return reinterpret_cast<host::ULONG_PTR>(entry);
    case kPaperValueA:
        return ReadU16(entry, kValueA);
    case kPaperValueG:
        return ReadU32(entry, kValueG);
    default:
        return ReadU32(entry, kValueH);
    }
}

} // namespace drvkeys
