// The settings file another component writes for one status sheet: where the driver is, which
// printer, which model, and the items to print.
//
// Layout (little-endian): char[260] driver configuration path; char[260] printer name; u32 number of
// items; u16 model identifier; the items; then the driver's private settings up to the end of the file.
// An item is i32 identifier, i32 value; a negative identifier marks a text item whose value is the
// length L of the text that follows (8 + L bytes in all).
#pragma once

#include "host/base/WinTypes.h"

#include <string>
#include <vector>

struct SheetItem {
    host::LONG id = 0;
    host::LONG value = 0;
    std::string text; // text items: at most L - 1 characters of their L bytes, up to a NUL
};

class SheetSettings {
public:
    static constexpr std::size_t kNameSize = 260;
    static constexpr std::size_t kItemsOffset = 526;

    enum class ReadResult {
        Read,      // the file holds a whole settings block
        NotOpened, // the file cannot be opened: nothing is printed, and it is left alone
        Unreadable // it cannot be read, or is shorter than the header, or its items run past its end
    };

    // Opens the file for reading with read sharing (created when missing, read sequentially) and
    // reads it whole.
    ReadResult Read(host::LPCSTR path);
    // The same from bytes already read.
    ReadResult Parse(const std::vector<host::BYTE>& bytes);

    std::string configPath;
    std::string printerName;
    host::DWORD itemCount = 0;
    host::WORD model = 0;
    std::vector<SheetItem> items;
    std::vector<host::BYTE> driverPrivate;
};
