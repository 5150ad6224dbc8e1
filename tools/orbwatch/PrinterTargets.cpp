// Finds the printers to watch in the spooler and in a device file.
#include "tools/orbwatch/PrinterTargets.h"

#include "host/spooler/Spooler.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

// Builds the watch list from two sources, the spooler's local printers and a text file of ports,
// and merges them in a map keyed by name. The map gives both the name order and the absence of
// duplicates; since emplace never replaces an entry, the spooler printers, entered first, win over
// listed devices.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<PrinterTarget> SpoolerPrinters() {
    host::DWORD needed = 0, count = 0;
    // Asks for the size only; the buffer for the second call must hold the structures and the
    // strings they point to.
    host::EnumPrintersA(host::PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    if (needed == 0)
        return {};
    std::vector<host::BYTE> buffer(needed);
    if (!host::EnumPrintersA(host::PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count))
        return {};
    std::vector<PrinterTarget> printers;
    const auto* info = reinterpret_cast<const host::PRINTER_INFO_2A*>(buffer.data());
    for (host::DWORD i = 0; i < count; ++i) {
        if (info[i].pPrinterName == nullptr)
            continue;
        // Copies into strings, because the pointers lead into buffer, which ends with this
        // function.
        PrinterTarget target;
        target.name = info[i].pPrinterName;
        target.port = info[i].pPortName != nullptr ? info[i].pPortName : "";
        target.driver = info[i].pDriverName != nullptr ? info[i].pDriverName : "";
        printers.push_back(std::move(target));
    }
    return printers;
}

} // namespace

std::vector<std::string> DeviceFilePorts(const std::string& text) {
    std::vector<std::string> ports;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line = Trimmed(line);
        // Checked after trimming, so an indented '#' line is passed over too, and a file with CRLF
        // line ends leaves no carriage return in the names.
        if (!line.empty() && line[0] != '#')
            ports.push_back(line);
    }
    return ports;
}

std::vector<PrinterTarget> CurrentTargets(const std::vector<std::string>& names,
                                          const std::string& deviceFile) {
    std::map<std::string, PrinterTarget> targets;
    // With only a device file given, the spooler is not asked at all.
    const bool wholeInstallation = names.empty() && deviceFile.empty();
    if (wholeInstallation || !names.empty()) {
        // Empty only for the whole installation, where it lets every printer through.
        const std::set<std::string> wanted(names.begin(), names.end());
        for (PrinterTarget& printer : SpoolerPrinters())
            if (wanted.empty() || wanted.count(printer.name) > 0)
                targets.emplace(printer.name, std::move(printer));
    }
    if (!deviceFile.empty()) {
        std::ifstream in(deviceFile);
        std::stringstream text;
        text << in.rdbuf();
        for (const std::string& port : DeviceFilePorts(text.str())) {
            PrinterTarget device;
            device.name = port;
            device.port = port;
            targets.emplace(port, std::move(device)); // a spooler printer of the same name stays
        }
    }
    std::vector<PrinterTarget> ordered;
    ordered.reserve(targets.size());
    for (auto& [name, target] : targets)
        ordered.push_back(std::move(target));
    return ordered;
}
