// The system libraries host answers itself, without a file: "KERNEL32.DLL", "ntdll.dll", "WS2_32.DLL",
// "WSOCK32.DLL" and "RichEd32.Dll".
//
// The setting ORB_ABSENT_MODULES (comma separated) takes chosen ones away so that callers' fallbacks
// can be reached: "WS2_32.DLL" makes that library absent, "KERNEL32.DLL!VerifyVersionInfoA" makes that
// one export missing. Names are matched without case. The setting is read on every load and look-up.
#pragma once

#include "host/base/module/Module.h"

#include <span>
#include <string_view>

namespace host {

struct BuiltinExport {
    const char* name;
    FARPROC address;
};

struct BuiltinModule {
    const char* name;                       // the file name in upper case, e.g. "KERNEL32.DLL"
    std::span<const BuiltinExport> exports; // by name; built-ins have no ordinals
};

// The built-in library of that file name (upper case, with extension), unless the setting removes it.
const BuiltinModule* FindBuiltinModule(std::string_view upperFileName);

// The address of one export of a built-in, or null when it has none or the setting removes it.
FARPROC FindBuiltinExport(const BuiltinModule& module, std::string_view exportName);

// The tables of each built-in library (one file each).
const BuiltinModule& Kernel32Module();
const BuiltinModule& NtdllModule();
const BuiltinModule& Ws2_32Module();
const BuiltinModule& Wsock32Module();
const BuiltinModule& RichEd32Module();

} // namespace host
