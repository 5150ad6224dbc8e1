// Handing start-up over to its modes: the preferences dialog and the monitor runner.
#include "monitor/startup/StartupHooks.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/engine/CMonitor.h"
#include "monitor/engine/CStatusThread.h"
#include "monitor/prefs/RunPreferences.h"
#include "monitor/startup/CPrinterProfile.h"
#include "monitor/window/COrbDialog.h"

// The mode's result is not the process's: every start-up mode ends with exit code 0.
void RunPreferencesMode(CPrinterProfile& profile) {
    RunPreferences(profile.m_szPrinterName, profile.m_szModelName, profile.m_szPortName,
                   profile.m_szResourcePath);
}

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
