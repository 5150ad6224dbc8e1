// Print-Job and Get-Job-Attributes over libcups against the test's printer on loopback.
#include "outside/driver/tests/IppPrintJob.h"

#include <cups/cups.h>

#include <chrono>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <unistd.h>

namespace orbtest {

namespace {

// Prints one document over IPP on a loopback printer and opens the raster file that results.
// PrintAndKeep connects, sends the Print-Job, then uses JobState on the same connection to poll
// the job until it ends, and only then asks the printer for its kept files. The two deleters let
// each early return release the connection and the response. RasterFile stands apart from this
// path: it owns a descriptor and the libcups stream reading from it.
struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Http = std::unique_ptr<http_t, HttpClose>;
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

// Answers 0 when the request fails or the response has no job-state. IPP job states start at 3, so
// 0 counts as "not ended" and the caller's loop asks again.
int JobState(http_t* http, const std::string& uri, int job) {
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "orb");
    // cupsDoRequest frees the request, so only the response needs an owner here.
    const Ipp response(cupsDoRequest(http, request, "/ipp/print"));
    ipp_attribute_t* state = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
    return state == nullptr ? 0 : ippGetInteger(state, 0);
}

} // namespace

std::optional<std::string> PrintAndKeep(const IppEvePrinter& printer, const std::string& document,
                                        const std::string& format, std::string& error) {
    const Http http(httpConnect2("127.0.0.1", printer.port(), nullptr, AF_INET, HTTP_ENCRYPTION_IF_REQUESTED,
                                 1, 30000, nullptr));
    if (!http) {
        error = "no connection to the printer";
        return std::nullopt;
    }
    const std::string uri = "ipp://127.0.0.1:" + std::to_string(printer.port()) + "/ipp/print";
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "orb");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr, format.c_str());
    const Ipp response(cupsDoFileRequest(http.get(), request, "/ipp/print", document.c_str()));
    // The successful statuses lie below the redirection codes, so a job accepted with some
    // attributes ignored still passes.
    if (!response || ippGetStatusCode(response.get()) >= IPP_STATUS_REDIRECTION_OTHER_SITE) {
        error = std::string("Print-Job refused: ") + cupsLastErrorString();
        return std::nullopt;
    }
    ipp_attribute_t* id = ippFindAttribute(response.get(), "job-id", IPP_TAG_INTEGER);
    if (id == nullptr) {
        error = "Print-Job answered no job-id";
        return std::nullopt;
    }
    const int job = ippGetInteger(id, 0);
    // The printer takes its time over each page, more of it on a busy machine: the bound is for a hang.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    int state = 0;
    // Canceled, aborted and completed are the highest job states, 7 to 9; pending, held,
    // processing and stopped, 3 to 6, keep the loop going. At the time limit the last state seen
    // falls through to the check below.
    while ((state = JobState(http.get(), uri, job)) < IPP_JSTATE_CANCELED &&
           std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (state != IPP_JSTATE_COMPLETED) {
        error = "the job ended in state " + std::to_string(state);
        return std::nullopt;
    }
    const auto kept = printer.KeptDocuments(1, 10);
    if (kept.empty()) {
        error = "the printer kept no document";
        return std::nullopt;
    }
    return kept.back();
}

RasterFile::RasterFile(const std::string& path) : fd(open(path.c_str(), O_RDONLY)) {
    if (fd >= 0)
        raster = cupsRasterOpen(fd, CUPS_RASTER_READ);
}

RasterFile::~RasterFile() {
    // libcups does not close a descriptor it was handed, so the stream goes first and the
    // descriptor after it.
    if (raster != nullptr)
        cupsRasterClose(raster);
    if (fd >= 0)
        close(fd);
}

} // namespace orbtest
