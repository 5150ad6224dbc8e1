// The status poll interval from the driver's timer values in the profile's driver key.
#include "monitor/engine/GetMonitoringInterval.h"

#include "monitor/startup/CPrinterProfile.h"
#include "monitor/startup/CRegistryKey.h"

#include "host/base/module/Resource.h"

#include <cstdlib>

int GetMonitoringInterval(const CPrinterProfile* profile, int network) {
    if (profile == nullptr)
        return -1;
    char value[260] = {};
    CRegistryKey key(host::HKEY_LOCAL_MACHINE, profile->m_szDriverKey);
    key.ReadString(network ? "NetworkMonitoringTimer" : "LocalMonitoringTimer", value, sizeof value);
    if (value[0] == '\0') {
        char text[64] = {};
        if (host::LoadStringA(profile->m_hResource, 1340, text, sizeof text) <= 0)
            return -1;
        const int seconds = std::atoi(text);
        return network ? seconds * 3 : seconds;
    }
    // "15,1": the seconds stand before the first comma (atoi stops there).
    const int seconds = std::atoi(value);
    // atoi gives 0 for text that does not start with a number, so "abc" ends as -1 just like "0".
    return seconds == 0 ? -1 : seconds;
}
