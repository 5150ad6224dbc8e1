// A network printer read over SNMP: Host Resources (RFC 2790), Printer MIB v2 (RFC 3805) and the IEEE
// 1284 device ID of the port-monitor MIB, turned into a printer report and a device ID.
#pragma once

#include "outside/twapi/DeviceAddress.h"
#include "outside/twapi/PrinterReport.h"

#include <string>

namespace twapi {

// One poll of the printer, all of it within timeoutMs: 0, TW_ERR_UNREACHABLE (no answer in time, the
// name does not resolve) or TW_ERR_FAILED (answers that do not fit the requests).
int ReadSnmpReport(const DeviceAddress& device, int timeoutMs, PrinterReport* report);
// The printer's IEEE 1284 device ID, or one built from its description ("MFG:...;MDL:...;CLS:PRINTER;").
int ReadSnmpDeviceId(const DeviceAddress& device, int timeoutMs, std::string* deviceId);

} // namespace twapi
