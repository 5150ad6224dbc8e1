// The spooler over the CUPS server of the environment (libcups): its queues are the printers, its jobs
// the jobs, and documents are submitted to it. Names and texts are UTF-8 in CUPS and the system code
// page here.
#include "host/spooler/SpoolerBackend.h"

#include "host/base/CodePage.h"
#include "host/base/LastError.h"
#include "host/base/NoCase.h"
#include "host/base/SystemInfo.h"
#include "host/spooler/DevMode.h"
#include "host/spooler/Spooler.h"

#include <cups/cups.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <ctime>
#include <map>
#include <mutex>

namespace host {

namespace {

struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using IppPtr = std::unique_ptr<ipp_t, IppDelete>;
struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
using HttpPtr = std::unique_ptr<http_t, HttpClose>;

constexpr const char* kPrinterAttributes[] = {"printer-name", "printer-info", "printer-location",
                                              "printer-make-and-model", "device-uri", "printer-state",
                                              "queued-job-count", "printer-is-shared", "printer-type"};
constexpr const char* kJobAttributes[] = {"job-id", "job-name", "job-originating-user-name",
                                          "job-originating-host-name", "job-state", "job-impressions",
                                          "job-impressions-completed", "time-at-creation"};

// The IPP address of a queue or a job on the server.
std::string PrinterUri(const std::string& queue) {
    char uri[HTTP_MAX_URI] = {};
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                     queue.c_str());
    return uri;
}
std::string JobUri(DWORD id) {
    char uri[HTTP_MAX_URI] = {};
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/jobs/%u",
                     static_cast<unsigned>(id));
    return uri;
}

// libcups reads CUPS_SERVER once per thread; a process whose environment names another server later
// (a test's own cupsd) is pointed at it again.
void FollowServerSetting() {
    static thread_local std::string seen = "\x01";
    const char* server = std::getenv("CUPS_SERVER");
    const std::string now = server != nullptr ? server : "";
    if (now != seen) {
        cupsSetServer(nullptr);
        seen = now;
    }
    cupsServer(); // sets the port of "host:port" before the first address is made
}

// Sends a request on this thread's connection to the server; the answer when it succeeded.
IppPtr Send(ipp_t* request, const char* resource = "/") {
    FollowServerSetting();
    IppPtr answer(cupsDoRequest(CUPS_HTTP_DEFAULT, request, resource));
    if (answer == nullptr || cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        return nullptr;
    return answer;
}

ipp_t* NewRequest(ipp_op_t operation, const char* uriName, const std::string& uri) {
    ipp_t* request = ippNewRequest(operation);
    if (uriName != nullptr)
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, uriName, nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

template <std::size_t N>
void Ask(ipp_t* request, const char* const (&attributes)[N]) {
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", N, nullptr, attributes);
}

std::string Text(ipp_attribute_t* attribute) {
    const char* text = attribute != nullptr ? ippGetString(attribute, 0, nullptr) : nullptr;
    return text != nullptr ? text : "";
}

// A CUPS queue as the spooler describes a printer.
struct Queue {
    std::string name; // UTF-8, as CUPS names it
    PrinterRecord record;
};

// Walks the answer's groups of one kind (printers or jobs): each group's attributes in turn.
template <class Visit>
void EachGroup(ipp_t* answer, ipp_tag_t group, Visit visit) {
    ipp_attribute_t* attribute = ippFirstAttribute(answer);
    while (attribute != nullptr) {
        while (attribute != nullptr && ippGetGroupTag(attribute) != group)
            attribute = ippNextAttribute(answer);
        if (attribute == nullptr)
            break;
        std::map<std::string, ipp_attribute_t*> values;
        for (; attribute != nullptr && ippGetGroupTag(attribute) == group; attribute = ippNextAttribute(answer))
            if (const char* name = ippGetName(attribute))
                values[name] = attribute;
            else
                break; // a separator ends the group
        visit(values);
        if (attribute != nullptr)
            attribute = ippNextAttribute(answer);
    }
}

int Integer(const std::map<std::string, ipp_attribute_t*>& values, const char* name, int otherwise = 0) {
    const auto found = values.find(name);
    if (found == values.end() || (ippGetValueTag(found->second) != IPP_TAG_INTEGER &&
                                  ippGetValueTag(found->second) != IPP_TAG_ENUM))
        return otherwise;
    return ippGetInteger(found->second, 0);
}
std::string String(const std::map<std::string, ipp_attribute_t*>& values, const char* name) {
    const auto found = values.find(name);
    return found == values.end() ? std::string() : Text(found->second);
}

Queue QueueOf(const std::map<std::string, ipp_attribute_t*>& values) {
    Queue queue;
    queue.name = String(values, "printer-name");
    PrinterRecord& record = queue.record;
    record.name = Utf8ToAcp(queue.name);
    // The port is the queue's device; a queue that shows none (a remote one) is named by its address.
    record.port = String(values, "device-uri");
    if (record.port.empty())
        record.port = PrinterUri(queue.name);
    record.driver = Utf8ToAcp(String(values, "printer-make-and-model"));
    record.comment = Utf8ToAcp(String(values, "printer-info"));
    record.location = Utf8ToAcp(String(values, "printer-location"));
    record.processor = "CUPS";
    record.attributes = PRINTER_ATTRIBUTE_QUEUED | PRINTER_ATTRIBUTE_LOCAL;
    if (const auto shared = values.find("printer-is-shared");
        shared != values.end() && ippGetValueTag(shared->second) == IPP_TAG_BOOLEAN && ippGetBoolean(shared->second, 0))
        record.attributes |= PRINTER_ATTRIBUTE_SHARED;
    if ((Integer(values, "printer-type") & CUPS_PRINTER_DEFAULT) != 0)
        record.attributes |= PRINTER_ATTRIBUTE_DEFAULT;
    const int state = Integer(values, "printer-state", IPP_PSTATE_IDLE);
    record.status = state == IPP_PSTATE_STOPPED ? PRINTER_STATUS_PAUSED
                    : state == IPP_PSTATE_PROCESSING ? PRINTER_STATUS_PRINTING
                                                      : 0;
    record.jobCount = static_cast<DWORD>(std::max(0, Integer(values, "queued-job-count")));
    return queue;
}

std::vector<Queue> Queues() {
    ipp_t* request = NewRequest(IPP_OP_CUPS_GET_PRINTERS, nullptr, {});
    Ask(request, kPrinterAttributes);
    IppPtr answer = Send(request);
    std::vector<Queue> queues;
    if (!answer)
        return queues;
    EachGroup(answer.get(), IPP_TAG_PRINTER, [&](const auto& values) { queues.push_back(QueueOf(values)); });
    return queues;
}

bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

// The CUPS name of a printer named in the system code page: an ASCII name is the queue's own; another is
// the queue whose name reads so (a name the code page cannot carry reads with '?' and is still found by
// it).
std::string QueueName(const std::string& name) {
    if (IsAscii(name) && name.find('?') == std::string::npos)
        return name;
    for (const Queue& queue : Queues())
        if (EqualNoCase(queue.record.name, name) || EqualNoCase(queue.name, name))
            return queue.name;
    return {};
}

DWORD JobStatusOf(int state) {
    switch (state) {
    case IPP_JSTATE_HELD:
    case IPP_JSTATE_STOPPED:
        return JOB_STATUS_PAUSED;
    case IPP_JSTATE_PROCESSING:
        return JOB_STATUS_PRINTING;
    default:
        return 0;
    }
}

SYSTEMTIME SystemTimeOf(int unixTime) {
    const std::time_t seconds = unixTime;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    SYSTEMTIME time{};
    time.wYear = static_cast<WORD>(utc.tm_year + 1900);
    time.wMonth = static_cast<WORD>(utc.tm_mon + 1);
    time.wDayOfWeek = static_cast<WORD>(utc.tm_wday);
    time.wDay = static_cast<WORD>(utc.tm_mday);
    time.wHour = static_cast<WORD>(utc.tm_hour);
    time.wMinute = static_cast<WORD>(utc.tm_min);
    time.wSecond = static_cast<WORD>(utc.tm_sec);
    return time;
}

// The sending machine as the spooler names it: "\\" and the host; this computer for a local client.
std::string MachineOf(const std::string& host) {
    if (host.empty() || host == "localhost" || host == "127.0.0.1" || host == "::1" || host == "[::1]") {
        char computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
        DWORD size = sizeof computer;
        GetComputerNameA(computer, &size);
        return std::string("\\\\") + computer;
    }
    return "\\\\" + Utf8ToAcp(host);
}

// The IPP media name (PWG 5101.1) of a Windows paper number; null for one CUPS should choose itself.
const char* MediaOf(SHORT paper) {
    static const struct {
        SHORT paper;
        const char* media;
    } sizes[] = {{DMPAPER_LETTER, "na_letter_8.5x11in"}, {DMPAPER_LEGAL, "na_legal_8.5x14in"},
                 {DMPAPER_A3, "iso_a3_297x420mm"},       {DMPAPER_A4, "iso_a4_210x297mm"},
                 {DMPAPER_A5, "iso_a5_148x210mm"},       {DMPAPER_B5, "jis_b5_182x257mm"}};
    for (const auto& size : sizes)
        if (size.paper == paper)
            return size.media;
    return nullptr;
}

// A document being sent to a job: its own connection, so that any thread may write it.
struct Stream {
    HttpPtr http;
    std::string queue;
    std::string title;
    bool started = false;
};

class CupsSpooler : public SpoolerBackend {
public:
    bool ReadPrinter(const std::string& name, PrinterRecord& record) override {
        const std::string queue = QueueName(name);
        if (queue.empty())
            return false;
        ipp_t* request = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, "printer-uri", PrinterUri(queue));
        Ask(request, kPrinterAttributes);
        IppPtr answer = Send(request);
        if (!answer)
            return false;
        bool found = false;
        EachGroup(answer.get(), IPP_TAG_PRINTER, [&](const auto& values) {
            if (!found && !String(values, "printer-name").empty()) {
                record = QueueOf(values).record;
                found = true;
            }
        });
        return found;
    }
    std::vector<PrinterRecord> ListPrinters() override {
        std::vector<PrinterRecord> printers;
        for (Queue& queue : Queues())
            printers.push_back(std::move(queue.record));
        return printers;
    }

    std::vector<JobRecord> ListJobs(const std::string& printer) override {
        std::vector<JobRecord> jobs;
        const std::string queue = QueueName(printer);
        if (queue.empty())
            return jobs;
        ipp_t* request = NewRequest(IPP_OP_GET_JOBS, "printer-uri", PrinterUri(queue));
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
        ippAddBoolean(request, IPP_TAG_OPERATION, "my-jobs", 0);
        Ask(request, kJobAttributes);
        IppPtr answer = Send(request);
        if (!answer)
            return jobs;
        EachGroup(answer.get(), IPP_TAG_JOB, [&](const auto& values) {
            JobRecord job;
            job.id = static_cast<DWORD>(Integer(values, "job-id"));
            if (job.id == 0)
                return;
            job.document = Utf8ToAcp(String(values, "job-name"));
            job.user = Utf8ToAcp(String(values, "job-originating-user-name"));
            job.machine = MachineOf(String(values, "job-originating-host-name"));
            job.status = JobStatusOf(Integer(values, "job-state"));
            job.pages = static_cast<DWORD>(std::max(0, Integer(values, "job-impressions")));
            job.pagesPrinted = static_cast<DWORD>(std::max(0, Integer(values, "job-impressions-completed")));
            job.submitted = SystemTimeOf(Integer(values, "time-at-creation"));
            if (StillSpooling(job.id))
                job.status |= JOB_STATUS_SPOOLING;
            jobs.push_back(std::move(job));
        });
        std::sort(jobs.begin(), jobs.end(), [](const JobRecord& a, const JobRecord& b) { return a.id < b.id; });
        return jobs;
    }

    LONG CreatePrinter(const PrinterRecord& record) override {
        if (!QueueName(record.name).empty())
            return ERROR_PRINTER_ALREADY_EXISTS;
        const std::string queue = AcpToUtf8(record.name);
        ipp_t* request = NewRequest(IPP_OP_CUPS_ADD_MODIFY_PRINTER, "printer-uri", PrinterUri(queue));
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_URI, "device-uri", nullptr, record.port.c_str());
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-info", nullptr, AcpToUtf8(record.comment).c_str());
        ippAddString(request, IPP_TAG_PRINTER, IPP_TAG_TEXT, "printer-location", nullptr,
                     AcpToUtf8(record.location).c_str());
        ippAddBoolean(request, IPP_TAG_PRINTER, "printer-is-accepting-jobs", 1);
        ippAddInteger(request, IPP_TAG_PRINTER, IPP_TAG_ENUM, "printer-state", IPP_PSTATE_IDLE);
        return Send(request, "/admin/") ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
    }
    bool RemovePrinter(const std::string& name) override {
        const std::string queue = QueueName(name);
        return !queue.empty() && Send(NewRequest(IPP_OP_CUPS_DELETE_PRINTER, "printer-uri", PrinterUri(queue)), "/admin/");
    }
    bool SetPrinterPaused(const std::string& name, bool paused) override {
        const std::string queue = QueueName(name);
        if (queue.empty())
            return false;
        if (Send(NewRequest(paused ? IPP_OP_PAUSE_PRINTER : IPP_OP_RESUME_PRINTER, "printer-uri", PrinterUri(queue)),
                 "/admin/"))
            return true;
        SetLastError(ERROR_ACCESS_DENIED); // only those the server lets administer the queue may
        return false;
    }

    bool ReadJob(const std::string& printer, DWORD id, JobRecord& job) override {
        for (JobRecord& listed : ListJobs(printer))
            if (listed.id == id) {
                job = std::move(listed);
                return true;
            }
        return false;
    }
    bool CancelJob(const std::string& printer, DWORD id) override {
        EndStream(id);
        const std::string queue = QueueName(printer);
        return !queue.empty() && cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), static_cast<int>(id), 0) ==
                                     IPP_STATUS_OK;
    }
    bool SetJobPaused(const std::string& /*printer*/, DWORD id, bool paused) override {
        return static_cast<bool>(Send(NewRequest(paused ? IPP_OP_HOLD_JOB : IPP_OP_RELEASE_JOB, "job-uri", JobUri(id)),
                                      "/jobs/"));
    }

    DWORD BeginJob(const std::string& printer, const JobRecord& job, const JobSettings& settings) override {
        const std::string queue = QueueName(printer);
        if (queue.empty())
            return 0;
        FollowServerSetting();
        HttpPtr http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr));
        if (http == nullptr)
            return 0;
        cups_option_t* options = nullptr;
        int count = 0;
        if (settings.copies > 1)
            count = cupsAddIntegerOption("copies", settings.copies, count, &options);
        // The page size the document was drawn for, so the queue does not fit it to its own paper.
        if (const char* media = MediaOf(settings.paper))
            count = cupsAddOption("media", media, count, &options);
        const std::string title = AcpToUtf8(job.document);
        const int id = cupsCreateJob(http.get(), queue.c_str(), title.c_str(), count, options);
        cupsFreeOptions(count, options);
        if (id <= 0)
            return 0;
        std::lock_guard guard(lock_);
        streams_[static_cast<DWORD>(id)] = Stream{std::move(http), queue, title, false};
        return static_cast<DWORD>(id);
    }
    bool WriteJob(const std::string& /*printer*/, DWORD id, const void* data, DWORD size) override {
        std::lock_guard guard(lock_);
        const auto found = streams_.find(id);
        return found != streams_.end() && Write(found->second, id, data, size);
    }
    // CUPS counts the pages of a document itself.
    bool FinishJob(const std::string& /*printer*/, DWORD id, DWORD /*pages*/) override {
        std::lock_guard guard(lock_);
        const auto found = streams_.find(id);
        if (found == streams_.end())
            return false;
        Stream stream = std::move(found->second);
        streams_.erase(found);
        // An empty document still has to be sent, so that the job closes.
        if (!stream.started && !Write(stream, id, "", 0))
            return false;
        return cupsFinishDocument(stream.http.get(), stream.queue.c_str()) <= IPP_STATUS_OK_EVENTS_COMPLETE;
    }

    DWORD SubmitJobAs(const std::string& printer, const JobRecord& job, const void* data, DWORD size) override {
        const DWORD id = BeginJob(printer, job, JobSettings{});
        if (id != 0 && WriteJob(printer, id, data, size) && FinishJob(printer, id, job.pages))
            return id;
        return 0;
    }
    bool SetJobProgress(const std::string&, DWORD, DWORD, DWORD) override {
        SetLastError(ERROR_NOT_SUPPORTED); // the printer reports its own progress to CUPS
        return false;
    }
    std::string JobDataPath(const std::string&, DWORD) override { return {}; }

private:
    // Sends a piece of the document, opening it with the first piece.
    static bool Write(Stream& stream, DWORD id, const void* data, DWORD size) {
        if (!stream.started) {
            // PDF (what the printing device contexts write) goes through the queue's filters; anything
            // else is the printer's own language and goes as it is.
            const bool pdf = size >= 5 && std::memcmp(data, "%PDF-", 5) == 0;
            if (cupsStartDocument(stream.http.get(), stream.queue.c_str(), static_cast<int>(id), stream.title.c_str(),
                                  pdf ? CUPS_FORMAT_PDF : CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE)
                return false;
            stream.started = true;
        }
        return size == 0 || cupsWriteRequestData(stream.http.get(), static_cast<const char*>(data), size) ==
                                HTTP_STATUS_CONTINUE;
    }
    bool StillSpooling(DWORD id) {
        std::lock_guard guard(lock_);
        return streams_.count(id) != 0;
    }
    void EndStream(DWORD id) {
        std::lock_guard guard(lock_);
        streams_.erase(id);
    }

    std::mutex lock_;
    std::map<DWORD, Stream> streams_;
};

} // namespace

std::unique_ptr<SpoolerBackend> MakeCupsSpooler() {
    return std::make_unique<CupsSpooler>();
}

} // namespace host
