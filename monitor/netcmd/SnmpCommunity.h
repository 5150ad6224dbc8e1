// The SNMP community under which commands are sent to network printers.
#pragma once

#include <string>

// The community printers are built with.
inline constexpr char kDefaultSnmpCommunity[] = "kestra";

// Where the community is configured: the string value "SnmpCommunity" of HKEY_LOCAL_MACHINE
// "software\NORVA\ORB3", beside the installation's other settings.
inline constexpr char kSnmpCommunityKey[] = "software\\NORVA\\ORB3";
inline constexpr char kSnmpCommunityValue[] = "SnmpCommunity";

// The configured community: that value when it is a non-empty string (REG_SZ), else "kestra". Read on
// every call, so a changed setting applies to the next command.
std::string SnmpCommunityName();
