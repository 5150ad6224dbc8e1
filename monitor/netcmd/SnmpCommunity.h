// The SNMP community under which commands are sent to network printers.
#pragma once

#include <string>

// The community printers are built with.
inline constexpr char kDefaultSnmpCommunity[] = "kestra";

// The configured community: the environment variable ORB_SNMP_COMMUNITY when it is set and not empty,
// else "kestra". Read on every call, so a changed setting applies to the next command.
std::string SnmpCommunityName();
