#include "monitor/startup/StartupHooks.h"

// The preferences dialog and the monitor runner are not part of this build yet: both modes end once
// the profile and the resource library are set up.
void RunPreferencesMode(CPrinterProfile& /*profile*/) {}

void RunMonitor(CPrinterProfile& /*profile*/, bool /*monitorMode*/) {}
