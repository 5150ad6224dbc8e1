// Prints the jobs the local spooler queues for the simulated printer: one at a time, in order. While a
// job prints the printer is busy with the job's owner computer; each page takes the printer's page
// time; a finished job is removed from the queue and the printer shows what it showed before.
#pragma once

#include "outside/printer-sim/PrinterState.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace orbsim {

class JobPrinter {
public:
    using Clock = std::chrono::steady_clock;

    explicit JobPrinter(std::string printer) : printer_(std::move(printer)) {}

    // Starts the next queued job, turns pages and finishes the job as time passes.
    void Tick(PrinterState& state, Clock::time_point now);
    bool busy() const { return jobId_ != 0; }
    // "job=ID" and "page=N/M" lines while printing, else empty.
    std::string Describe() const;

private:
    bool StartNextJob(PrinterState& state, Clock::time_point now);

    std::string printer_;
    unsigned long jobId_ = 0;
    unsigned long pages_ = 0;
    unsigned long printed_ = 0;
    Clock::time_point nextPage_;
    Clock::time_point nextLook_;
    std::vector<std::string> saved_; // the settings the job replaced, restored when it ends
};

} // namespace orbsim
