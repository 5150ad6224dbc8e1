#include "monitor/netcmd/SnmpCommunity.h"

#include <cstdlib>

std::string SnmpCommunityName() {
    const char* configured = std::getenv("ORB_SNMP_COMMUNITY");
    if (configured != nullptr && *configured != '\0')
        return configured;
    return kDefaultSnmpCommunity;
}
