// Where the spooler's printers and jobs live: the local store (the registry and $ORB_ROOT/spool) or the
// CUPS server of the environment. The spooler functions (Spooler.h) work through the one in force.
#pragma once

#include "host/spooler/JobStore.h"
#include "host/spooler/PrinterStore.h"

#include <memory>
#include <string>
#include <vector>

namespace host {

// What the device mode a printer was opened with asks of its documents.
struct JobSettings {
    int copies = 1;
    SHORT paper = 0; // DMPAPER_*; 0: the printer's own
};

class SpoolerBackend {
public:
    virtual ~SpoolerBackend() = default;

    // Printers, by their names in the system code page.
    virtual bool ReadPrinter(const std::string& name, PrinterRecord& record) = 0;
    virtual std::vector<PrinterRecord> ListPrinters() = 0;
    // The jobs a printer holds (not yet completed), in submission order.
    virtual std::vector<JobRecord> ListJobs(const std::string& printer) = 0;
    // Adds a printer: ERROR_SUCCESS or an error code.
    virtual LONG CreatePrinter(const PrinterRecord& record) = 0;
    virtual bool RemovePrinter(const std::string& name) = 0;
    virtual bool SetPrinterPaused(const std::string& name, bool paused) = 0;

    virtual bool ReadJob(const std::string& printer, DWORD id, JobRecord& job) = 0;
    virtual bool CancelJob(const std::string& printer, DWORD id) = 0;
    virtual bool SetJobPaused(const std::string& printer, DWORD id, bool paused) = 0;

    // A document: begun (the job exists and is spooling; its id, 0 on failure), written in pieces,
    // finished (handed to the printer, with the pages it holds when they were counted) or cancelled.
    virtual DWORD BeginJob(const std::string& printer, const JobRecord& job, const JobSettings& settings) = 0;
    virtual bool WriteJob(const std::string& printer, DWORD id, const void* data, DWORD size) = 0;
    virtual bool FinishJob(const std::string& printer, DWORD id, DWORD pages) = 0;

    // A job as another computer's would arrive, its progress, and its data file (the simulated printer
    // and the tools use these; false or 0 where the backend cannot offer them).
    virtual DWORD SubmitJobAs(const std::string& printer, const JobRecord& job, const void* data, DWORD size) = 0;
    virtual bool SetJobProgress(const std::string& printer, DWORD id, DWORD status, DWORD pagesPrinted) = 0;
    virtual std::string JobDataPath(const std::string& printer, DWORD id) = 0;
};

// The backend the installation's setting chooses: HKEY_LOCAL_MACHINE
// "System\CurrentControlSet\Control\Print" value "Spooler" = "cups" for the CUPS server of the
// environment (CUPS_SERVER, the client configuration or the local socket, as every CUPS client finds
// it), anything else or nothing for the local store. The environment variable ORB_SPOOLER (cups or
// local), when set, overrides the value.
SpoolerBackend& ActiveSpooler();
bool UsesCups();

std::unique_ptr<SpoolerBackend> MakeLocalSpooler();
std::unique_ptr<SpoolerBackend> MakeCupsSpooler();

} // namespace host
