// The texts of the items, by the formatting type of their table entry.
#pragma once

#include "sheet/SheetItemTable.h"
#include "sheet/SheetSettings.h"

#include <optional>
#include <string>

struct SheetFormatContext {
    host::HINSTANCE program = nullptr; // the module with the program's string table
    std::string configPath;            // the driver configuration file
    host::WORD model = 0;
};

// The text to write for an item, or none when the item is skipped. The gauge and the notices are drawn
// rather than written (SheetDrawing.h): none for them too.
std::optional<std::string> FormatItem(const SheetItemEntry& entry, const SheetItem& item,
                                      const SheetFormatContext& context);

// The pieces, for the types that need no resources.
std::string IaCode(host::LONG value);                                              // type 4
std::string McCode(host::LONG value);                                              // type 7
std::string JobCode(const char* prefix, host::LONG value, const char* suffix);     // type 10
std::string DecimalText(const char* prefix, host::LONG value, const char* suffix); // type 1
// The paper name of a value (type 3): "-" for 0 and -2; a name with "." when bit 0x80 marked it; "不明"
// when no paper has that number; none when the driver's table or the name cannot be read.
std::optional<std::string> PaperText(const std::string& configPath, host::LONG value);
// The gauge's string for a level (type 6).
host::UINT GaugeStringId(host::LONG level);
// A string of the program's table; none when it has none.
std::optional<std::string> ProgramString(host::HINSTANCE program, host::UINT id);
