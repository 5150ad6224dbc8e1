// The texts of the sheet's items by their formatting type: codes, numbers, papers, memory, levels.
#include "sheet/SheetFormatter.h"

#include "host/base/module/Resource.h"
#include "sheet/DriverResources.h"
#include "sheet/SheetTexts.h"

#include <cstdio>

namespace {

// FormatItem chooses the conversion by the table entry's type and turns one item into its printed
// text. The codes and decimals are digit work on the value alone; strings come from the program's
// resources, and paper names and the memory limit from the driver's module through
// DriverResources. An empty optional tells the caller to skip the item, which is not the same as
// an empty text.
constexpr host::LONG kNoPaper = 0;
constexpr host::LONG kPaperNotSet = -2;
constexpr host::LONG kPaperUnknown = -1;
constexpr host::LONG kPaperMarkBit = 0x80;

// Going through DWORD first keeps the value at 32 bits where unsigned long is wider: -1 becomes
// 4294967295.
unsigned long Unsigned(host::LONG value) {
    return static_cast<host::DWORD>(value);
}

// A null pointer must not reach "%s", where its effect is undefined.
const char* OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// Installed memory gets "(Max)" when it is the largest the model takes.
std::string WithMemoryMark(std::string text, const SheetItem& item, const SheetFormatContext& context) {
    // The list is in KB and the item in MB: a largest size of 65536 gives 64, so 64 is marked and
    // 63 is not. Without a readable list there is no mark.
    const std::optional<host::DWORD> largest = LargestMemorySize(context.configPath, context.model);
    if (largest && static_cast<host::DWORD>(item.value) >= *largest / 1024)
        text += "(Max)";
    return text;
}

} // namespace

std::string DecimalText(const char* prefix, host::LONG value, const char* suffix) {
    char text[64];
    std::snprintf(text, sizeof text, "%s%lu%s", OrEmpty(prefix), Unsigned(value), OrEmpty(suffix));
    return text;
}

// Digits count from 0 at the left. 12345678 gives 7, 8 and 4, then 56 as hexadecimal 38:
// "IA78438". The seven digits of 1234567 end the code at "IA7".
std::string IaCode(host::LONG value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%lu", Unsigned(value));
    const std::string c = digits;
    std::string code = "IA";
    // Digits 6, 7 and 3, then digits 4 and 5 read as a number in hexadecimal; the code ends at the
    // first digit the value does not have.
    for (std::size_t index : {6u, 7u, 3u}) {
        if (index >= c.size())
            return code;
        code += c[index];
    }
    char hex[16];
    // Index 7 was found above, so digits 4 and 5 exist and stoul has a number to read.
    std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(std::stoul(c.substr(4, 2))));
    return code + hex;
}

std::string McCode(host::LONG value) {
    char text[16];
    // The remainder drops leading digits and the precision pads with zeros: 1234567 gives
    // "MC234567", 42 gives "MC000042".
    std::snprintf(text, sizeof text, "MC%.6lu", Unsigned(value) % 1000000);
    return text;
}

std::string JobCode(const char* prefix, host::LONG value, const char* suffix) {
    char text[64];
    // Here five digits remain: 1234567 gives 34567 and 42 gives 00042.
    std::snprintf(text, sizeof text, "%s%.5lu%s", OrEmpty(prefix), Unsigned(value) % 100000, OrEmpty(suffix));
    return text;
}

std::optional<std::string> PaperText(const std::string& configPath, host::LONG value) {
    if (value == kNoPaper || value == kPaperNotSet)
        return std::string("-");
    bool marked = false;
    // -1 has every bit set, 0x80 included, and would otherwise pass for a marked paper. A value of
    // 137 is paper 9 with the mark.
    if (value != kPaperUnknown && (value & kPaperMarkBit) != 0) {
        value &= ~kPaperMarkBit;
        marked = true;
    }
    std::string name;
    switch (FindPaperName(configPath, value, name)) {
    case PaperLookup::Found:
        return marked ? name + "." : name;
    case PaperLookup::NoMatch:
        return std::string(sheettext::kUnknownPaper);
    case PaperLookup::Unreadable:
        break;
    }
    return std::nullopt;
}

host::UINT GaugeStringId(host::LONG level) {
    // Running from the top down, each test needs only its lower bound: 60 fails 76 and passes 51.
    if (level >= 76)
        return sheettext::IDS_GAUGE_FULL;
    if (level >= 51)
        return sheettext::IDS_GAUGE_3;
    if (level >= 26)
        return sheettext::IDS_GAUGE_2;
    if (level >= 1)
        return sheettext::IDS_GAUGE_1;
    return sheettext::IDS_GAUGE_EMPTY;
}

std::optional<std::string> ProgramString(host::HINSTANCE program, host::UINT id) {
    char text[512] = {};
    // LoadStringA answers 0 for a missing string and for an empty one, so both count as none;
    // longer strings are cut to 511 bytes.
    if (host::LoadStringA(program, id, text, sizeof text) <= 0)
        return std::nullopt;
    return std::string(text);
}

std::optional<std::string> FormatItem(const SheetItemEntry& entry, const SheetItem& item,
                                      const SheetFormatContext& context) {
    switch (entry.type) {
    case kSheetText:
        return item.text;
    case kSheetDecimal: {
        std::string text = DecimalText(entry.prefix, item.value, entry.suffix);
        // Only the installed-memory item pays for loading the driver's module; other decimals stop
        // at the number.
        return item.id == kInstalledMemoryItem ? WithMemoryMark(std::move(text), item, context) : text;
    }
    case kSheetString:
        // Identifiers beyond the table's range name no string.
        if (item.value < 0 || item.value > 0xFFFF)
            return std::nullopt;
        return ProgramString(context.program, static_cast<host::UINT>(item.value));
    case kSheetPaper:
        return PaperText(context.configPath, item.value);
    case kSheetIaCode:
        return IaCode(item.value);
    case kSheetMcCode:
        return McCode(item.value);
    case kSheetJobCode:
        return JobCode(entry.prefix, item.value, entry.suffix);
    default:
        return std::nullopt; // the gauge and the notices are drawn; other types are not printed
    }
}
