// A monitored printer for the monitor controller's tests: the profile, its model profile file, printers
// and jobs in the spooler of a private root, and plain windows of the test's thread.
#pragma once

#include "monitor/startup/CPrinterProfile.h"

#include "host/window/UserTypes.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <vector>

namespace enginetest {

inline constexpr const char* kStatusCheckJob = "<<<*** Checking printer status. ***>>>";

// What the spooler holds for the monitored printer before a case runs.
enum class Queue {
    Empty,          // the printer, no jobs
    OneJob,         // one print of the user's
    TwoJobs,        // a status check and a print
    StatusCheckJob, // only the status check's own job
    Paused,         // no jobs, the queue paused
    Missing,        // no such printer: the job list cannot be read
};

class MonitorFixture : public ::testing::Test {
protected:
    MonitorFixture();
    void TearDown() override;

    // Adds a printer to the spooler.
    void AddPrinter(const char* name, const char* port);
    void SubmitJob(const char* printer, const char* document);
    void PauseQueue(const char* printer);
    // Puts the monitored printer into the spooler as `queue` says.
    void Prepare(Queue queue);
    // Writes a value of the model's section of the profile file.
    void SetProfileValue(const char* key, const char* value);
    // A plain top-level window of this thread, destroyed at the end of the test.
    host::HWND MakeWindow();
    // Whether the window has a timer of that id (stopping it to find out).
    static bool TimerRuns(host::HWND window, host::UINT_PTR id);

    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
    CPrinterProfile profile;

private:
    std::vector<host::HWND> windows_;
};

} // namespace enginetest
