// Choosing the spooler backend from the installation's setting.
#include "host/spooler/SpoolerBackend.h"

#include "host/registry/Registry.h"
#include "host/registry/UniqueKey.h"

#include <cstdlib>
#include <mutex>
#include <strings.h>

namespace host {

namespace {

constexpr const char* kPrintKey = "System\\CurrentControlSet\\Control\\Print";

std::string Setting() {
    if (const char* forced = std::getenv("ORB_SPOOLER"); forced != nullptr && *forced != '\0')
        return forced;
    UniqueKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPrintKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return {};
    char value[32] = {};
    DWORD size = sizeof value - 1, type = 0;
    if (RegQueryValueExA(key.get(), "Spooler", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return value;
}

} // namespace

bool UsesCups() {
    return strcasecmp(Setting().c_str(), "cups") == 0;
}

// Both backends live as long as the process; the setting is read at each call, so a change made by
// another process (orbreg) holds for the next spooler call.
SpoolerBackend& ActiveSpooler() {
    static const std::unique_ptr<SpoolerBackend> local = MakeLocalSpooler();
    static std::unique_ptr<SpoolerBackend> cups;
    static std::once_flag made;
    if (!UsesCups())
        return *local;
    std::call_once(made, [] { cups = MakeCupsSpooler(); });
    return *cups;
}

} // namespace host
