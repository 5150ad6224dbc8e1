// A monitored printer's target entry in a private registry, and the environment that finds it with
// the start-up's look-up, for the tests of the notification decisions.
#pragma once

#include "host/registry/Registry.h"
#include "host/registry/UniqueKey.h"
#include "monitor/startup/TargetEntries.h"
#include "monitor/status/StatusEnvironment.h"

#include <cstdio>
#include <memory>
#include <string>

namespace statustest {

inline constexpr char kLocalTargets[] = "software\\NORVA\\ORB3\\ORBData\\NVLTarget";
inline constexpr char kNetworkTargets[] = "software\\NORVA\\ORB3\\ORBData\\NVNTarget";

inline host::UniqueKey CreateUserKey(const std::string& keyPath) {
    host::UniqueKey key;
    if (host::RegCreateKeyExA(host::HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, host::KEY_ALL_ACCESS,
                              nullptr, key.put(), nullptr) != host::ERROR_SUCCESS)
        key.release();
    return key;
}

inline void WriteDword(const std::string& keyPath, const char* name, host::DWORD value) {
    host::RegSetValueExA(CreateUserKey(keyPath).get(), name, 0, host::REG_DWORD,
                         reinterpret_cast<const host::BYTE*>(&value), sizeof(value));
}

inline void WriteString(const std::string& keyPath, const char* name, const std::string& value) {
    host::RegSetValueExA(CreateUserKey(keyPath).get(), name, 0, host::REG_SZ,
                         reinterpret_cast<const host::BYTE*>(value.c_str()),
                         static_cast<host::DWORD>(value.size() + 1));
}

// The start-up's own look-up of target entries, in the form the status model takes it.
inline int FindTargetEntry(const std::string& name, bool networkList, std::string& keyPath) {
    char path[host::MAX_PATH] = {};
    const int result = FindTarget(name.c_str(), networkList ? host::TRUE : host::FALSE, path, sizeof(path));
    if (result == 0)
        keyPath = path;
    return result;
}

// The environment of printer "Orb Printer" on port "ORB1:", whose entry `CreateTarget` makes.
struct TargetEntry {
    std::string keyPath = std::string(kLocalTargets) + "\\P0000000000000000";
    std::string notifyPath = keyPath + "\\Notify";

    std::shared_ptr<StatusEnvironment> MakeEnvironment() const {
        auto environment = std::make_shared<StatusEnvironment>();
        environment->printerName = "Orb Printer";
        environment->portName = "ORB1:";
        environment->targetKeyPath = keyPath;
        environment->findTarget = FindTargetEntry;
        return environment;
    }
    void Create() const { WriteString(keyPath, "Name", "Orb Printer"); }
    void SetNotify(host::DWORD type, host::DWORD value) const {
        char name[8];
        std::snprintf(name, sizeof(name), "%03u", static_cast<unsigned>(type));
        WriteDword(notifyPath, name, value);
    }
    void SetSound(host::DWORD on) const { WriteDword(keyPath, "SoundNotifyEnable", on); }
    void SetLimit(host::DWORD date, host::DWORD bits) const {
        WriteDword(notifyPath, "PopupLimit_Date", date);
        WriteDword(notifyPath, "ConsumablesLow_Bit", bits);
    }
};

} // namespace statustest
