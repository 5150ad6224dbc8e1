// After the preferences close with OK: the resident helper's entry in the user's Run key, and the
// helper started for the printer.
#pragma once

// Tray icon shown: a command file in the system directory for the printer and a Run value that runs
// the helper with it (or with the names when no file can be written). Not shown: the Run value and
// the command file it names are removed. The value is named by the printer, else by the port.
void UpdateRunEntry(int trayIconEnabled, const char* printer, const char* port, const char* model);
// Starts the helper for the printer with a command file in the temporary directory (or the names
// when none can be written); " /R" goes with them when no tray icon is shown.
void StartTrayProgram(int trayIconEnabled, const char* printer, const char* port, const char* model);
