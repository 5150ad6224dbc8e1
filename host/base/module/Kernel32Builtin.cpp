// "KERNEL32.DLL": the exports the system looks up by name at run time.
#include "host/base/SystemInfo.h"
#include "host/base/module/BuiltinModules.h"

namespace host {

namespace {

// Exports are called through pointers of the standard calling convention.
BOOL WINAPI ExportedVerifyVersionInfoA(LPOSVERSIONINFOEXA required, DWORD typeMask, ULONGLONG conditionMask) {
    return VerifyVersionInfoA(required, typeMask, conditionMask);
}

} // namespace

const BuiltinModule& Kernel32Module() {
    static const BuiltinExport exports[] = {
        {"VerifyVersionInfoA", reinterpret_cast<FARPROC>(&ExportedVerifyVersionInfoA)},
    };
    static const BuiltinModule module{"KERNEL32.DLL", exports};
    return module;
}

} // namespace host
