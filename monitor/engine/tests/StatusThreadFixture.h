// A monitored printer for status thread tests: profile, driver key, profile file, a route to orbsim,
// and a window that collects the status thread's notices.
#pragma once

#include "monitor/engine/CStatusThread.h"
#include "monitor/startup/CPrinterProfile.h"

#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace enginetest {

// What one notice showed: for WM_STT_GET_STATUS, the status of the object built right after it.
struct Seen {
    unsigned message;
    int status; // decoded status number, or the internal one
    int result;
};

class StatusThreadFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a timer value of the driver key, and the profile file's EnableGetStatusErr.
    void SetTimer(const char* name, const char* value);
    void SetConfirmation(int on);
    // Creates the notice window on the test's thread.
    void MakeWindow();
    // Pumps the window's messages until `done` holds or the time passes; answers `done`.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs);
    bool SawStatus(int status) const;
    // The status number an object shows (decoded when it has a record, else its row's).
    static int StatusOf(CStatusObject* object);
    int CurrentStatus(CStatusThread& thread, int* result = nullptr);

    orbtest::TempRoot root;
    CPrinterProfile profile;
    host::HWND window = nullptr;
    CStatusThread* observed = nullptr; // the thread whose objects the pump builds
    std::vector<Seen> seen;
};

} // namespace enginetest
