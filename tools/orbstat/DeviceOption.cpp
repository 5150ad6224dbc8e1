// The transient printer of orbstat --device, and the device's state text from the library.
#include "tools/orbstat/DeviceOption.h"

#include "monitor/bidi/CTwApiClient.h"
#include "outside/twapi/TwApi.h"

#include "host/registry/UniqueKey.h"
#include "host/spooler/Spooler.h"

#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kPortsKey = "Software\\NORVA\\TWAPI\\Ports";

} // namespace

TransientDevicePrinter::TransientDevicePrinter(const std::string& device) {
    const std::string id = std::to_string(::getpid());
    printer_ = "orbstat device " + id;
    port_ = "ORBSTAT" + id + ":";
    host::UniqueKey key;
    if (host::RegCreateKeyExA(host::HKEY_LOCAL_MACHINE, (std::string(kPortsKey) + "\\" + port_).c_str(), 0,
                              nullptr, 0, host::KEY_ALL_ACCESS, nullptr, key.put(),
                              nullptr) != host::ERROR_SUCCESS ||
        host::RegSetValueExA(key.get(), "Device", 0, host::REG_SZ,
                             reinterpret_cast<const host::BYTE*>(device.c_str()),
                             static_cast<host::DWORD>(device.size() + 1)) != host::ERROR_SUCCESS)
        return;
    host::PRINTER_INFO_2A info = {};
    std::string name = printer_, port = port_, driver = "ORB Driver";
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    if (host::HANDLE added = host::AddPrinterA(nullptr, 2, reinterpret_cast<host::LPBYTE>(&info))) {
        host::ClosePrinter(added);
        ok_ = true;
    }
}

TransientDevicePrinter::~TransientDevicePrinter() {
    host::HANDLE handle = nullptr;
    if (host::OpenPrinterA(printer_.c_str(), &handle, nullptr)) {
        host::DeletePrinter(handle);
        host::ClosePrinter(handle);
    }
    host::UniqueKey ports;
    if (host::RegOpenKeyExA(host::HKEY_LOCAL_MACHINE, kPortsKey, 0, host::KEY_ALL_ACCESS, ports.put()) ==
        host::ERROR_SUCCESS)
        host::RegDeleteKeyA(ports.get(), port_.c_str());
}

std::string DeviceStateText(const std::string& port) {
    CTwApiClient client;
    if (!client.IsReady())
        return {};
    std::vector<host::BYTE> text(1024);
    int size = static_cast<int>(text.size()) - 1;
    if (client.GetEnvInfo(TW_ENV_STATE_TEXT, port.c_str(), text.data(), &size) < 0)
        return {};
    return std::string(reinterpret_cast<const char*>(text.data()));
}
