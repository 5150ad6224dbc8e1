// The local spooler: printers in the machine's registry, jobs under $ORB_ROOT/spool.
#include "host/spooler/SpoolerBackend.h"

#include "host/spooler/Spooler.h"

namespace host {

namespace {

class LocalSpooler : public SpoolerBackend {
public:
    bool ReadPrinter(const std::string& name, PrinterRecord& record) override { return host::ReadPrinter(name, record); }
    std::vector<PrinterRecord> ListPrinters() override { return host::ListPrinters(); }
    std::vector<JobRecord> ListJobs(const std::string& printer) override { return host::ListJobs(printer); }
    LONG CreatePrinter(const PrinterRecord& record) override { return host::CreatePrinter(record); }
    bool RemovePrinter(const std::string& name) override {
        for (const JobRecord& job : host::ListJobs(name))
            DeleteJob(name, job.id);
        return host::RemovePrinter(name);
    }
    bool SetPrinterPaused(const std::string& name, bool paused) override {
        return host::SetPrinterPaused(name, paused);
    }

    bool ReadJob(const std::string& printer, DWORD id, JobRecord& job) override {
        return host::ReadJob(printer, id, job);
    }
    bool CancelJob(const std::string& printer, DWORD id) override { return DeleteJob(printer, id); }
    bool SetJobPaused(const std::string& printer, DWORD id, bool paused) override {
        JobRecord job;
        if (!host::ReadJob(printer, id, job))
            return false;
        job.status = paused ? job.status | JOB_STATUS_PAUSED : job.status & ~JOB_STATUS_PAUSED;
        return host::WriteJob(printer, job);
    }

    DWORD BeginJob(const std::string& printer, const JobRecord& job, const JobSettings& /*settings*/) override {
        JobRecord spooling = job;
        spooling.status = JOB_STATUS_SPOOLING;
        return AddJob(printer, spooling, nullptr, 0);
    }
    bool WriteJob(const std::string& printer, DWORD id, const void* data, DWORD size) override {
        return AppendJobData(printer, id, data, size);
    }
    bool FinishJob(const std::string& printer, DWORD id, DWORD pages) override {
        JobRecord job;
        if (!host::ReadJob(printer, id, job))
            return false;
        job.status &= ~JOB_STATUS_SPOOLING;
        if (pages > 0)
            job.pages = pages;
        return host::WriteJob(printer, job);
    }

    DWORD SubmitJobAs(const std::string& printer, const JobRecord& job, const void* data, DWORD size) override {
        return AddJob(printer, job, data, size);
    }
    bool SetJobProgress(const std::string& printer, DWORD id, DWORD status, DWORD pagesPrinted) override {
        JobRecord job;
        if (!host::ReadJob(printer, id, job))
            return false;
        job.status = status;
        job.pagesPrinted = pagesPrinted;
        return host::WriteJob(printer, job);
    }
    std::string JobDataPath(const std::string& printer, DWORD id) override { return host::JobDataPath(printer, id); }
};

} // namespace

std::unique_ptr<SpoolerBackend> MakeLocalSpooler() {
    return std::make_unique<LocalSpooler>();
}

} // namespace host
