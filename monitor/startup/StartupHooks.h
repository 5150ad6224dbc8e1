// The modes that start-up hands over to: the preferences dialog and the monitor runner.
#pragma once

class CPrinterProfile;

// The preferences dialog for the printer of the profile.
void RunPreferencesMode(CPrinterProfile& profile);
// The monitor runner: the status window (or, with monitorMode, the background monitor).
void RunMonitor(CPrinterProfile& profile, bool monitorMode);
