// Printing a printer's status sheet from its current status: the settings file sheetprt reads, made
// from the status as orbstat decoded it, and sheetprt run on it.
#pragma once

#include "tools/orbstat/StatusText.h"

#include "host/base/WinTypes.h"

#include <string>
#include <vector>

// Where a printer's driver keeps what the sheet needs: its configuration file (Windows or native path)
// and the model whose item table and template the sheet uses.
struct SheetDriver {
    std::string configFile;
    host::WORD model = 108;
};

// Reads "DriverConfig" (the configuration file) and "SheetModel" (default 108) of HKEY_LOCAL_MACHINE
// "Software\NORVA\ORB3\Driver\" + driver; false when the driver names no configuration file.
bool ReadSheetDriver(const std::string& driver, SheetDriver& out);

// The settings file's bytes for `printer` (system code page) with what the status tells: the toner's
// gauge, the paper sizes of the multi-purpose tray and the cassette, the consumables notice when the
// toner runs low, and the status's title as the sheet's line of text. The sheet leaves out what the
// status does not carry (counters, the panel's settings).
std::vector<host::BYTE> StatusSheetSettings(const SheetDriver& driver, const std::string& printer,
                                            const StatusView& view);

// Writes the settings into the temporary directory and runs `sheetprt` on them; sheetprt deletes the
// file. Answers sheetprt's exit code, or -1 when it could not be started (`error` says why).
int RunSheetPrt(const std::string& sheetprt, const std::vector<host::BYTE>& settings, std::string& error);

// The sheetprt beside this program (an installation's bin/), else the build tree's; empty when none.
std::string FindSheetPrt();
