// An IPP printer (an IPP Everywhere printer or a CUPS queue) read and commanded through libcups:
// printer-state, -reasons, -message, the marker and supply levels, the input trays, the device ID and
// the jobs, turned into a printer report.
#pragma once

#include "outside/twapi/DeviceAddress.h"
#include "outside/twapi/PrinterReport.h"

#include <cups/ipp.h>

#include <string>

namespace twapi {

// One poll (Get-Printer-Attributes, then Get-Jobs), all within timeoutMs: 0, TW_ERR_UNREACHABLE, or
// TW_ERR_FAILED when the printer refuses the request.
int ReadIppReport(const DeviceAddress& device, int timeoutMs, PrinterReport* report);
// The report of a Get-Printer-Attributes response and a Get-Jobs response (none: no jobs); attributes of
// another type than the standard's count as missing.
PrinterReport IppReportOf(ipp_t* printer, ipp_t* jobs);
// printer-device-id, or one built from printer-make-and-model.
int ReadIppDeviceId(const DeviceAddress& device, int timeoutMs, std::string* deviceId);

// What a control command asks of the printer.
enum class IppAction { CancelCurrentJob, Continue, None };
// Does `action` with the operation the printer supports (README: the command table): 1 done, 0 the
// printer cannot do it (no such operation, no job to act on, refused), or TW_ERR_UNREACHABLE.
int DoIppAction(const DeviceAddress& device, IppAction action, int timeoutMs);

} // namespace twapi
