// A printer for a real device: its port, its model from the device ID, and a generic model profile.
#include "tools/orbspool/GenericModel.h"

#include "host/base/Files.h"
#include "host/base/Profile.h"
#include "host/base/module/Module.h"
#include "host/registry/UniqueKey.h"
#include "host/spooler/Spooler.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* kPortsKey = "Software\\NORVA\\TWAPI\\Ports\\";
constexpr const char* kProfileKey = "software\\NORVA\\ORB3\\Profile";
constexpr const char* kDriverKey = "software\\NORVA\\ORB3\\Driver\\";
constexpr const char* kInstallDirectory = "C:\\Program Files\\NORVA\\ORB3";
constexpr int kTwBufferTooSmall = -4;

int Fail(const std::string& what) {
    std::fprintf(stderr, "orbspool: %s\n", what.c_str());
    return 1;
}

bool WriteString(const std::string& path, const char* name, const std::string& value) {
    host::UniqueKey key;
    return host::RegCreateKeyExA(host::HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, host::KEY_ALL_ACCESS,
                                 nullptr, key.put(), nullptr) == host::ERROR_SUCCESS &&
           host::RegSetValueExA(key.get(), name, 0, host::REG_SZ,
                                reinterpret_cast<const host::BYTE*>(value.c_str()),
                                static_cast<host::DWORD>(value.size() + 1)) == host::ERROR_SUCCESS;
}

std::string ReadString(const std::string& path, const char* name) {
    char text[512] = {};
    host::DWORD size = sizeof text;
    if (host::RegGetValueA(host::HKEY_LOCAL_MACHINE, path.c_str(), name, host::RRF_RT_REG_SZ, nullptr, text,
                           &size) != host::ERROR_SUCCESS)
        return {};
    return text;
}

// The device ID of the device behind `port`, asked of the communication library; empty when none.
std::string DeviceId(const std::string& port, std::string* error) {
    host::HMODULE library = host::LoadLibraryA("TWAPI.DLL");
    if (library == nullptr) {
        *error = "the communication library TWAPI.DLL cannot be loaded";
        return {};
    }
    using Initialize = int (*)();
    using GetDeviceId = int (*)(int, const char*, host::BYTE*, int*);
    auto initialize = reinterpret_cast<Initialize>(host::GetProcAddress(library, "TWInitialize"));
    auto release = reinterpret_cast<Initialize>(host::GetProcAddress(library, "TWRelease"));
    auto getDeviceId = reinterpret_cast<GetDeviceId>(host::GetProcAddress(library, "TWGetDeviceID"));
    std::string id;
    if (initialize == nullptr || release == nullptr || getDeviceId == nullptr || initialize() != 0) {
        *error = "the communication library does not start";
    } else {
        int size = 0;
        const int asked = getDeviceId(0, port.c_str(), nullptr, &size);
        if (asked == kTwBufferTooSmall && size > 0 && size < 65536) {
            std::vector<host::BYTE> buffer(static_cast<std::size_t>(size) + 1);
            if (getDeviceId(0, port.c_str(), buffer.data(), &size) >= 0)
                id = reinterpret_cast<const char*>(buffer.data());
        }
        if (id.empty())
            *error = "the device gives no device ID (library result " + std::to_string(asked) + ")";
        release();
    }
    host::FreeLibrary(library);
    return id;
}

// The text behind "MDL:" (or "MODEL:") up to the next ';'.
std::string ModelOf(const std::string& deviceId) {
    for (const char* key : {"MDL:", "MODEL:"}) {
        const std::size_t at = deviceId.find(key);
        if (at == std::string::npos)
            continue;
        const std::size_t start = at + std::string(key).size();
        const std::size_t end = deviceId.find(';', start);
        if (end != std::string::npos)
            return deviceId.substr(start, end - start);
    }
    return {};
}

// A model name fit for a section of the profile file and a registry value: printable, no brackets.
bool UsableModel(const std::string& model) {
    if (model.empty() || model.size() > 100 || model.front() == ' ' || model.back() == ' ')
        return false;
    for (char c : model)
        if (static_cast<unsigned char>(c) < ' ' || c == '[' || c == ']' || c == '\\' || c == 0x7F)
            return false;
    return true;
}

// The driver already installed for `model`: the first whose ModelID names it.
std::string DriverOfModel(const std::string& model) {
    host::UniqueKey drivers;
    if (host::RegOpenKeyExA(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Driver", 0, host::KEY_READ,
                            drivers.put()) != host::ERROR_SUCCESS)
        return {};
    for (host::DWORD i = 0;; ++i) {
        char name[256] = {};
        host::DWORD size = sizeof name;
        if (host::RegEnumKeyExA(drivers.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr) !=
            host::ERROR_SUCCESS)
            return {};
        if (ReadString(std::string(kDriverKey) + name, "ModelID") == model)
            return name;
    }
}

// The file name of a model's generic profile: a hash of the name, so any model name gives a plain one.
std::string GenericProfileName(const std::string& model) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : model)
        hash = (hash ^ c) * 16777619u;
    char name[32];
    std::snprintf(name, sizeof name, "GENERIC-%08X.INI", hash);
    return name;
}

// The generic profile: the suite's resource libraries for its texts and pictures, two trays, the
// notifications a new user gets (warnings and communication errors), and the driver's interval.
bool InstallGenericModel(const std::string& model, const std::string& driver) {
    // The install directory and its parents, when the suite is not installed yet.
    for (const char* directory : {"C:\\Program Files", "C:\\Program Files\\NORVA", kInstallDirectory})
        host::CreateDirectoryA(directory, nullptr);
    const std::string profile = std::string(kInstallDirectory) + "\\" + GenericProfileName(model);
    const char* p = profile.c_str();
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } entries[] = {
        {"Language", "English", "9,1"},         {"Language", "Japanese", "11,1"},
        {"English", "ResDll", "ORBEN.DLL"},     {"Japanese", "ResDll", "ORBJP.DLL"},
        {"Install", "DRVNAME", driver.c_str()},
    };
    for (const auto& e : entries)
        if (!host::WritePrivateProfileStringA(e.section, e.key, e.value, p))
            return false;
    const char* const modelSettings[][2] = {{"NVWVER", "1.00"},      {"SoundNotifyEnable", "1"},
                                            {"TrayIconEnable", "1"}, {"TrayIconSelected", "0"},
                                            {"MaxCaset", "2"},       {"ITEMNUM", "4"},
                                            {"ITEM004", "1"},        {"ITEM007", "1"},
                                            {"ITEM009", "1"},        {"ITEM011", "1"}};
    for (const auto& [key, value] : modelSettings)
        if (!host::WritePrivateProfileStringA(model.c_str(), key, value, p))
            return false;
    const std::string driverKey = std::string(kDriverKey) + driver;
    return WriteString(kProfileKey, model.c_str(), profile) && WriteString(driverKey, "ModelID", model) &&
           WriteString(driverKey, "InstallPath", kInstallDirectory) &&
           WriteString(driverKey, "LocalMonitoringTimer", "5") &&
           WriteString(driverKey, "NetworkMonitoringTimer", "10");
}

std::string PortFor(const std::string& name) {
    std::string port;
    for (char c : name)
        if (std::isalnum(static_cast<unsigned char>(c)) && port.size() < 24)
            port += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return (port.empty() ? std::string("DEVICE") : port) + ":";
}

} // namespace

int DiscoverPrinter(const std::string& name, std::map<std::string, std::string>& options) {
    const std::string device = options["device"];
    if (device.empty())
        return Fail("discover needs --device");
    const std::string port = options["port"].empty() ? PortFor(name) : options["port"];
    if (port.find('\\') != std::string::npos)
        return Fail("a port name has no backslash");
    if (!WriteString(kPortsKey + port, "Device", device))
        return Fail("cannot route port " + port);
    std::string error;
    const std::string model = ModelOf(DeviceId(port, &error));
    if (!error.empty())
        return Fail(device + ": " + error);
    if (!UsableModel(model))
        return Fail(device + ": the device ID names no usable model");
    std::string driver = options["driver"];
    if (driver.empty())
        driver = ReadString(kProfileKey, model.c_str()).empty() ? "" : DriverOfModel(model);
    if (driver.empty()) {
        driver = "Generic " + model;
        if (!InstallGenericModel(model, driver))
            return Fail("cannot install the generic profile of " + model);
    }
    host::PRINTER_INFO_2A info = {};
    std::string printerName = name, portName = port;
    info.pPrinterName = printerName.data();
    info.pPortName = portName.data();
    info.pDriverName = driver.data();
    host::HANDLE printer = host::AddPrinterA(nullptr, 2, reinterpret_cast<host::LPBYTE>(&info));
    if (printer == nullptr)
        return Fail("cannot add '" + name + "'");
    host::ClosePrinter(printer);
    std::printf("%s\n", model.c_str());
    return 0;
}
