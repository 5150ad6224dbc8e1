#include "monitor/startup/StartupHooks.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/engine/CMonitor.h"
#include "monitor/engine/CStatusThread.h"
#include "monitor/window/COrbDialog.h"

// The preferences dialog is not part of this build yet: its mode ends once the profile and the
// resource library are set up.
void RunPreferencesMode(CPrinterProfile& /*profile*/) {}

void RunMonitor(CPrinterProfile& profile, bool monitorMode) {
    // Declared so that they go in the order window, controller, thread, after the trace scope.
    CStatusThread statusThread;
    CMonitor monitor(&profile);
    COrbDialog window(nullptr);
    CTraceScope trace("ProcExecute", 0);
    const int mode = monitorMode ? CMonitor::kMonitorMode : CMonitor::kStatusWindowMode;
    if (monitor.Startup(mode) != 1)
        return;
    statusThread.Initialize(&profile);
    window.DoModal(monitorMode ? COrbDialog::kStartHidden : COrbDialog::kStartExpanded, &profile,
                   &statusThread, &monitor);
    statusThread.StopThread(1);
}
