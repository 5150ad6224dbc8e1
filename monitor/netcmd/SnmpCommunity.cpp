// The SNMP community for commands: the configured registry string, else the printers' default.
#include "monitor/netcmd/SnmpCommunity.h"

#include "host/registry/Registry.h"
#include "host/registry/UniqueKey.h"

#include <vector>

std::string SnmpCommunityName() {
    host::UniqueKey key;
    if (host::RegOpenKeyExA(host::HKEY_LOCAL_MACHINE, kSnmpCommunityKey, 0, host::KEY_QUERY_VALUE,
                            key.put()) != host::ERROR_SUCCESS)
        return kDefaultSnmpCommunity;
    host::DWORD type = host::REG_NONE;
    host::DWORD size = 0;
    // Without a data buffer this query yields only the type and size, which then sizes the buffer.
    if (host::RegQueryValueExA(key.get(), kSnmpCommunityValue, nullptr, &type, nullptr, &size) !=
            host::ERROR_SUCCESS ||
        type != host::REG_SZ || size == 0)
        return kDefaultSnmpCommunity;
    std::vector<host::BYTE> data(size);
    // The type is tested again because the value may change between the two queries.
    if (host::RegQueryValueExA(key.get(), kSnmpCommunityValue, nullptr, &type, data.data(), &size) !=
            host::ERROR_SUCCESS ||
        type != host::REG_SZ)
        return kDefaultSnmpCommunity;
    // The stored string may or may not carry its NUL; it ends at the first one.
    std::string community(data.begin(), data.begin() + size);
    community.resize(community.find('\0') == std::string::npos ? community.size() : community.find('\0'));
    // A value that begins with a NUL is cut to nothing and also gives the default.
    return community.empty() ? kDefaultSnmpCommunity : community;
}
