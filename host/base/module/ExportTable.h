// The export table a module built by orb_module() carries: its exports by name and by ordinal.
#pragma once

#include "host/base/WinTypes.h"

namespace host {

// One export: its name (null for an export by ordinal only), its ordinal and its address.
struct ModuleExport {
    const char* name;
    WORD ordinal;
    void* address;
};

// The table the build generates from a module's export list; the loader finds it by kExportTableSymbol.
struct ModuleExportTable {
    DWORD version; // kExportTableVersion
    DWORD count;
    const ModuleExport* entries;
};

inline constexpr DWORD kExportTableVersion = 1;
inline constexpr const char* kExportTableSymbol = "OrbModuleExports";

} // namespace host
