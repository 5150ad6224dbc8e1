// "ntdll.dll": the one export the system looks up in it.
#include "host/base/SystemInfo.h"
#include "host/base/module/BuiltinModules.h"

namespace host {

namespace {

// Exports are called through pointers of the standard calling convention.
ULONGLONG WINAPI ExportedVerSetConditionMask(ULONGLONG mask, DWORD typeMask, BYTE condition) {
    return VerSetConditionMask(mask, typeMask, condition);
}

} // namespace

const BuiltinModule& NtdllModule() {
    static const BuiltinExport exports[] = {
        {"VerSetConditionMask", reinterpret_cast<FARPROC>(&ExportedVerSetConditionMask)},
    };
    static const BuiltinModule module{"NTDLL.DLL", exports};
    return module;
}

} // namespace host
