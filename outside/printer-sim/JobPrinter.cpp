// Printing the spooler's jobs for the simulated printer one at a time, busy with each job's owner.
#include "outside/printer-sim/JobPrinter.h"

#include "host/spooler/Spooler.h"

#include <vector>

namespace orbsim {

namespace {

// How often the queue is looked at while the printer is idle.
constexpr auto kQueueLook = std::chrono::milliseconds(300);

// An open spooler printer for one call.
class OpenPrinter {
public:
    explicit OpenPrinter(const std::string& name) {
        if (!host::OpenPrinterA(name.c_str(), &handle_, nullptr))
            handle_ = nullptr;
    }
    ~OpenPrinter() {
        if (handle_ != nullptr)
            host::ClosePrinter(handle_);
    }
    // A copy would close the same spooler handle a second time in its destructor.
    OpenPrinter(const OpenPrinter&) = delete;
    OpenPrinter& operator=(const OpenPrinter&) = delete;
    host::HANDLE get() const { return handle_; }

private:
    host::HANDLE handle_ = nullptr;
};

} // namespace

// Looks only at the head of the queue, so a paused job there holds back the ones behind it. False
// leaves the printer idle until Tick's next look.
bool JobPrinter::StartNextJob(PrinterState& state, Clock::time_point now) {
    OpenPrinter printer(printer_);
    if (printer.get() == nullptr)
        return false;
    host::DWORD needed = 0, returned = 0;
    // This call passes no buffer and serves only to learn the size in bytes; the second call
    // fetches the job. A size of 0 means there is nothing to print.
    host::EnumJobsA(printer.get(), 0, 1, 1, nullptr, 0, &needed, &returned);
    if (needed == 0)
        return false;
    std::vector<host::BYTE> buffer(needed);
    if (!host::EnumJobsA(printer.get(), 0, 1, 1, buffer.data(), needed, &needed, &returned) || returned == 0)
        return false;
    const auto* job = reinterpret_cast<const host::JOB_INFO_1A*>(buffer.data());
    if (job->Status & host::JOB_STATUS_PAUSED)
        return false;
    jobId_ = job->JobId;
    // A job that reports 0 pages is printed as one page.
    pages_ = job->TotalPages > 0 ? job->TotalPages : 1;
    printed_ = 0;
    // Must come before the Set calls below, which overwrite these three fields. Tick writes them
    // back when the job ends, so a change made to them meanwhile does not outlast the job.
    saved_ = {"status=" + state.Value("status"), "activity=" + state.Value("activity"),
              "owner=" + state.Value("owner")};
    state.Set("status=1002");
    state.Set("activity=3");
    state.Set(std::string("owner=") + (job->pMachineName != nullptr ? job->pMachineName : ""));
    host::SetJobProgress(printer.get(), jobId_, host::JOB_STATUS_PRINTING, 0);
    nextPage_ = now + std::chrono::milliseconds(state.pageMs());
    return true;
}

// Turns at most one page per call and times the next from that call. With 2 pages at 2000 ms, the
// second page begins about 2000 ms after the start and the job is deleted about 2000 ms later.
void JobPrinter::Tick(PrinterState& state, Clock::time_point now) {
    if (!busy()) {
        if (now < nextLook_)
            return;
        nextLook_ = now + kQueueLook;
        StartNextJob(state, now);
        return;
    }
    if (now < nextPage_)
        return;
    OpenPrinter printer(printer_);
    ++printed_;
    nextPage_ = now + std::chrono::milliseconds(state.pageMs());
    if (printed_ < pages_) {
        host::SetJobProgress(printer.get(), jobId_, host::JOB_STATUS_PRINTING,
                             static_cast<host::DWORD>(printed_));
        return;
    }
    host::SetJobA(printer.get(), jobId_, 0, nullptr, host::JOB_CONTROL_DELETE);
    jobId_ = 0;
    for (const std::string& assignment : saved_)
        state.Set(assignment);
}

// printed_ counts finished pages, so the page in progress is one more: 1/2 while the first of two
// prints.
std::string JobPrinter::Describe() const {
    if (!busy())
        return {};
    return "job=" + std::to_string(jobId_) + "\npage=" + std::to_string(printed_ + 1) + "/" +
           std::to_string(pages_);
}

} // namespace orbsim
