/*
 * Resolves a printer or port name to the name of a simulated device. FindDevice takes the port as
 * given or asks the spooler through PortOfPrinter, then reads the port's Device setting. The
 * output string is written only on success.
 */
#include "outside/twapi/DeviceRoute.h"

#include "outside/twapi/TwApi.h"
#include "outside/twapi/TwSettings.h"

#include "host/spooler/Spooler.h"

#include <cctype>
#include <vector>

namespace twapi {

namespace {

constexpr const char* kSimulatedDevice = "orbsim:";

} // namespace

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

int FindDevice(int byName, const char* name, std::string* device) {
    if (name == nullptr || (byName != 0 && byName != 1))
        return TW_ERR_FAILED;
    const std::string port = byName == 1 ? PortOfPrinter(name) : std::string(name);
    // A backslash would make the registry path below reach a deeper subkey than the port's own.
    if (port.empty() || port.find('\\') != std::string::npos)
        return TW_ERR_NO_DEVICE;
    const std::string setting = ReadTextSetting("Ports\\" + port, "Device");
    const std::string prefix = kSimulatedDevice;
    // "orbsim:S1" yields "S1"; "orbsim:" with nothing behind it counts as no device.
    if (setting.compare(0, prefix.size(), prefix) != 0 || setting.size() == prefix.size())
        return TW_ERR_NO_DEVICE;
    const std::string simulated = setting.substr(prefix.size());
    // The name becomes part of a socket path: only plain names.
    for (char c : simulated)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.'))
            return TW_ERR_NO_DEVICE;
    *device = simulated;
    return 0;
}

} // namespace twapi
