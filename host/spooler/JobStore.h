// The spooler's jobs: $ORB_ROOT/spool/<printer>/<id>.shd (description) and <id>.spl (data).
#pragma once

#include "host/base/SystemInfo.h"
#include "host/base/WinTypes.h"

#include <string>
#include <vector>

namespace host {

struct JobRecord {
    DWORD id = 0;
    std::string document;
    std::string machine; // "\\COMPUTER", as the spooler names the sending machine
    std::string user;
    std::string datatype = "RAW";
    DWORD status = 0; // JOB_STATUS_*
    DWORD pages = 0;
    DWORD pagesPrinted = 0;
    SYSTEMTIME submitted = {};
};

// Queues a job (its id is new across the installation, submitted time now): the id, 0 on failure.
DWORD AddJob(const std::string& printer, JobRecord job, const void* data, DWORD size);
bool AppendJobData(const std::string& printer, DWORD id, const void* data, DWORD size);
bool ReadJob(const std::string& printer, DWORD id, JobRecord& job);
bool WriteJob(const std::string& printer, const JobRecord& job);
bool DeleteJob(const std::string& printer, DWORD id);
// The printer's jobs in submission order.
std::vector<JobRecord> ListJobs(const std::string& printer);
std::string JobDataPath(const std::string& printer, DWORD id);

} // namespace host
