// The status thread tests' printer: profile, driver key, a route to orbsim and a window taking notices.
#include "monitor/engine/tests/StatusThreadFixture.h"

#include "monitor/startup/CRegistryKey.h"
#include "outside/printer-sim/testing/SimProcess.h"

#include "host/base/Paths.h"
#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

namespace enginetest {

namespace {

host::LRESULT Plain(host::HWND hwnd, host::UINT msg, host::WPARAM w, host::LPARAM l) {
    return host::DefWindowProcA(hwnd, msg, w, l);
}

constexpr const char* kDriverKey = "Software\\NORVA\\ORB3\\Driver\\ORB Driver";

} // namespace

void StatusThreadFixture::SetUp() {
    setenv("ORB_LIBRARY_PATH", TWAPI_DIRECTORY, 1);
    std::strcpy(profile.m_szPrinterName, "Sim Printer");
    std::strcpy(profile.m_szPortName, "SIM1:");
    std::strcpy(profile.m_szDriverName, "ORB Driver");
    std::strcpy(profile.m_szModelName, "ORB Page 1");
    std::strcpy(profile.m_szDriverKey, kDriverKey);
    // Resolved to a real path because SetConfirmation opens the file with a standard stream, which
    // knows nothing of drive letters.
    std::strcpy(profile.m_szProfilePath, host::ResolvePath("C:\\NV5000.INI").c_str());
    SetPrinterProfile(&profile);
    orbtest::RouteToSim("SIM1:", "E1", "Sim Printer");
    SetTimer("LocalMonitoringTimer", "1");
    SetConfirmation(0);
}

void StatusThreadFixture::TearDown() {
    if (window != nullptr)
        host::DestroyWindow(window);
    // The profile is a member of this fixture and goes away with it, so the registered pointer is
    // withdrawn first.
    SetPrinterProfile(nullptr);
}

void StatusThreadFixture::SetTimer(const char* name, const char* value) {
    CRegistryKey key(host::HKEY_LOCAL_MACHINE, kDriverKey, 1);
    key.WriteString(name, value);
}

void StatusThreadFixture::SetConfirmation(int on) {
    // Opening truncates the file, so each call replaces the former setting and anything else in
    // it.
    std::ofstream ini(profile.m_szProfilePath);
    ini << "[ORB Page 1]\r\nEnableGetStatusErr=" << on << "\r\n";
}

void StatusThreadFixture::MakeWindow() {
    host::WNDCLASSA wc{};
    wc.lpfnWndProc = Plain;
    wc.lpszClassName = "StatusThreadTestWindow";
    host::RegisterClassA(&wc);
    window = host::CreateWindowExA(0, "StatusThreadTestWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr,
                                   nullptr, nullptr);
}

int StatusThreadFixture::StatusOf(CStatusObject* object) {
    if (object == nullptr)
        return -1;
    // Without a record the number comes from the table row, as for an object that carries only an
    // internal status.
    return object->hasRecord ? object->record.statusCode : static_cast<int>(object->row.statusNo);
}

int StatusThreadFixture::CurrentStatus(CStatusThread& thread, int* result) {
    int r = 0;
    auto object = thread.GetStatusObject(&r);
    // Read before the object is moved back on the next line.
    const int status = StatusOf(object.get());
    thread.ReleaseStatusObject(std::move(object));
    if (result != nullptr)
        *result = r;
    return status;
}

bool StatusThreadFixture::SawStatus(int status) const {
    for (const Seen& s : seen)
        if (s.message == WM_STT_GET_STATUS && s.status == status)
            return true;
    return false;
}

// Tests the condition before the deadline, so one that already holds succeeds even with a timeout
// of 0. Messages are removed but not dispatched, so the window procedure does not see the posted
// notices.
bool StatusThreadFixture::PumpUntil(const std::function<bool()>& done, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        host::MSG m{};
        if (!host::PeekMessageA(&m, window, 0, 0, host::PM_REMOVE)) {
            // A short pause when the queue is empty keeps the loop from occupying a processor
            // while it waits for the worker.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        if (m.message == WM_STT_GET_STATUS || m.message == WM_STT_GET_MODELID) {
            // A model notice keeps the status -1, which cannot be mistaken for a reported number.
            Seen s{m.message, -1, 0};
            if (m.message == WM_STT_GET_STATUS && observed != nullptr)
                s.status = CurrentStatus(*observed, &s.result);
            seen.push_back(s);
        }
    }
    return true;
}

} // namespace enginetest
