// What the spooler says about the monitored printer: a paused queue, and whether jobs are waiting.
#include "monitor/engine/CMonitor.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/startup/CPrinterProfile.h"

#include "host/base/LastError.h"
#include "host/base/SystemInfo.h"
#include "host/spooler/PrinterHandle.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// The job the status check itself queues; it is no print of the user's.
constexpr const char* kStatusCheckJobName = "<<<*** Checking printer status. ***>>>";
// Two entries are enough to tell a lone job, whose name then decides, from a queue with more than
// one.
constexpr host::DWORD kJobsListed = 2;

bool IsNtFamily() {
    host::OSVERSIONINFOA version = {};
    // GetVersionExA tells from this size which structure it was given and fails when it is not
    // set.
    version.dwOSVersionInfoSize = sizeof version;
    return host::GetVersionExA(&version) && version.dwPlatformId == host::VER_PLATFORM_WIN32_NT;
}

// A printer reached by its own name on this computer whose port is a share on a server ("\\server\queue"):
// its jobs wait on the server.
bool IsConnectedThroughShare(const char* printer, const char* port) {
    return printer[0] != '\\' && printer[1] != '\\' && port[0] == '\\' && port[1] == '\\';
}

} // namespace

// Reads the spooler's level 2 record of the printer: 1 paused, 0 not, -1 when there is no profile
// or printer name, or the printer or its record cannot be had.
int CMonitor::ChkSpoolerPause() {
    CTraceScope trace("CMonitor::ChkSpoolerPause", 0);
    if (m_pProfile == nullptr || m_pProfile->m_szPrinterName[0] == '\0')
        return -1;
    host::PrinterHandle printer(m_pProfile->m_szPrinterName);
    if (printer.get() == nullptr)
        return -1;
    host::DWORD needed = 0;
    // Without a buffer this call fails by design and only reports the size. The record's strings
    // lie behind the structure in the same buffer, so a size below the structure's own means there
    // is no record to read.
    host::GetPrinterA(printer.get(), 2, nullptr, 0, &needed);
    if (needed < sizeof(host::PRINTER_INFO_2A))
        return -1;
    std::unique_ptr<host::BYTE[]> buffer(new (std::nothrow) host::BYTE[needed]);
    if (buffer == nullptr || !host::GetPrinterA(printer.get(), 2, buffer.get(), needed, &needed))
        return -1;
    const auto* info = reinterpret_cast<const host::PRINTER_INFO_2A*>(buffer.get());
    return info->Status == host::PRINTER_STATUS_PAUSED ? 1 : 0;
}

// Asks the local queue first and the server's only after a 0, so a waiting local job or a local
// failure is returned as it is.
int CMonitor::ChkSpoolerJob() {
    CTraceScope trace("CMonitor::ChkSpoolerJob", 0);
    if (m_pProfile == nullptr)
        return kPrinterNotOpened;
    char printer[CPrinterProfile::kNameSize] = {};
    char port[CPrinterProfile::kNameSize] = {};
    // The copies stop one byte short of the zero-filled arrays, so both names end in a zero even
    // if the profile's fields are full.
    std::memcpy(printer, m_pProfile->m_szPrinterName, sizeof printer - 1);
    std::memcpy(port, m_pProfile->m_szPortName, sizeof port - 1);
    int state = ChkSpoolerJob(printer);
    if (state == 0 && IsNtFamily() && IsConnectedThroughShare(printer, port)) {
        TraceLine(trace, "from Server spooler\n");
        // The share name opens the server's queue, and its answer, a failure code included,
        // replaces the local 0.
        state = ChkSpoolerJob(port);
    }
    TraceLine(trace, "return : %d\n", state);
    return state;
}

int CMonitor::ChkSpoolerJob(const char* printerName) {
    CTraceScope trace("CMonitor::ChkSpoolerJob", 0);
    host::PrinterHandle printer(printerName);
    if (printer.get() == nullptr)
        return kPrinterNotOpened;
    int state = 0;
    host::DWORD needed = 0;
    host::DWORD returned = 0;
    if (!host::EnumJobsA(printer.get(), 0, kJobsListed, 1, nullptr, 0, &needed, &returned)) {
        if (needed == 0) {
            state = host::GetLastError() == static_cast<host::DWORD>(host::ERROR_INSUFFICIENT_BUFFER)
                        ? 0
                        : kJobsUnreadable;
        } else {
            // A size was asked for, so at least one job is listed. This answer stands if the
            // allocation or the second listing fails.
            state = 1;
            std::unique_ptr<host::BYTE[]> buffer(new (std::nothrow) host::BYTE[needed]);
            if (buffer != nullptr &&
                host::EnumJobsA(printer.get(), 0, kJobsListed, 1, buffer.get(), needed, &needed, &returned)) {
                TraceLine(trace, "Jobs : %d\n", static_cast<int>(returned));
                const auto* jobs = reinterpret_cast<const host::JOB_INFO_1A*>(buffer.get());
                if (returned == 1) {
                    const char* document = jobs[0].pDocument != nullptr ? jobs[0].pDocument : "";
                    TraceLine(trace, "Job name : %s\n", document);
                    // One listed job with this name gives 0; two listed jobs give 1, even when one
                    // of them is the status check's.
                    if (std::strcmp(document, kStatusCheckJobName) == 0)
                        state = 0;
                }
            }
        }
    }
    TraceLine(trace, "return : %d\n", state);
    return state;
}
