// What the status model reads from the monitored printer's identity and installation. The start-up
// builds one from the printer profile and hands it to CStatusInfo; tests build their own.
#pragma once

#include "host/base/WinTypes.h"
#include "monitor/status/StatusTrace.h"

#include <functional>
#include <memory>
#include <string>

struct StatusEnvironment {
    // The resource library: detail titles (9000+), detail texts (RCDATA 9050+).
    host::HMODULE resourceModule = nullptr;
    // The section of the model profile file chosen for the user's language (TSF/TSS keys).
    std::string languageSection;
    // HKEY_LOCAL_MACHINE key of the printer driver, holding "InstallPath".
    std::string driverKeyPath;
    // The monitored printer, whose notification settings the queries read.
    std::string printerName;
    std::string portName;
    // HKEY_CURRENT_USER key of the printer's target entry (its "Notify" subkey keeps the daily limit).
    std::string targetKeyPath;
    // Finds a target entry by name in the local list, or the network list when `networkList` is set:
    // 0 found (`keyPath` set, below HKEY_CURRENT_USER), 1 not found, 4 the list cannot be opened.
    std::function<int(const std::string& name, bool networkList, std::string& keyPath)> findTarget;
    // The trace log; null when nothing is traced.
    std::shared_ptr<StatusTrace> trace;
};
