// Whether the system runs terminal services, by the means each Windows version offers.
#include "monitor/startup/IsTerminalServer.h"

#include "monitor/bidi/CTraceScope.h"

#include "host/base/SystemInfo.h"
#include "host/base/module/Module.h"
#include "host/registry/UniqueKey.h"

#include <cstring>
#include <vector>

namespace {

using PFN_VerifyVersionInfoA = host::BOOL(WINAPI*)(host::LPOSVERSIONINFOEXA, host::DWORD, host::ULONGLONG);
using PFN_VerSetConditionMask = host::ULONGLONG(WINAPI*)(host::ULONGLONG, host::DWORD, host::BYTE);

// A library loaded for one look-up and freed with the scope.
class LoadedLibrary {
public:
    // A failed load leaves module_ null, and Find then answers null, so callers need to check only
    // the function pointers.
    explicit LoadedLibrary(const char* name) : module_(host::LoadLibraryA(name)) {}
    ~LoadedLibrary() {
        if (module_ != nullptr)
            host::FreeLibrary(module_);
    }
    // A copy would free the same module reference a second time.
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;
    template <typename Pointer>
    Pointer Find(const char* name) const {
        // The cast is unchecked: Pointer must match the export's real signature, and the result
        // may be used only while this object lives.
        return module_ != nullptr ? reinterpret_cast<Pointer>(host::GetProcAddress(module_, name)) : nullptr;
    }

private:
    host::HMODULE module_;
};

// NT 4 names its suites in a list of strings; the entry must match exactly.
bool ProductSuiteHasTerminalServer() {
    host::UniqueKey key;
    if (host::RegOpenKeyExA(host::HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\ProductOptions", 0,
                            host::KEY_READ, key.put()) != host::ERROR_SUCCESS)
        return false;
    host::DWORD type = 0, size = 0;
    // The first query fetches only type and size; anything but a non-empty string list counts as
    // no suite.
    if (host::RegQueryValueExA(key.get(), "ProductSuite", nullptr, &type, nullptr, &size) !=
            host::ERROR_SUCCESS ||
        type != host::REG_MULTI_SZ || size == 0)
        return false;
    // Two spare NULs end the list even when the stored value lacks its own.
    std::vector<char> suites(size + 2, '\0');
    if (host::RegQueryValueExA(key.get(), "ProductSuite", nullptr, &type,
                               reinterpret_cast<host::BYTE*>(suites.data()), &size) != host::ERROR_SUCCESS)
        return false;
    // The strings lie end to end and an empty one closes the list. After "Small Business" (14
    // characters) the step is 15, which lands on the next entry's first letter.
    for (const char* entry = suites.data(); *entry != '\0'; entry += std::strlen(entry) + 1)
        if (std::strcmp(entry, "Terminal Server") == 0)
            return true;
    return false;
}

bool VersionHasTerminalSuite() {
    // Both libraries stay loaded until the function returns, so the pointers found in them are
    // valid for the calls below.
    const LoadedLibrary kernel("KERNEL32.DLL");
    const LoadedLibrary ntdll("ntdll.dll");
    const auto verify = kernel.Find<PFN_VerifyVersionInfoA>("VerifyVersionInfoA");
    const auto conditionMask = ntdll.Find<PFN_VerSetConditionMask>("VerSetConditionMask");
    if (verify == nullptr || conditionMask == nullptr)
        return false;
    host::OSVERSIONINFOEXA required{};
    required.dwOSVersionInfoSize = sizeof required;
    required.wSuiteMask = host::VER_SUITE_TERMINAL;
    // Only the suite mask is compared, so the other zero fields of required play no part; VER_AND
    // demands that the requested suite bit be set.
    const host::ULONGLONG mask = conditionMask(0, host::VER_SUITENAME, host::VER_AND);
    return verify(&required, host::VER_SUITENAME, mask) != 0;
}

} // namespace

int IsTerminalServer() {
    CTraceScope trace("IsTerminalServer", 0);
    host::OSVERSIONINFOA version{};
    // GetVersionExA fails unless the structure's size is filled in first.
    version.dwOSVersionInfoSize = sizeof version;
    if (!host::GetVersionExA(&version) || version.dwPlatformId != host::VER_PLATFORM_WIN32_NT)
        return 0;
    if (version.dwMajorVersion < 5)
        return ProductSuiteHasTerminalServer() ? 1 : 0;
    // Major versions below 5 are gone by now, so only 5.0 falls through: 5.1 and 6.0 both answer 1
    // here.
    if (version.dwMajorVersion > 5 || version.dwMinorVersion > 0)
        return 1;
    return VersionHasTerminalSuite() ? 1 : 0;
}
