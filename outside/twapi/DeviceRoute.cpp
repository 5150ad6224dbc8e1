// The spooler printer's port, and the port's device setting.
#include "outside/twapi/DeviceRoute.h"

#include "outside/twapi/TwApi.h"
#include "outside/twapi/TwSettings.h"

#include "host/spooler/Spooler.h"

#include <string_view>
#include <vector>

namespace twapi {

std::string PortOfPrinter(const std::string& printer) {
    host::HANDLE handle = nullptr;
    if (printer.empty() || !host::OpenPrinterA(printer.c_str(), &handle, nullptr))
        return {};
    host::DWORD needed = 0;
    // This call only learns the size, which covers the strings stored behind the structure as
    // well.
    host::GetPrinterA(handle, 2, nullptr, 0, &needed);
    std::vector<host::BYTE> info(needed > 0 ? needed : 1);
    std::string port;
    if (needed > 0 && host::GetPrinterA(handle, 2, info.data(), needed, &needed)) {
        const auto* level2 = reinterpret_cast<const host::PRINTER_INFO_2A*>(info.data());
        if (level2->pPortName != nullptr)
            port = level2->pPortName;
    }
    host::ClosePrinter(handle);
    return port;
}

// The device a CUPS queue's port (its device URI) names: an IPP address is the printer's own; the
// printer behind a raw socket or LPD address (which carry print data only) is asked over SNMP, on the
// SNMP port and with the default community. Empty for any other port.
std::string DeviceOfPortUri(const std::string& port) {
    if (port.starts_with("ipp://") || port.starts_with("ipps://"))
        return port;
    for (std::string_view scheme : {"socket://", "lpd://"}) {
        if (!port.starts_with(scheme))
            continue;
        std::string_view authority = std::string_view(port).substr(scheme.size());
        authority = authority.substr(0, authority.find_first_of("/?#"));
        // The host alone: the print port is not the SNMP port.
        const std::size_t end = authority.starts_with('[') ? authority.find(']') + 1 : authority.find(':');
        return "snmp:" + std::string(authority.substr(0, end));
    }
    return {};
}

int FindDevice(int byName, const char* name, DeviceAddress* device) {
    if (name == nullptr || (byName != 0 && byName != 1))
        return TW_ERR_FAILED;
    const std::string port = byName == 1 ? PortOfPrinter(name) : std::string(name);
    if (port.empty() || port.find('\\') != std::string::npos)
        return TW_ERR_NO_DEVICE;
    // The setting is checked whole before any part of it becomes a socket path, a host or a URI; so is
    // the device a port without one names itself.
    std::string setting = ReadTextSetting("Ports\\" + port, "Device");
    if (setting.empty())
        setting = DeviceOfPortUri(port);
    return ParseDeviceAddress(setting, device) ? 0 : TW_ERR_NO_DEVICE;
}

} // namespace twapi
