// Accepting or rejecting a printer's given port against the port the spooler knows.
#include "monitor/startup/ChkPrinterPort.h"

#include "host/base/Profile.h"
#include "host/spooler/Spooler.h"

#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Decides whether the port given for a printer agrees with the one the spooler reports. The tests
// run in a fixed order and the first that applies settles the answer. On a match the caller's
// buffer is normalised to the spooler's spelling, while the early acceptances leave it untouched.
bool SpoolerPort(const char* printerName, std::string& port) {
    host::HANDLE printer = nullptr;
    if (!host::OpenPrinterA(printerName, &printer, nullptr))
        return false;
    bool read = false;
    host::DWORD needed = 0;
    // Called without a buffer just to learn the size, which covers the structure and the strings
    // it points to.
    host::GetPrinterA(printer, 2, nullptr, 0, &needed);
    std::vector<host::BYTE> buffer(needed);
    if (needed > 0 && host::GetPrinterA(printer, 2, buffer.data(), needed, &needed)) {
        const auto& info = *reinterpret_cast<const host::PRINTER_INFO_2A*>(buffer.data());
        port = info.pPortName != nullptr ? info.pPortName : "";
        read = true;
    }
    host::ClosePrinter(printer);
    return read;
}

int Accept(char* port, host::DWORD size, const std::string& spoolerPort) {
    // A name that does not fit with its NUL leaves the given port in place, yet the port is still
    // accepted.
    if (spoolerPort.size() + 1 <= size)
        std::memcpy(port, spoolerPort.c_str(), spoolerPort.size() + 1);
    return 1;
}

// The second comma-separated field of the printer's "PrinterPorts" line in win.ini.
std::string PrinterPortsField(const char* printer) {
    char line[512] = {};
    host::GetProfileStringA("PrinterPorts", printer, "", line, sizeof line);
    const std::string text = line;
    const auto first = text.find(',');
    if (first == std::string::npos)
        return {};
    const auto second = text.find(',', first + 1);
    // "winspool,Ne01:,15,45" gives "Ne01:"; without a second comma the rest of the line is taken.
    return text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

} // namespace

int ChkPrinterPort(const char* printer, char* port, host::DWORD size) {
    if (port == nullptr)
        return 0;
    if (strncasecmp(port, "FILE:", 5) == 0)
        return 0;
    if (printer == nullptr || *printer == '\0')
        return 1;
    std::string spooler;
    if (!SpoolerPort(printer, spooler))
        return 1; // a printer that cannot be looked at keeps its port
    const std::string given = port;
    // The empty check keeps an empty port from matching the empty field of a printer without a
    // line.
    if (!given.empty() && strcasecmp(PrinterPortsField(printer).c_str(), given.c_str()) == 0)
        return Accept(port, size, spooler);
    if (given.size() >= 3 && strncasecmp(given.c_str(), "Ne", 2) == 0 && given.back() == ':')
        return Accept(port, size, spooler);
    if (strcasecmp(given.c_str(), spooler.c_str()) == 0)
        return Accept(port, size, spooler);
    if (spooler.empty() || spooler.back() != ':')
        return 0;
    // Last chance, a missing colon: given "LPT1" matches the spooler's "LPT1:" and is rewritten to
    // it.
    if (strcasecmp(given.c_str(), spooler.substr(0, spooler.size() - 1).c_str()) == 0)
        return Accept(port, size, spooler);
    return 0;
}
