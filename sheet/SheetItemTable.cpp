// The item tables: where and how each item of the settings file is printed, per model.
#include "sheet/SheetItemTable.h"

#include "sheet/SheetTexts.h"

namespace {

// Both tables end with the footer line and the notices.
constexpr SheetItemEntry kTableB[] = {
    {512, 2840, 1296, kSheetString, nullptr, nullptr},              // power saving
    {768, 2840, 1426, kSheetPaper, nullptr, nullptr},               // multi-purpose tray paper size
    {2560, 2840, 1556, kSheetPaper, nullptr, nullptr},              // cassette paper size
    {3072, 2840, 1686, kSheetString, nullptr, nullptr},             // automatic paper-source selection
    {3328, 2840, 1816, kSheetString, nullptr, nullptr},             // toner-replacement error display
    {1536, 2840, 1946, kSheetDecimal, nullptr, sheettext::kSheets}, // total printed pages
    {1792, 2840, 2076, kSheetDecimal, nullptr, "MB"},               // installed memory
    {256, 2840, 2206, kSheetString, nullptr, nullptr},              // communication mode
    {5376, 2840, 2336, kSheetString, nullptr, nullptr},             // interface
    {1024, 2840, 2596, kSheetGauge, nullptr, nullptr},              // toner level
    {6144, 0, 0, kSheetNotices, nullptr, nullptr},
    {2304, 190, 5916, kSheetIaCode, nullptr, nullptr},
    {8448, 456, 5916, kSheetJobCode, "J", nullptr},
    {8192, 722, 5916, kSheetDecimal, "IC", nullptr},
    {5888, 950, 5916, kSheetMcCode, nullptr, nullptr},
    {-1, 1292, 5916, kSheetText, nullptr, nullptr},
};

// Against table B this layout has no rows for items 2560 and 3072 and adds a second gauge, item
// 1280, so the rows after the paper size sit higher. Rows are 130 apart, with a gap of 260 before
// the first gauge. The notices entry has position 0, 0 because each notice brings its own.
constexpr SheetItemEntry kTableA[] = {
    {512, 2840, 1296, kSheetString, nullptr, nullptr},
    {768, 2840, 1426, kSheetPaper, nullptr, nullptr},
    {3328, 2840, 1556, kSheetString, nullptr, nullptr},
    {1536, 2840, 1686, kSheetDecimal, nullptr, sheettext::kSheets},
    {1792, 2840, 1816, kSheetDecimal, nullptr, "MB"},
    {256, 2840, 1946, kSheetString, nullptr, nullptr},
    {5376, 2840, 2076, kSheetString, nullptr, nullptr},
    {1024, 2840, 2336, kSheetGauge, nullptr, nullptr},
    {1280, 2840, 2466, kSheetGauge, nullptr, nullptr},
    {6144, 0, 0, kSheetNotices, nullptr, nullptr},
    {2304, 190, 5916, kSheetIaCode, nullptr, nullptr},
    {8448, 456, 5916, kSheetJobCode, "J", nullptr},
    {8192, 722, 5916, kSheetDecimal, "IC", nullptr},
    {5888, 950, 5916, kSheetMcCode, nullptr, nullptr},
    {-1, 1292, 5916, kSheetText, nullptr, nullptr},
};

} // namespace

std::vector<SheetItemEntry> NewItemTable(host::WORD model) {
    if (model == kModelWithTableB)
        return {std::begin(kTableB), std::end(kTableB)};
    return {std::begin(kTableA), std::end(kTableA)};
}

// The pointer leads into the caller's vector, so a change to x is seen by the next search for the
// same identifier. It holds only while the vector is neither resized nor destroyed. An identifier
// in neither layout, such as -5, gives null.
SheetItemEntry* FindItemEntry(std::vector<SheetItemEntry>& table, host::LONG id) {
    for (SheetItemEntry& entry : table)
        if (entry.id == id)
            return &entry;
    return nullptr;
}
