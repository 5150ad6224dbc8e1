// The printers the resident helper stands for: the Run values that start this helper program, each with
// its spooler state and the tray icon its preferences chose.
#pragma once

#include <string>
#include <vector>

struct MonitoredPrinter {
    std::string name;            // the Run value's name: the printer (or port) name, code page bytes
    std::string state;           // "Ready", "Paused", "Printing (2 jobs)", "Not available"
    int trayIcon = 0;            // 0, 1 or 2: the target entry's "TrayIconSelected" (others count as 0)
    std::string resourceLibrary; // native path of the model's resource library, "" when unknown
};

// Reads the Run key of HKEY_CURRENT_USER: a value belongs to this helper when its command line's program
// (found as CreateProcess finds it) is the running program's file. Values whose target entry has the tray
// icon switched off are passed over. In the Run key's order.
std::vector<MonitoredPrinter> ReadMonitoredPrinters();
