// IPP requests to one printer over libcups, each bounded by what is left of the exchange's time.
#include "outside/twapi/IppPrinter.h"

#include "outside/twapi/OwnerHost.h"
#include "outside/twapi/TwApi.h"

#include <cups/cups.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace twapi {

namespace {

using Clock = std::chrono::steady_clock;

// These deleters tie the libcups objects to unique_ptr, so the early returns below need no cleanup
// of their own. unique_ptr does not call them for null.
struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Http = std::unique_ptr<http_t, HttpClose>;
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// A connection to the printer and the resource its requests go to.
struct Connection {
    Http http;
    std::string resource;
    // Set once by Connect and shared by the requests that follow on the connection, so together
    // they draw on one time budget.
    Clock::time_point deadline;

    // Clamped at 0 once the deadline has passed; Ask takes 0 as "send nothing".
    int LeftMs() const {
        return static_cast<int>(std::max<long long>(
            0, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count()));
    }
};

bool Connect(const DeviceAddress& device, int timeoutMs, Connection* c) {
    // Taken before connecting, so that the time spent on the connection counts against the
    // requests after it.
    c->deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    // Status values below HTTP_URI_STATUS_OK are errors. The split supplies the scheme and the
    // resource; the connection itself uses the host and port already held in the device address.
    if (httpSeparateURI(HTTP_URI_CODING_ALL, device.uri.c_str(), scheme, sizeof scheme, user, sizeof user,
                        host, sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK)
        return false;
    c->resource = resource;
    // "ipps" is encrypted from the first byte; plain "ipp" switches to encryption only when asked
    // to.
    const http_encryption_t encryption =
        std::strcmp(scheme, "ipps") == 0 ? HTTP_ENCRYPTION_ALWAYS : HTTP_ENCRYPTION_IF_REQUESTED;
    c->http.reset(httpConnect2(device.host.c_str(), device.port, nullptr, AF_UNSPEC, encryption, 1, timeoutMs,
                               nullptr));
    return c->http != nullptr;
}

// The request, answered within what is left of the time: the response, or none.
Ipp Ask(Connection& c, ipp_t* request) {
    // Ask takes over the request whatever happens: cupsDoRequest frees it, and the path that sends
    // nothing must free it here. Callers must not touch the request afterwards.
    const int left = c.LeftMs();
    if (left <= 0) {
        ippDelete(request);
        return nullptr;
    }
    // Without a callback libcups gives up when the time passes.
    httpSetTimeout(c.http.get(), left / 1000.0, nullptr, nullptr);
    Ipp response(cupsDoRequest(c.http.get(), request, c.resource.c_str()));
    // Values up to this one are IPP's successful statuses, including those for ignored or
    // substituted attributes. For a higher one the response is dropped, but cupsLastError still
    // holds the code, which ReadIppReport uses.
    if (response != nullptr && ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE)
        return nullptr;
    return response;
}

// ippNewRequest has already put in the charset and language, which IPP wants first, and the
// printer's URI follows them. Callers append their own operation attributes after these, then hand
// the request to Ask.
ipp_t* NewRequest(ipp_op_t operation, const DeviceAddress& device) {
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, device.uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    return request;
}

// Attributes of the wrong type are treated as missing.
ipp_attribute_t* Find(ipp_t* ipp, const char* name, std::initializer_list<ipp_tag_t> tags) {
    // IPP_TAG_ZERO finds the name with any type; the type is then held against a list because one
    // attribute may properly come in several, such as a name with or without a language.
    ipp_attribute_t* a = ippFindAttribute(ipp, name, IPP_TAG_ZERO);
    if (a == nullptr)
        return nullptr;
    const ipp_tag_t tag = ippGetValueTag(a);
    return std::find(tags.begin(), tags.end(), tag) != tags.end() ? a : nullptr;
}

// A missing attribute gives an empty list. The limits of 64 values and 1024 bytes a value bound
// what a printer's reply can make this hold.
std::vector<std::string> Strings(ipp_t* ipp, const char* name) {
    std::vector<std::string> out;
    ipp_attribute_t* a =
        Find(ipp, name,
             {IPP_TAG_KEYWORD, IPP_TAG_NAME, IPP_TAG_TEXT, IPP_TAG_NAMELANG, IPP_TAG_TEXTLANG, IPP_TAG_URI});
    for (int i = 0; a != nullptr && i < std::min(ippGetCount(a), 64); ++i)
        if (const char* s = ippGetString(a, i, nullptr))
            out.emplace_back(s, strnlen(s, 1024));
    return out;
}

// Enums are accepted beside integers because printer-state and operations-supported are enums,
// while marker-levels are plain integers.
std::vector<int> Integers(ipp_t* ipp, const char* name) {
    std::vector<int> out;
    ipp_attribute_t* a = Find(ipp, name, {IPP_TAG_INTEGER, IPP_TAG_ENUM});
    for (int i = 0; a != nullptr && i < std::min(ippGetCount(a), 64); ++i)
        out.push_back(ippGetInteger(a, i));
    return out;
}

// Octet strings carry a length and need not end in a null byte, so each value is built from
// pointer and length. Empty values are left out.
std::vector<std::string> Octets(ipp_t* ipp, const char* name) {
    std::vector<std::string> out;
    ipp_attribute_t* a = Find(ipp, name, {IPP_TAG_STRING});
    for (int i = 0; a != nullptr && i < std::min(ippGetCount(a), 64); ++i) {
        int length = 0;
        const void* data = ippGetOctetString(a, i, &length);
        if (data != nullptr && length > 0)
            out.emplace_back(static_cast<const char*>(data),
                             static_cast<std::size_t>(std::min(length, 1024)));
    }
    return out;
}

// "key=value;key=value;" of printer-input-tray and printer-supply.
std::string Field(const std::string& entry, const std::string& key) {
    // The key is compared at the start of an entry and together with its "=", so a longer key that
    // merely contains it does not match. In "type=toner;level=40;" a search for "level" skips to
    // position 11 and returns "40". The last entry may lack its semicolon.
    const std::string wanted = key + "=";
    for (std::size_t at = 0; at < entry.size();) {
        const std::size_t end = std::min(entry.find(';', at), entry.size());
        if (entry.compare(at, wanted.size(), wanted) == 0)
            return entry.substr(at + wanted.size(), end - at - wanted.size());
        at = end + 1;
    }
    return {};
}

// The whole text must be a number: "40%" and an empty text give the fallback. strtol's clamped
// result for an overflowing number lies outside the accepted range and gives the fallback too.
int Number(const std::string& text, int fallback) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return text.empty() || *end != '\0' || value < -1000000 || value > 100000000 ? fallback
                                                                                 : static_cast<int>(value);
}

// A negative level means unknown and becomes -1. Without a usable maximum the level itself is
// taken as a percentage. 125 of 250 gives 50, and 300 of 250 is cut from 120 to 100. The product
// is widened because a level of 100000000 times 100 does not fit an int.
int Percent(int level, int max) {
    if (level < 0)
        return -1;
    if (max <= 0)
        return std::min(level, 100);
    return static_cast<int>(std::min<long long>(100, static_cast<long long>(level) * 100 / max));
}

// The reason keyword without its severity suffix.
std::string Keyword(const std::string& reason) {
    // "media-empty-warning" becomes "media-empty". The size test leaves a reason that is nothing
    // but a suffix as it is, so the keyword does not become empty.
    for (const char* suffix : {"-error", "-warning", "-report"}) {
        const std::size_t n = std::strlen(suffix);
        if (reason.size() > n && reason.compare(reason.size() - n, n, suffix) == 0)
            return reason.substr(0, reason.size() - n);
    }
    return reason;
}

bool IsError(const std::string& reason) {
    return reason.size() > 6 && reason.compare(reason.size() - 6, 6, "-error") == 0;
}

// Several keywords may lead to one condition, as door-open, cover-open and interlock-open do. No
// keyword appears twice, so the order of the rows does not affect the result.
struct ReasonRow {
    const char* keyword;
    Condition condition;
};
constexpr ReasonRow kReasons[] = {
    {"service-needed", Condition::ServiceNeeded},
    {"media-jam", Condition::MediaJam},
    {"door-open", Condition::CoverOpen},
    {"cover-open", Condition::CoverOpen},
    {"interlock-open", Condition::CoverOpen},
    {"marker-supply-missing", Condition::CartridgeMissing},
    {"toner-missing", Condition::CartridgeMissing},
    {"toner-empty", Condition::TonerEmpty},
    {"marker-supply-empty", Condition::TonerEmpty},
    {"media-empty", Condition::MediaEmpty},
    {"media-needed", Condition::MediaNeeded},
    {"output-area-full", Condition::OutputFull},
    {"toner-low", Condition::TonerLow},
    {"marker-supply-low", Condition::TonerLow},
    {"offline", Condition::Offline},
    {"paused", Condition::Offline},
};

// Needs report->state to be set already, because power saving depends on it. Conditions are added
// in the order in which the printer lists its reasons.
void ReadReasons(ipp_t* printer, PrinterReport* report) {
    for (const std::string& reason : Strings(printer, "printer-state-reasons")) {
        const std::string keyword = Keyword(reason);
        if (keyword == "none")
            continue;
        // Sleep changes just an idle printer: one that is stopped or processing keeps that state,
        // which tells the user more.
        if (keyword == "sleeping" || keyword == "power-saving" || keyword == "standby") {
            if (report->state == PrinterState::Idle)
                report->state = PrinterState::PowerSaving;
            continue;
        }
        if (keyword == "warming-up" || keyword == "printer-warming-up") {
            report->state = PrinterState::WarmingUp;
            continue;
        }
        bool known = false;
        for (const ReasonRow& row : kReasons)
            if (keyword == row.keyword) {
                // The whole reason is stored, with its suffix, so the severity the printer gave is
                // not lost.
                report->conditions.push_back({row.condition, 0, reason});
                known = true;
                break;
            }
        // An unlisted reason counts only as an error or as "other": "foo-error" adds an Unknown
        // condition, while "foo-warning" is dropped.
        if (!known && (IsError(reason) || keyword == "other"))
            report->conditions.push_back({Condition::Unknown, 0, reason});
    }
}

// Leaves the lowest toner level found in report->tonerPercent, where a negative value stands for
// "none read yet". Toner levels of 80 and 30 give 30.
void ReadToner(ipp_t* printer, PrinterReport* report) {
    // marker-levels beside marker-types (RFC 3805 types as keywords), else printer-supply (PWG 5100.13).
    const std::vector<std::string> types = Strings(printer, "marker-types");
    const std::vector<int> levels = Integers(printer, "marker-levels");
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // A level without a matching type counts as toner, so a printer that sends no marker-types
        // is still read. marker-levels are percentages already; negative ones give no amount and
        // are skipped.
        const bool toner = i >= types.size() || types[i] == "toner" || types[i] == "toner-cartridge";
        if (toner && levels[i] >= 0)
            report->tonerPercent = report->tonerPercent < 0 ? std::min(levels[i], 100)
                                                            : std::min(report->tonerPercent, levels[i]);
    }
    // Any marker-levels value settles the matter, even one that was skipped above; printer-supply
    // is read only when there are none.
    if (!levels.empty())
        return;
    for (const std::string& supply : Octets(printer, "printer-supply")) {
        // In these strings the type is spelt "tonerCartridge", unlike the keyword
        // "toner-cartridge" in marker-types.
        const std::string type = Field(supply, "type");
        if (type != "toner" && type != "tonerCartridge")
            continue;
        // A missing level becomes -1 and the supply is skipped; a missing capacity becomes 100, so
        // the level stands as a percentage.
        const int percent =
            Percent(Number(Field(supply, "level"), -1), Number(Field(supply, "maxcapacity"), 100));
        if (percent >= 0)
            report->tonerPercent =
                report->tonerPercent < 0 ? percent : std::min(report->tonerPercent, percent);
    }
}

// media-col-ready's media-size by media-source, for trays that do not declare their dimensions.
void ReadTrays(ipp_t* printer, PrinterReport* report) {
    // Source name with width and length. IPP gives these sizes in hundredths of a millimetre, the
    // unit of the tray fields, so they are used unconverted.
    std::vector<std::pair<std::string, std::pair<int, int>>> ready;
    if (ipp_attribute_t* cols = Find(printer, "media-col-ready", {IPP_TAG_BEGIN_COLLECTION})) {
        for (int i = 0; i < std::min(ippGetCount(cols), 32); ++i) {
            ipp_t* col = ippGetCollection(cols, i);
            const std::vector<std::string> source = Strings(col, "media-source");
            ipp_attribute_t* size = Find(col, "media-size", {IPP_TAG_BEGIN_COLLECTION});
            ipp_t* dims = size != nullptr ? ippGetCollection(size, 0) : nullptr;
            const std::vector<int> x = dims != nullptr ? Integers(dims, "x-dimension") : std::vector<int>();
            const std::vector<int> y = dims != nullptr ? Integers(dims, "y-dimension") : std::vector<int>();
            // An entry lacking its source or either dimension is left out. A dimension sent as a
            // range counts as lacking, since Integers does not accept that type.
            if (!source.empty() && !x.empty() && !y.empty())
                ready.push_back({source[0], {x[0], y[0]}});
        }
    }
    for (const std::string& entry : Octets(printer, "printer-input-tray")) {
        // Tested before an entry is read, so the report holds at most four trays from here;
        // entries skipped below do not use up a place.
        if (report->trays.size() >= 4)
            break;
        const std::string name = Field(entry, "name");
        // "auto" is a choice of the printer, not a tray; the manual feed slot is no tray of the block.
        if (name == "auto" || Field(entry, "type") == "sheetFeedManual")
            continue;
        Tray tray;
        tray.present = true;
        // Negative levels, the missing one included, all end up as -1. A missing capacity of -2
        // makes Percent read the level as a percentage.
        tray.level = Percent(Number(Field(entry, "level"), -2), Number(Field(entry, "maxcapacity"), -2));
        // Ten micrometres make a hundredth of a millimetre: a mediaxfeed of 210000 gives 21000,
        // which is 210 mm. For any other unit the 0 leads to the inch branch below.
        const int unit = Field(entry, "unit") == "micrometers" ? 10 : 0;
        const int feed = Number(Field(entry, "mediafeed"), 0), xfeed = Number(Field(entry, "mediaxfeed"), 0);
        if (unit != 0 && feed > 0 && xfeed > 0) {
            tray.widthHundredthsMm = xfeed / unit;
            tray.lengthHundredthsMm = feed / unit;
        } else if (feed > 0 && xfeed > 0) { // ten-thousandths of an inch
            // 85000, or 8.5 inches, gives 21590, which is 215.9 mm. The product is widened because
            // large values times 254 would overflow an int.
            tray.widthHundredthsMm = static_cast<int>(static_cast<long long>(xfeed) * 254 / 1000);
            tray.lengthHundredthsMm = static_cast<int>(static_cast<long long>(feed) * 254 / 1000);
        }
        // Fills in a size only where the tray string gave none. Once a match has set a width,
        // later entries for the same source no longer apply.
        for (const auto& [source, dims] : ready)
            if (source == name && tray.widthHundredthsMm == 0) {
                tray.widthHundredthsMm = dims.first;
                tray.lengthHundredthsMm = dims.second;
            }
        tray.name = name;
        report->trays.push_back(tray);
    }
}

// An id or state of 0 and an empty string mean that the response did not give the attribute; 0 is
// no IPP job state.
struct Job {
    int id = 0;
    int state = 0;
    std::string host;
    std::string user;
};

// The jobs of a Get-Jobs response, each from its own job group.
std::vector<Job> JobList(ipp_t* response) {
    std::vector<Job> jobs;
    // Tells whether the previous attribute belonged to a job. A separator clears it, so the next
    // job attribute opens a new entry; without that, neighbouring job groups would run together
    // into one.
    bool inJob = false;
    // The position of this walk is kept inside the response itself, so a call such as
    // ippFindAttribute on it within the loop would disturb the walk.
    for (ipp_attribute_t* a = ippFirstAttribute(response); a != nullptr && jobs.size() < 1000;
         a = ippNextAttribute(response)) {
        const char* name = ippGetName(a);
        if (ippGetGroupTag(a) != IPP_TAG_JOB || name == nullptr) {
            inJob = false; // a separator between groups
            continue;
        }
        if (!inJob)
            jobs.emplace_back();
        inJob = true;
        Job& job = jobs.back();
        const ipp_tag_t tag = ippGetValueTag(a);
        if (std::strcmp(name, "job-id") == 0 && tag == IPP_TAG_INTEGER)
            job.id = ippGetInteger(a, 0);
        else if (std::strcmp(name, "job-state") == 0 && tag == IPP_TAG_ENUM)
            job.state = ippGetInteger(a, 0);
        else if (std::strcmp(name, "job-originating-host-name") == 0 &&
                 (tag == IPP_TAG_NAME || tag == IPP_TAG_NAMELANG))
            if (const char* s = ippGetString(a, 0, nullptr))
                job.host.assign(s, strnlen(s, 256));
        // A separate test, not another else branch: an else here would attach to the inner if on
        // the string above.
        if (std::strcmp(name, "job-originating-user-name") == 0 &&
            (tag == IPP_TAG_NAME || tag == IPP_TAG_NAMELANG))
            if (const char* s = ippGetString(a, 0, nullptr))
                job.user.assign(s, strnlen(s, 256));
    }
    return jobs;
}

Ipp GetJobs(Connection& c, const DeviceAddress& device) {
    ipp_t* request = NewRequest(IPP_OP_GET_JOBS, device);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "which-jobs", nullptr, "not-completed");
    // Without this list, a Get-Jobs answer holds little more than the job's id and URI, and both
    // the state and the owner would be missing.
    static const char* const kJobAttributes[] = {"job-id", "job-state", "job-originating-host-name",
                                                 "job-originating-user-name"};
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kJobAttributes)), nullptr, kJobAttributes);
    return Ask(c, request);
}

// The job in progress: one processing (or stopped while processing), else the oldest pending or held one.
const Job* CurrentJob(const std::vector<Job>& jobs) {
    // The result points into the caller's vector, which must outlive it, and is null when no job
    // fits. With held 7, pending 8 and processing 9 the answer is 9; without job 9 it is 7, the
    // first in the printer's order.
    const Job* found = nullptr;
    for (const Job& job : jobs) {
        if (job.state == IPP_JSTATE_PROCESSING || job.state == IPP_JSTATE_STOPPED)
            return &job;
        if (found == nullptr && (job.state == IPP_JSTATE_PENDING || job.state == IPP_JSTATE_HELD))
            found = &job;
    }
    return found;
}

void ReadJobs(ipp_t* response, PrinterReport* report) {
    // A failed job query leaves the job fields as they were, so the printer's own state can still
    // be reported.
    if (response == nullptr)
        return;
    const std::vector<Job> jobs = JobList(response);
    if (const Job* job = CurrentJob(jobs)) {
        // A waiting job is given an owner below but does not count as active, so StateOf does not
        // show it as printing.
        report->jobActive = job->state == IPP_JSTATE_PROCESSING || job->state == IPP_JSTATE_STOPPED;
        // A printer that does not say where a job came from (ippeveprinter, some printers) still says
        // whose it is: a job of this user is taken as this computer's, any other stays without an owner.
        const std::string host = !job->host.empty() ? job->host : job->user == cupsUser() ? "localhost" : "";
        report->ownerHost = OwnerHostOf(host);
    }
}

// A processing printer counts as printing only with an active job. The 0 that IppReportOf passes
// for a missing state ends up as Unknown.
PrinterState StateOf(int state, bool jobActive) {
    switch (state) {
    case IPP_PSTATE_IDLE:
        return PrinterState::Idle;
    case IPP_PSTATE_PROCESSING:
        return jobActive ? PrinterState::Printing : PrinterState::Processing;
    case IPP_PSTATE_STOPPED:
        return PrinterState::Stopped;
    default:
        return PrinterState::Unknown;
    }
}

// Shared by the status, device ID and action requests. A printer need not send what was not asked
// for, so an attribute newly read by a function here must also be named in this list.
const char* const kPrinterAttributes[] = {
    "printer-state",   "printer-state-reasons", "printer-state-message",  "marker-names",
    "marker-levels",   "marker-types",          "printer-supply",         "printer-input-tray",
    "media-col-ready", "printer-device-id",     "printer-make-and-model", "operations-supported",
};

Ipp PrinterAttributes(Connection& c, const DeviceAddress& device) {
    ipp_t* request = NewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES, device);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  static_cast<int>(std::size(kPrinterAttributes)), nullptr, kPrinterAttributes);
    return Ask(c, request);
}

} // namespace

int ReadIppReport(const DeviceAddress& device, int timeoutMs, PrinterReport* report) {
    Connection c;
    if (!Connect(device, timeoutMs, &c))
        return TW_ERR_UNREACHABLE;
    Ipp printer = PrinterAttributes(c, device);
    // The range from BAD_REQUEST up to INTERNAL holds the client errors: the printer answered but
    // refused. Anything else counts as unreachable. The time is tested first because Ask sends
    // nothing once it has run out, and cupsLastError could then be left from an earlier request.
    if (printer == nullptr)
        return c.LeftMs() > 0 && cupsLastError() >= IPP_STATUS_ERROR_BAD_REQUEST &&
                       cupsLastError() < IPP_STATUS_ERROR_INTERNAL
                   ? TW_ERR_FAILED
                   : TW_ERR_UNREACHABLE;
    // May be null; the report is then made without job details and the read still succeeds.
    Ipp jobs = GetJobs(c, device);
    *report = IppReportOf(printer.get(), jobs.get());
    return 0;
}

PrinterReport IppReportOf(ipp_t* printer, ipp_t* jobs) {
    PrinterReport report;
    // The order matters: the jobs decide jobActive, which StateOf needs, and ReadReasons in turn
    // adjusts the state set by StateOf. Both messages stay the caller's to free.
    ReadJobs(jobs, &report);
    const std::vector<int> state = Integers(printer, "printer-state");
    report.state = StateOf(state.empty() ? 0 : state[0], report.jobActive);
    ReadReasons(printer, &report);
    const std::vector<std::string> message = Strings(printer, "printer-state-message");
    if (!message.empty())
        report.stateText = PrintableText(message[0]);
    ReadToner(printer, &report);
    ReadTrays(printer, &report);
    return report;
}

int ReadIppDeviceId(const DeviceAddress& device, int timeoutMs, std::string* deviceId) {
    Connection c;
    if (!Connect(device, timeoutMs, &c))
        return TW_ERR_UNREACHABLE;
    Ipp printer = PrinterAttributes(c, device);
    if (printer == nullptr)
        return TW_ERR_UNREACHABLE;
    const std::vector<std::string> id = Strings(printer.get(), "printer-device-id");
    // The printer's own ID is taken only if it names a model; otherwise one is built below from
    // the make and model.
    if (!id.empty() && id[0].find("MDL:") != std::string::npos) {
        *deviceId = PrintableText(id[0]);
        return 0;
    }
    std::string model = PrintableText(Strings(printer.get(), "printer-make-and-model").empty()
                                          ? std::string("IPP Printer")
                                          : Strings(printer.get(), "printer-make-and-model")[0]);
    // Semicolons and colons separate the fields of a device ID, so they must not remain in the
    // model. "Foo Laser 5" gives "MFG:Foo;MDL:Foo Laser 5;CLS:PRINTER;"; a model without a space
    // serves whole as the manufacturer too.
    std::replace(model.begin(), model.end(), ';', ',');
    std::replace(model.begin(), model.end(), ':', ' ');
    *deviceId = "MFG:" + model.substr(0, model.find(' ')) + ";MDL:" + model + ";CLS:PRINTER;";
    return 0;
}

// Returns 1 when the printer accepted the operation, 0 when there was nothing to do, no support or
// no successful answer, and an error code when the printer could not be read. IppLink sends its
// success answer only for 1.
int DoIppAction(const DeviceAddress& device, IppAction action, int timeoutMs) {
    if (action == IppAction::None)
        return 0;
    Connection c;
    if (!Connect(device, timeoutMs, &c))
        return TW_ERR_UNREACHABLE;
    Ipp printer = PrinterAttributes(c, device);
    if (printer == nullptr)
        return TW_ERR_UNREACHABLE;
    // If the printer does not send this list it stays empty, supports() is false throughout, and
    // no operation is attempted.
    const std::vector<int> operations = Integers(printer.get(), "operations-supported");
    auto supports = [&operations](ipp_op_t op) {
        return std::find(operations.begin(), operations.end(), static_cast<int>(op)) != operations.end();
    };
    Ipp jobsResponse = GetJobs(c, device);
    // A failed job query counts as no jobs: a cancel then does nothing, while a stopped printer
    // can still be resumed.
    const std::vector<Job> jobs = jobsResponse != nullptr ? JobList(jobsResponse.get()) : std::vector<Job>();
    auto done = [&c](ipp_t* request) { return Ask(c, request) != nullptr ? 1 : 0; };
    // IPP names a job by the printer's URI together with the job-id, so NewRequest's printer-uri
    // is kept and the id follows it.
    auto onJob = [&](ipp_op_t op, int id) {
        ipp_t* request = NewRequest(op, device);
        ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", id);
        return done(request);
    };
    if (action == IppAction::CancelCurrentJob) {
        // The job the status shows: the one printing, else the oldest waiting one.
        const Job* current = CurrentJob(jobs);
        if (current == nullptr)
            return 0;
        // This operation carries no job id and acts on whatever is in progress, so it is used only
        // for an active job. A waiting job, or a printer without the operation, goes through
        // Cancel-Job with the id.
        if (supports(IPP_OP_CANCEL_CURRENT_JOB) &&
            (current->state == IPP_JSTATE_PROCESSING || current->state == IPP_JSTATE_STOPPED))
            return done(NewRequest(IPP_OP_CANCEL_CURRENT_JOB, device));
        return supports(IPP_OP_CANCEL_JOB) ? onJob(IPP_OP_CANCEL_JOB, current->id) : 0;
    }
    // Continue: a stopped printer resumes; else the oldest held job is released; else there is
    // nothing to go on with.
    const std::vector<int> state = Integers(printer.get(), "printer-state");
    // A stopped printer that does not support resuming falls through to the held jobs.
    if (!state.empty() && state[0] == IPP_PSTATE_STOPPED && supports(IPP_OP_RESUME_PRINTER))
        return done(NewRequest(IPP_OP_RESUME_PRINTER, device));
    // Releases one job per command, the first held one in the printer's list, and returns that
    // request's result without trying the next.
    for (const Job& job : jobs)
        if (job.state == IPP_JSTATE_HELD && supports(IPP_OP_RELEASE_JOB))
            return onJob(IPP_OP_RELEASE_JOB, job.id);
    return 0;
}

} // namespace twapi
