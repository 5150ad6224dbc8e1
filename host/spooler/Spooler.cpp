// The spooler functions: OpenPrinterA, GetPrinterA, EnumJobsA, documents, pause and resume.
#include "host/spooler/Spooler.h"

#include "host/base/Handle.h"
#include "host/base/LastError.h"
#include "host/base/NoCase.h"
#include "host/base/Profile.h"
#include "host/registry/Registry.h"
#include "host/spooler/JobStore.h"
#include "host/spooler/PrinterStore.h"
#include "host/spooler/SpoolerBackend.h"
#include "host/spooler/DevMode.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace host {

namespace {

// An open printer, and the job it is writing between StartDocPrinterA and EndDocPrinter.
class PrinterHandle : public KernelObject {
public:
    explicit PrinterHandle(std::string name, JobSettings settings = {})
        : name(std::move(name)), settings(settings) {}
    std::string name;
    JobSettings settings; // from the device mode the printer was opened with
    DWORD openJob = 0;
    DWORD openJobPages = 0; // pages EndPagePrinter ended in the open job
};

// Gives null, with the last error set, when the handle is not an open printer, so callers just
// return their failure value. The shared pointer keeps the object alive until the calling function
// ends, even if the handle is closed meanwhile.
std::shared_ptr<PrinterHandle> Printer(HANDLE handle) {
    auto printer = ReferenceHandleAs<PrinterHandle>(handle);
    if (printer == nullptr)
        SetLastError(ERROR_INVALID_HANDLE);
    return printer;
}

// What a call found when the caller's buffer was too small, kept for the caller's next call of the same
// kind (Windows callers ask for the size, then call again with a buffer of that size): the two calls
// then describe the same moment, and the store is asked once. Kept for one call, at most a second.
template <class Item>
class PendingAnswer {
public:
    void Keep(std::string key, std::vector<Item> items) {
        key_ = std::move(key);
        items_ = std::move(items);
        kept_ = std::chrono::steady_clock::now();
        held_ = true;
    }
    std::optional<std::vector<Item>> Take(const std::string& key) {
        const bool fresh = held_ && key == key_ && std::chrono::steady_clock::now() - kept_ < std::chrono::seconds(1);
        held_ = false;
        if (!fresh)
            return std::nullopt;
        return std::move(items_);
    }

private:
    std::string key_;
    std::vector<Item> items_;
    std::chrono::steady_clock::time_point kept_;
    bool held_ = false;
};
thread_local PendingAnswer<PrinterRecord> pendingPrinters;
thread_local PendingAnswer<JobRecord> pendingJobs;

std::string JobsKey(HANDLE printer, const std::string& name) {
    return std::to_string(reinterpret_cast<UINT_PTR>(printer)) + "\n" + name;
}

// The jobs of a printer, from its record when the store counted them.
DWORD JobCount(const PrinterRecord& printer) {
    return printer.jobCount ? *printer.jobCount : static_cast<DWORD>(ActiveSpooler().ListJobs(printer.name).size());
}

// Lays out records followed by their strings, as the spooler's Get and Enum calls return them.
class PackedBuffer {
public:
    // Sizes first (CountString for every string), then Begin and Put in the same order.
    explicit PackedBuffer(std::size_t recordBytes) : recordBytes_(recordBytes), stringBytes_(0) {}

    // The extra byte is the terminator that Put copies along with the text.
    void CountString(const std::string& text) { stringBytes_ += text.size() + 1; }
    std::size_t Needed() const { return recordBytes_ + stringBytes_; }

    // Strings start right after the whole record array. With two records of 16 bytes, "ab" goes to
    // offset 32 and the next string to offset 35.
    void Begin(LPBYTE buffer) {
        buffer_ = buffer;
        next_ = recordBytes_;
    }
    // Does no bounds check of its own: the caller must have counted the same strings and passed
    // FitsOrReport before the first Put. The returned pointer points into the caller's buffer and
    // lives as long as that buffer.
    LPSTR Put(const std::string& text) {
        auto* out = reinterpret_cast<LPSTR>(buffer_ + next_);
        std::memcpy(out, text.c_str(), text.size() + 1);
        next_ += text.size() + 1;
        return out;
    }

private:
    std::size_t recordBytes_;
    std::size_t stringBytes_;
    LPBYTE buffer_ = nullptr;
    std::size_t next_ = 0;
};

// The size protocol of every Get and Enum call: FALSE with ERROR_INSUFFICIENT_BUFFER and the size
// needed when the buffer is absent or short.
bool FitsOrReport(std::size_t needed, LPBYTE buffer, DWORD size, LPDWORD neededOut) {
    if (neededOut != nullptr)
        *neededOut = static_cast<DWORD>(needed);
    // A result of zero bytes, such as an empty job list, succeeds even with a null buffer. A
    // buffer of exactly the needed size is enough.
    if (needed > 0 && (buffer == nullptr || size < needed)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    return true;
}

// Has to count the same strings that FillInfo2 puts, eight fields and three empty ones. The order
// may differ because only the total matters, but a string added to one function and not the other
// makes the size wrong.
void CountInfo2(PackedBuffer& packed, const PrinterRecord& p) {
    for (const std::string* s :
         {&p.name, &p.share, &p.port, &p.driver, &p.comment, &p.location, &p.processor, &p.datatype})
        packed.CountString(*s);
    packed.CountString(""); // server, separator page and parameters share one empty string each
    packed.CountString("");
    packed.CountString("");
}

void FillInfo2(PackedBuffer& packed, PRINTER_INFO_2A& info, const PrinterRecord& p, DWORD jobs) {
    // Clears the members that are not set below, so the device mode and security descriptor
    // pointers are null and the times are 0.
    info = {};
    info.pServerName = packed.Put("");
    info.pPrinterName = packed.Put(p.name);
    info.pShareName = packed.Put(p.share);
    info.pPortName = packed.Put(p.port);
    info.pDriverName = packed.Put(p.driver);
    info.pComment = packed.Put(p.comment);
    info.pLocation = packed.Put(p.location);
    info.pSepFile = packed.Put("");
    info.pPrintProcessor = packed.Put(p.processor);
    info.pDatatype = packed.Put(p.datatype);
    info.pParameters = packed.Put("");
    info.Attributes = p.attributes;
    info.Priority = 1;
    info.DefaultPriority = 1;
    info.Status = p.status;
    info.cJobs = jobs;
}

void CountInfo1(PackedBuffer& packed, const PrinterRecord& p) {
    // The description is built from the name, two commas and the driver, for example "Laser,,PS
    // Driver". FillInfo1 builds the same text again, so the two expressions must stay alike.
    packed.CountString(p.name + ",," + p.driver);
    packed.CountString(p.name);
    packed.CountString(p.comment);
}

void FillInfo1(PackedBuffer& packed, PRINTER_INFO_1A& info, const PrinterRecord& p) {
    info = {};
    info.Flags = 0x00800000; // PRINTER_ENUM_ICON8: a printer, not a container
    info.pDescription = packed.Put(p.name + ",," + p.driver);
    info.pName = packed.Put(p.name);
    info.pComment = packed.Put(p.comment);
}

// win.ini's "PrinterPorts" and "Devices" are answered from the printers, as Windows does.
std::vector<std::pair<std::string, std::string>> PrinterPortsSection() {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const PrinterRecord& p : ActiveSpooler().ListPrinters())
        lines.emplace_back(p.name, "winspool," + p.port + ",15,45");
    return lines;
}

std::vector<std::pair<std::string, std::string>> DevicesSection() {
    std::vector<std::pair<std::string, std::string>> lines;
    for (const PrinterRecord& p : ActiveSpooler().ListPrinters())
        lines.emplace_back(p.name, "winspool," + p.port);
    return lines;
}

// Installed with the spooler's first translation unit, so every program that prints sees them.
const bool winIniSectionsInstalled = [] {
    // Runs during static initialization, before any printer is opened through normal program flow;
    // the returned true merely gives the constant a value to be initialized with.
    SetWinIniSectionProvider("PrinterPorts", PrinterPortsSection);
    SetWinIniSectionProvider("Devices", DevicesSection);
    return true;
}();

} // namespace

BOOL OpenPrinterA(LPCSTR printerName, HANDLE* printer, const PRINTER_DEFAULTSA* defaults) {
    (void)winIniSectionsInstalled;
    if (printer == nullptr || printerName == nullptr || *printerName == '\0') {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    *printer = nullptr;
    PrinterRecord record;
    std::string name = printerName;
    SpoolerBackend& spooler = ActiveSpooler();
    if (!spooler.ReadPrinter(name, record)) {
        // "\\server\queue": the queue of that name here, when this machine has it.
        const bool unc = name.size() > 2 && name[0] == '\\' && name[1] == '\\';
        const auto queue = unc ? name.find('\\', 2) : std::string::npos;
        if (queue == std::string::npos || !spooler.ReadPrinter(name.substr(queue + 1), record)) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return FALSE;
        }
    }
    // The copies and paper of the device mode it is opened with go with the documents printed through it.
    JobSettings settings;
    if (defaults != nullptr && defaults->pDevMode != nullptr) {
        const auto& mode = *static_cast<const DEVMODEA*>(defaults->pDevMode);
        if ((mode.dmFields & DM_COPIES) != 0 && mode.dmCopies > 1)
            settings.copies = mode.dmCopies;
        if ((mode.dmFields & DM_PAPERSIZE) != 0)
            settings.paper = mode.dmPaperSize;
    }
    *printer = InsertHandle(std::make_shared<PrinterHandle>(record.name, settings));
    return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
    auto open = Printer(printer);
    if (open == nullptr)
        return FALSE;
    // Finishes a document left open, so that its job does not stay marked as spooling. The result
    // is ignored because the handle must be closed in either case.
    if (open->openJob != 0)
        EndDocPrinter(printer);
    return CloseHandle(printer);
}

BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
    auto open = Printer(printer);
    if (open == nullptr)
        return FALSE;
    PrinterRecord record;
    if (!ActiveSpooler().ReadPrinter(open->name, record)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    if (level == 1) {
        PackedBuffer packed(sizeof(PRINTER_INFO_1A));
        CountInfo1(packed, record);
        if (!FitsOrReport(packed.Needed(), buffer, size, needed))
            return FALSE;
        packed.Begin(buffer);
        FillInfo1(packed, *reinterpret_cast<PRINTER_INFO_1A*>(buffer), record);
        return TRUE;
    }
    if (level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    PackedBuffer packed(sizeof(PRINTER_INFO_2A));
    CountInfo2(packed, record);
    if (!FitsOrReport(packed.Needed(), buffer, size, needed))
        return FALSE;
    packed.Begin(buffer);
    FillInfo2(packed, *reinterpret_cast<PRINTER_INFO_2A*>(buffer), record, JobCount(record));
    return TRUE;
}

BOOL SetPrinterA(HANDLE printer, DWORD level, LPBYTE /*info*/, DWORD command) {
    auto open = Printer(printer);
    if (open == nullptr)
        return FALSE;
    if (level != 0) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    switch (command) {
    case PRINTER_CONTROL_PAUSE:
        return ActiveSpooler().SetPrinterPaused(open->name, true) ? TRUE : FALSE;
    case PRINTER_CONTROL_RESUME:
        return ActiveSpooler().SetPrinterPaused(open->name, false) ? TRUE : FALSE;
    case PRINTER_CONTROL_PURGE:
        for (const JobRecord& job : ActiveSpooler().ListJobs(open->name))
            ActiveSpooler().CancelJob(open->name, job.id);
        return TRUE;
    default:
        SetLastError(ERROR_INVALID_PRINTER_COMMAND);
        return FALSE;
    }
}

BOOL EnumJobsA(HANDLE printer, DWORD firstJob, DWORD count, DWORD level, LPBYTE buffer, DWORD size,
               LPDWORD needed, LPDWORD returned) {
    if (returned != nullptr)
        *returned = 0;
    auto open = Printer(printer);
    if (open == nullptr)
        return FALSE;
    if (level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    const std::string key = JobsKey(printer, open->name);
    std::vector<JobRecord> jobs;
    if (auto kept = pendingJobs.Take(key))
        jobs = std::move(*kept);
    else
        jobs = ActiveSpooler().ListJobs(open->name);
    const std::size_t first = std::min<std::size_t>(firstJob, jobs.size());
    const std::size_t last = std::min<std::size_t>(jobs.size(), first + count);
    PackedBuffer packed(sizeof(JOB_INFO_1A) * (last - first));
    for (std::size_t i = first; i < last; ++i) {
        for (const std::string* s :
             {&open->name, &jobs[i].machine, &jobs[i].user, &jobs[i].document, &jobs[i].datatype})
            packed.CountString(*s);
        packed.CountString("");
    }
    if (!FitsOrReport(packed.Needed(), buffer, size, needed)) {
        pendingJobs.Keep(key, std::move(jobs));
        return FALSE;
    }
    packed.Begin(buffer);
    auto* infos = reinterpret_cast<JOB_INFO_1A*>(buffer);
    for (std::size_t i = first; i < last; ++i) {
        JOB_INFO_1A& info = infos[i - first];
        const JobRecord& job = jobs[i];
        info = {};
        info.JobId = job.id;
        info.pPrinterName = packed.Put(open->name);
        info.pMachineName = packed.Put(job.machine);
        info.pUserName = packed.Put(job.user);
        info.pDocument = packed.Put(job.document);
        info.pDatatype = packed.Put(job.datatype);
        info.pStatus = packed.Put("");
        info.Status = job.status;
        info.Priority = 1;
        info.Position = static_cast<DWORD>(i + 1);
        info.TotalPages = job.pages;
        info.PagesPrinted = job.pagesPrinted;
        info.Submitted = job.submitted;
    }
    if (returned != nullptr)
        *returned = static_cast<DWORD>(last - first);
    return TRUE;
}

BOOL SetJobA(HANDLE printer, DWORD jobId, DWORD level, LPBYTE /*info*/, DWORD command) {
    auto open = Printer(printer);
    if (open == nullptr)
        return FALSE;
    if (level != 0) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    SpoolerBackend& spooler = ActiveSpooler();
    JobRecord job;
    if (!spooler.ReadJob(open->name, jobId, job)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    switch (command) {
    case JOB_CONTROL_CANCEL:
    case JOB_CONTROL_DELETE:
        return spooler.CancelJob(open->name, jobId) ? TRUE : FALSE;
    case JOB_CONTROL_PAUSE:
        return spooler.SetJobPaused(open->name, jobId, true) ? TRUE : FALSE;
    case JOB_CONTROL_RESUME:
        return spooler.SetJobPaused(open->name, jobId, false) ? TRUE : FALSE;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

BOOL EnumPrintersA(DWORD flags, LPSTR /*name*/, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                   LPDWORD returned) {
    if (returned != nullptr)
        *returned = 0;
    if ((flags & PRINTER_ENUM_LOCAL) == 0) {
        if (needed != nullptr)
            *needed = 0;
        return TRUE;
    }
    if (level != 1 && level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    std::vector<PrinterRecord> printers;
    if (auto kept = pendingPrinters.Take(std::to_string(level)))
        printers = std::move(*kept);
    else
        printers = ActiveSpooler().ListPrinters();
    const std::size_t record = level == 1 ? sizeof(PRINTER_INFO_1A) : sizeof(PRINTER_INFO_2A);
    PackedBuffer packed(record * printers.size());
    for (const PrinterRecord& p : printers) {
        if (level == 1)
            CountInfo1(packed, p);
        else
            CountInfo2(packed, p);
    }
    if (!FitsOrReport(packed.Needed(), buffer, size, needed)) {
        pendingPrinters.Keep(std::to_string(level), std::move(printers));
        return FALSE;
    }
    packed.Begin(buffer);
    for (std::size_t i = 0; i < printers.size(); ++i) {
        if (level == 1)
            FillInfo1(packed, reinterpret_cast<PRINTER_INFO_1A*>(buffer)[i], printers[i]);
        else
            FillInfo2(packed, reinterpret_cast<PRINTER_INFO_2A*>(buffer)[i], printers[i], JobCount(printers[i]));
    }
    if (returned != nullptr)
        *returned = static_cast<DWORD>(printers.size());
    return TRUE;
}

HANDLE AddPrinterA(LPSTR /*serverName*/, DWORD level, LPBYTE info) {
    if (level != 2 || info == nullptr) {
        SetLastError(ERROR_INVALID_LEVEL);
        return nullptr;
    }
    const auto& in = *reinterpret_cast<const PRINTER_INFO_2A*>(info);
    auto text = [](LPCSTR s) { return std::string(s != nullptr ? s : ""); };
    PrinterRecord record;
    record.name = text(in.pPrinterName);
    record.port = text(in.pPortName);
    record.driver = text(in.pDriverName);
    record.processor = in.pPrintProcessor != nullptr && *in.pPrintProcessor ? in.pPrintProcessor : "WinPrint";
    record.datatype = in.pDatatype != nullptr && *in.pDatatype ? in.pDatatype : "RAW";
    record.share = text(in.pShareName);
    record.comment = text(in.pComment);
    record.location = text(in.pLocation);
    record.attributes =
        in.Attributes != 0 ? in.Attributes : PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_LOCAL;
    if (!IsValidPrinterName(record.name) || record.name.find(',') != std::string::npos) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    const LONG created = ActiveSpooler().CreatePrinter(record);
    if (created != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(created));
        return nullptr;
    }
    return InsertHandle(std::make_shared<PrinterHandle>(record.name));
}

BOOL DeletePrinter(HANDLE printer) {
    auto open = Printer(printer);
    if (open == nullptr)
        return FALSE;
    return ActiveSpooler().RemovePrinter(open->name) ? TRUE : FALSE;
}

DWORD StartDocPrinterA(HANDLE printer, DWORD level, LPBYTE docInfo) {
    auto open = Printer(printer);
    if (open == nullptr)
        return 0;
    if (level != 1 || docInfo == nullptr || open->openJob != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto& doc = *reinterpret_cast<const DOC_INFO_1A*>(docInfo);
    char machine[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD machineSize = sizeof machine;
    GetComputerNameA(machine, &machineSize);
    char user[257] = {};
    DWORD userSize = sizeof user;
    GetUserNameA(user, &userSize);
    JobRecord job;
    job.document = doc.pDocName != nullptr ? doc.pDocName : "";
    job.machine = std::string("\\\\") + machine;
    job.user = user;
    job.datatype = doc.pDatatype != nullptr && *doc.pDatatype ? doc.pDatatype : "RAW";
    job.status = JOB_STATUS_SPOOLING;
    const DWORD id = ActiveSpooler().BeginJob(open->name, job, open->settings);
    open->openJob = id;
    open->openJobPages = 0;
    return id;
}

BOOL WritePrinter(HANDLE printer, LPVOID data, DWORD size, LPDWORD written) {
    if (written != nullptr)
        *written = 0;
    auto open = Printer(printer);
    if (open == nullptr)
        return FALSE;
    if (open->openJob == 0 || !ActiveSpooler().WriteJob(open->name, open->openJob, data, size)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (written != nullptr)
        *written = size;
    return TRUE;
}

BOOL EndDocPrinter(HANDLE printer) {
    auto open = Printer(printer);
    if (open == nullptr)
        return FALSE;
    if (open->openJob == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD id = open->openJob;
    open->openJob = 0;
    // The pages become known with the end of spooling, in the same write: a printer that takes the job
    // never sees a count that is still growing.
    return ActiveSpooler().FinishJob(open->name, id, open->openJobPages) ? TRUE : FALSE;
}

namespace {

// The open printer when it is writing a job; null (with the error set) otherwise.
std::shared_ptr<PrinterHandle> PrinterWritingJob(HANDLE printer) {
    auto open = Printer(printer);
    if (open != nullptr && open->openJob == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return open;
}

} // namespace

BOOL StartPagePrinter(HANDLE printer) {
    return PrinterWritingJob(printer) != nullptr ? TRUE : FALSE;
}

BOOL EndPagePrinter(HANDLE printer) {
    auto open = PrinterWritingJob(printer);
    if (open == nullptr)
        return FALSE;
    ++open->openJobPages;
    return TRUE;
}

DWORD SubmitJobAs(HANDLE printer, LPCSTR document, LPCSTR machine, LPCSTR user, DWORD pages, const void* data,
                  DWORD size) {
    auto open = Printer(printer);
    if (open == nullptr)
        return 0;
    JobRecord job;
    job.document = document != nullptr ? document : "";
    job.machine = machine != nullptr ? machine : "";
    job.user = user != nullptr ? user : "";
    job.pages = pages;
    return ActiveSpooler().SubmitJobAs(open->name, job, data, size);
}

BOOL SetJobProgress(HANDLE printer, DWORD jobId, DWORD status, DWORD pagesPrinted) {
    auto open = Printer(printer);
    if (open == nullptr)
        return FALSE;
    if (!ActiveSpooler().SetJobProgress(open->name, jobId, status, pagesPrinted)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL GetJobDataPath(HANDLE printer, DWORD jobId, LPSTR path, DWORD size) {
    auto open = Printer(printer);
    if (open == nullptr)
        return FALSE;
    const std::string data = ActiveSpooler().JobDataPath(open->name, jobId);
    if (path == nullptr || data.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(path, data.c_str(), data.size() + 1);
    return TRUE;
}

} // namespace host
