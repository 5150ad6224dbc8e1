// The device a port's "Device" setting names: the simulated printer, an SNMP printer or an IPP printer.
#pragma once

#include <string>

namespace twapi {

enum class DeviceKind { Simulated, Snmp, Ipp };

struct DeviceAddress {
    DeviceKind kind = DeviceKind::Simulated;
    std::string name;      // Simulated: the simulated printer's name
    std::string host;      // Snmp, Ipp: a host name or address (an IPv6 address without brackets)
    int port = 0;          // Snmp: default 161; Ipp: default 631
    std::string community; // Snmp: for status reads, default "public"
    std::string uri;       // Ipp: the printer's whole URI ("ipp://..." or "ipps://...")
};

// Reads a device setting: "orbsim:NAME", "snmp:HOST[:PORT][/COMMUNITY]" (an IPv6 HOST in brackets),
// "ipp://HOST[:PORT]/PATH" or "ipps://...". False for anything else: a host or name of characters
// other than letters, digits, '-', '_', '.' (and ':' inside brackets), a port outside 1 to 65535, a
// community with control characters or blanks, a path with blanks or control characters.
bool ParseDeviceAddress(const std::string& setting, DeviceAddress* device);

} // namespace twapi
