// The spooler's printers, kept in the machine's registry so that every process sees them.
#pragma once

#include "host/base/WinTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace host {

struct PrinterRecord {
    std::string name;
    std::string port;
    std::string driver;
    std::string processor = "WinPrint";
    std::string datatype = "RAW";
    std::string share;
    std::string comment;
    std::string location;
    DWORD attributes = 0;
    DWORD status = 0; // PRINTER_STATUS_PAUSED ...
    std::optional<DWORD> jobCount; // the jobs queued, when the store knows it without listing them
};

// Whether name can name a printer: not empty and without a backslash. In a double-byte code page (932) a
// trail byte of the value 0x5C is part of its character, not a backslash, as on Windows.
bool IsValidPrinterName(const std::string& name);
// The printer of that name (without regard to case); false when there is none.
bool ReadPrinter(const std::string& name, PrinterRecord& record);
// Every printer, in name order.
std::vector<PrinterRecord> ListPrinters();
// Adds a printer: ERROR_SUCCESS, ERROR_PRINTER_ALREADY_EXISTS, or the registry's error.
LONG CreatePrinter(const PrinterRecord& record);
bool RemovePrinter(const std::string& name);
bool SetPrinterPaused(const std::string& name, bool paused);
// A binary value of the printer's key (empty when it has none), and writing one.
std::vector<BYTE> ReadPrinterBinary(const std::string& name, const char* value);
bool WritePrinterBinary(const std::string& name, const char* value, const std::vector<BYTE>& bytes);

} // namespace host
