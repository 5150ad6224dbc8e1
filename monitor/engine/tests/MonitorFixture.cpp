// The monitor controller tests' printer: profile, model file, spooler printers and jobs, plain windows.
#include "monitor/engine/tests/MonitorFixture.h"

#include "host/base/Profile.h"
#include "host/base/SystemInfo.h"
#include "host/spooler/Spooler.h"
#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"

#include <cstdio>

namespace enginetest {

namespace {

constexpr const char* kWindowClass = "EngineTestWindow";

// Returns null after recording a failure, since a function with a result cannot use the ASSERT
// macros; callers assert on the handle themselves. The caller owns the handle and must close it.
host::HANDLE OpenQueue(const char* printer) {
    host::HANDLE handle = nullptr;
    EXPECT_TRUE(host::OpenPrinterA(printer, &handle, nullptr)) << printer;
    return handle;
}

} // namespace

MonitorFixture::MonitorFixture() {
    // A value inherited from the shell that runs the tests would otherwise reach the code under
    // test.
    environment.Clear("ORB_WINPLATFORM");
    std::snprintf(profile.m_szPrinterName, sizeof profile.m_szPrinterName, "Demo Printer");
    std::snprintf(profile.m_szPortName, sizeof profile.m_szPortName, "SIM1:");
    std::snprintf(profile.m_szDriverName, sizeof profile.m_szDriverName, "Demo Driver");
    std::snprintf(profile.m_szModelName, sizeof profile.m_szModelName, "Demo Model");
    std::snprintf(profile.m_szProfilePath, sizeof profile.m_szProfilePath, "C:\\DEMOMDL.INI");
    // In: the size of the buffer; the call overwrites it with the length of the name.
    host::DWORD size = sizeof profile.m_szUserName;
    host::GetUserNameA(profile.m_szUserName, &size);
}

void MonitorFixture::TearDown() {
    for (host::HWND window : windows_)
        host::DestroyWindow(window);
    host::MSG msg;
    // The null filter takes messages of the whole thread. Whatever stayed queued would otherwise
    // reach the next test in the same process.
    while (host::PeekMessageA(&msg, nullptr, 0, 0, host::PM_REMOVE)) {
    }
}

void MonitorFixture::AddPrinter(const char* name, const char* port) {
    host::PRINTER_INFO_2A info = {};
    info.pPrinterName = const_cast<char*>(name);
    info.pPortName = const_cast<char*>(port);
    info.pDriverName = profile.m_szDriverName;
    // Level 2 tells the spooler that the pointer refers to a PRINTER_INFO_2A, so the two must
    // change together.
    host::HANDLE printer = host::AddPrinterA(nullptr, 2, reinterpret_cast<host::LPBYTE>(&info));
    ASSERT_NE(printer, nullptr) << name;
    host::ClosePrinter(printer);
}

void MonitorFixture::SubmitJob(const char* printer, const char* document) {
    host::HANDLE queue = OpenQueue(printer);
    ASSERT_NE(queue, nullptr);
    const char data[] = "%PDF-1.4\n";
    // Sends the 9 characters without the terminating zero. A job number of 0 means that the job
    // was not accepted.
    EXPECT_NE(host::SubmitJobAs(queue, document, "PC01", profile.m_szUserName, 1, data, sizeof data - 1), 0u);
    host::ClosePrinter(queue);
}

void MonitorFixture::PauseQueue(const char* printer) {
    host::HANDLE queue = OpenQueue(printer);
    ASSERT_NE(queue, nullptr);
    EXPECT_TRUE(host::SetPrinterA(queue, 0, nullptr, host::PRINTER_CONTROL_PAUSE));
    host::ClosePrinter(queue);
}

void MonitorFixture::Prepare(Queue queue) {
    // Leaves before the printer is added, so that opening it fails as this state requires.
    if (queue == Queue::Missing)
        return;
    AddPrinter(profile.m_szPrinterName, profile.m_szPortName);
    switch (queue) {
    case Queue::OneJob:
        SubmitJob(profile.m_szPrinterName, "Report.pdf");
        break;
    case Queue::TwoJobs:
        // The status check is submitted first and so stands ahead of the print in the queue.
        SubmitJob(profile.m_szPrinterName, kStatusCheckJob);
        SubmitJob(profile.m_szPrinterName, "Report.pdf");
        break;
    case Queue::StatusCheckJob:
        SubmitJob(profile.m_szPrinterName, kStatusCheckJob);
        break;
    case Queue::Paused:
        PauseQueue(profile.m_szPrinterName);
        break;
    default:
        break;
    }
}

void MonitorFixture::SetProfileValue(const char* key, const char* value) {
    ASSERT_TRUE(host::WritePrivateProfileStringA(profile.m_szModelName, key, value, profile.m_szProfilePath));
}

host::HWND MonitorFixture::MakeWindow() {
    host::WNDCLASSA wc = {};
    wc.lpfnWndProc = host::DefWindowProcA;
    wc.lpszClassName = kWindowClass;
    host::RegisterClassA(&wc); // already there for the later tests of a program run as one process
    host::HWND window = host::CreateWindowExA(0, kWindowClass, "status", host::WS_OVERLAPPED, 0, 0, 200, 100,
                                              nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(window, nullptr);
    windows_.push_back(window);
    return window;
}

bool MonitorFixture::TimerRuns(host::HWND window, host::UINT_PTR id) {
    // KillTimer succeeds only for a timer that exists. The question stops the timer, so asking a
    // second time gives false.
    return host::KillTimer(window, id) != 0;
}

} // namespace enginetest
