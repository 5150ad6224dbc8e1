// Waiting for the installation program's environment check window to go before the library loads.
#include "monitor/bidi/WaitForInstall.h"

#include "monitor/bidi/CTraceScope.h"

#include "host/kernel/Wait.h"
#include "host/window/WindowApi.h"

#include <atomic>

namespace {

// With the default step of 1000 ms, 180 looks make a wait of about three minutes.
constexpr unsigned kAttempts = 180;
// Atomic because the step may be set on one thread while another waits. Each turn reads it again,
// so a change counts from the next sleep.
std::atomic<host::DWORD> installWaitStep{1000};

} // namespace

void SetInstallWaitStep(host::DWORD milliseconds) {
    installWaitStep = milliseconds;
}

int WaitForInstall() {
    CTraceScope trace("WaitForInstall", 0);
    for (unsigned counter = 0; counter < kAttempts; ++counter) {
        TraceLine(trace, "Waitloop Counter : %u\n", counter);
        if (host::FindWindowA("InstallExeClass", "Orbwatch3 Environment Check") == nullptr) {
            TraceLine(trace, "Cannot find ORB Installer\n");
            return 1;
        }
        TraceLine(trace, "Find ORB Installer\n");
        // The last look is followed by a sleep too.
        host::Sleep(installWaitStep);
    }
    TraceLine(trace, "Timeout Waiting for installer\n");
    return 0;
}
