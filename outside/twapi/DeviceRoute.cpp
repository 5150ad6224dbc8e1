#include "outside/twapi/DeviceRoute.h"

#include "outside/twapi/TwApi.h"
#include "outside/twapi/TwSettings.h"

#include "host/registry/UniqueKey.h"

#include <cctype>

namespace twapi {

namespace {

constexpr const char* kSimulatedDevice = "orbsim:";

} // namespace

std::string PortOfPrinter(const std::string& printer) {
    // The spooler keeps each printer as a key of this list with its port in the value "Port".
    host::UniqueKey key;
    const std::string path = "System\\CurrentControlSet\\Control\\Print\\Printers\\" + printer;
    if (printer.empty() || printer.find('\\') != std::string::npos ||
        host::RegOpenKeyExA(host::HKEY_LOCAL_MACHINE, path.c_str(), 0, host::KEY_READ, key.put()) !=
            host::ERROR_SUCCESS)
        return {};
    char port[320] = {};
    host::DWORD type = 0, size = sizeof port - 1;
    if (host::RegQueryValueExA(key.get(), "Port", nullptr, &type, reinterpret_cast<host::BYTE*>(port),
                               &size) != host::ERROR_SUCCESS ||
        type != host::REG_SZ)
        return {};
    return std::string(port);
}

int FindDevice(int byName, const char* name, std::string* device) {
    if (name == nullptr || (byName != 0 && byName != 1))
        return TW_ERR_FAILED;
    const std::string port = byName == 1 ? PortOfPrinter(name) : std::string(name);
    if (port.empty() || port.find('\\') != std::string::npos)
        return TW_ERR_NO_DEVICE;
    const std::string setting = ReadTextSetting("Ports\\" + port, "Device");
    const std::string prefix = kSimulatedDevice;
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
