// The spooler's printers in the machine's registry: adding, finding, listing and removing them.
#include "host/spooler/PrinterStore.h"

#include "host/base/CodePage.h"
#include "host/registry/Registry.h"
#include "host/registry/UniqueKey.h"
#include "host/spooler/Spooler.h"

namespace host {

namespace {

constexpr const char* kPrintersKey = "System\\CurrentControlSet\\Control\\Print\\Printers";

// Asks for the size first, then reads into a string of that size. A value that is missing, is not
// REG_SZ, or no longer fits at the second call gives an empty string, so callers cannot tell these
// cases from a value that is really empty.
std::string ReadString(HKEY key, const char* name) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return {};
    std::string value(size, '\0');
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(value.data()), &size) !=
        ERROR_SUCCESS)
        return {};
    // The stored size counts the terminating null: "LPT1:" arrives as 6 bytes and must end up as 5
    // characters, or later comparisons and joins would carry a hidden null.
    value.resize(size);
    while (!value.empty() && value.back() == '\0')
        value.pop_back();
    return value;
}

// A value of another type or wider than four bytes yields 0, the same answer as a missing one.
DWORD ReadDword(HKEY key, const char* name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = 0;
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        return 0;
    return value;
}

// REG_SZ data includes its terminator, hence the extra byte; ReadString strips it again.
LONG WriteString(HKEY key, const char* name, const std::string& value) {
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1));
}

LONG WriteDword(HKEY key, const char* name, DWORD value) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

} // namespace

bool IsValidPrinterName(const std::string& name) {
    if (name.empty())
        return false;
    for (const char* p = name.c_str(); *p != '\0'; p = CharNextA(p)) {
        if (*p == '\\')
            return false;
    }
    return true;
}

bool ReadPrinter(const std::string& name, PrinterRecord& record) {
    if (!IsValidPrinterName(name))
        return false;
    UniqueKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kPrintersKey) + "\\" + name).c_str(), 0, KEY_READ,
                      key.put()) != ERROR_SUCCESS)
        return false;
    record.name = ReadString(key.get(), "Name");
    if (record.name.empty())
        record.name = name;
    record.port = ReadString(key.get(), "Port");
    record.driver = ReadString(key.get(), "Printer Driver");
    record.processor = ReadString(key.get(), "Print Processor");
    record.datatype = ReadString(key.get(), "Datatype");
    record.share = ReadString(key.get(), "Share Name");
    record.comment = ReadString(key.get(), "Description");
    record.location = ReadString(key.get(), "Location");
    record.attributes = ReadDword(key.get(), "Attributes");
    record.status = ReadDword(key.get(), "Status");
    return true;
}

std::vector<PrinterRecord> ListPrinters() {
    std::vector<PrinterRecord> printers;
    UniqueKey list;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPrintersKey, 0, KEY_READ, list.put()) != ERROR_SUCCESS)
        return printers;
    for (DWORD index = 0;; ++index) {
        char name[MAX_PATH + 1];
        // The call overwrites length with the length of the name found, so it has to be set back
        // to the full buffer size on each pass.
        DWORD length = sizeof name;
        if (RegEnumKeyExA(list.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        PrinterRecord record;
        // A printer deleted between the enumeration and this read is skipped and does not end the
        // list.
        if (ReadPrinter(name, record))
            printers.push_back(std::move(record));
    }
    return printers;
}

LONG CreatePrinter(const PrinterRecord& record) {
    if (!IsValidPrinterName(record.name))
        return ERROR_INVALID_PRINTER_NAME;
    UniqueKey key;
    DWORD disposition = 0;
    const LONG created =
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kPrintersKey) + "\\" + record.name).c_str(), 0,
                        nullptr, 0, KEY_ALL_ACCESS, nullptr, key.put(), &disposition);
    if (created != ERROR_SUCCESS)
        return created;
    if (disposition != REG_CREATED_NEW_KEY)
        return ERROR_PRINTER_ALREADY_EXISTS;
    LONG result = WriteString(key.get(), "Name", record.name);
    for (const auto& [name, value] : {std::pair<const char*, const std::string*>{"Port", &record.port},
                                      {"Printer Driver", &record.driver},
                                      {"Print Processor", &record.processor},
                                      {"Datatype", &record.datatype},
                                      {"Share Name", &record.share},
                                      {"Description", &record.comment},
                                      {"Location", &record.location}}) {
        if (result == ERROR_SUCCESS)
            result = WriteString(key.get(), name, *value);
    }
    if (result == ERROR_SUCCESS)
        result = WriteDword(key.get(), "Attributes", record.attributes);
    if (result == ERROR_SUCCESS)
        result = WriteDword(key.get(), "Status", record.status);
    return result;
}

bool RemovePrinter(const std::string& name) {
    if (!IsValidPrinterName(name))
        return false;
    UniqueKey list;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPrintersKey, 0, KEY_ALL_ACCESS, list.put()) != ERROR_SUCCESS)
        return false;
    return RegDeleteKeyA(list.get(), name.c_str()) == ERROR_SUCCESS;
}

bool SetPrinterPaused(const std::string& name, bool paused) {
    if (!IsValidPrinterName(name))
        return false;
    UniqueKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kPrintersKey) + "\\" + name).c_str(), 0,
                      KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS)
        return false;
    DWORD status = ReadDword(key.get(), "Status");
    status = paused ? (status | PRINTER_STATUS_PAUSED) : (status & ~PRINTER_STATUS_PAUSED);
    return WriteDword(key.get(), "Status", status) == ERROR_SUCCESS;
}

std::vector<BYTE> ReadPrinterBinary(const std::string& name, const char* value) {
    UniqueKey key;
    if (!IsValidPrinterName(name) ||
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kPrintersKey) + "\\" + name).c_str(), 0, KEY_READ,
                      key.put()) != ERROR_SUCCESS)
        return {};
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExA(key.get(), value, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_BINARY)
        return {};
    std::vector<BYTE> bytes(size);
    if (RegQueryValueExA(key.get(), value, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS)
        return {};
    bytes.resize(size);
    return bytes;
}

bool WritePrinterBinary(const std::string& name, const char* value, const std::vector<BYTE>& bytes) {
    UniqueKey key;
    if (!IsValidPrinterName(name) ||
        RegOpenKeyExA(HKEY_LOCAL_MACHINE, (std::string(kPrintersKey) + "\\" + name).c_str(), 0,
                      KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS)
        return false;
    return RegSetValueExA(key.get(), value, 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())) ==
           ERROR_SUCCESS;
}

} // namespace host
