// From a printer or port name to the device that answers for it.
#pragma once

#include "outside/twapi/DeviceAddress.h"

#include <string>

namespace twapi {

// The port of a spooler printer; empty when there is no such printer.
std::string PortOfPrinter(const std::string& printer);

// The device setting a port that is a device URI stands for ("ipp://…", "ipps://…" as they are;
// "socket://HOST[:PORT]…" and "lpd://HOST[:PORT]/…" as "snmp:HOST"); empty for other ports. Not checked.
std::string DeviceOfPortUri(const std::string& port);

// The device behind a printer (byName 1) or port (byName 0): 0 with its address in *device,
// TW_ERR_FAILED for bad arguments, or TW_ERR_NO_DEVICE when the printer or port is unknown or the
// port's "Device" setting (or, without one, the port as a device URI) names no device this library can
// reach.
int FindDevice(int byName, const char* name, DeviceAddress* device);

} // namespace twapi
