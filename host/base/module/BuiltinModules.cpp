// The system libraries host answers itself, and the absent modules and exports a setting names.
#include "host/base/module/BuiltinModules.h"

#include "host/base/NoCase.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <string>

namespace host {

namespace {

// Whether ORB_ABSENT_MODULES lists `module` (with an empty export) or `module!exportName`.
bool IsListedAbsent(std::string_view module, std::string_view exportName) {
    const char* setting = std::getenv("ORB_ABSENT_MODULES");
    if (setting == nullptr)
        return false;
    std::string_view rest(setting);
    while (!rest.empty()) {
        std::size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        // Without a '!' the export part is empty, which matches a whole-module query. So
        // "KERNEL32.DLL!VerifyVersionInfoA" hides that export but leaves the module, and
        // "KERNEL32.DLL" alone does not hide exports from FindBuiltinExport.
        std::size_t bang = item.find('!');
        std::string_view itemModule = item.substr(0, bang);
        std::string_view itemExport =
            bang == std::string_view::npos ? std::string_view{} : item.substr(bang + 1);
        if (EqualNoCase(itemModule, module) && itemExport == exportName)
            return true;
    }
    return false;
}

} // namespace

const BuiltinModule* FindBuiltinModule(std::string_view upperFileName) {
    // The returned pointer doubles as identity: the loader compares these addresses to reuse
    // records.
    const std::array modules = {&Kernel32Module(), &NtdllModule(), &Ws2_32Module(), &Wsock32Module(),
                                &RichEd32Module()};
    for (const BuiltinModule* module : modules) {
        if (!EqualNoCase(module->name, upperFileName))
            continue;
        return IsListedAbsent(module->name, {}) ? nullptr : module;
    }
    return nullptr;
}

FARPROC FindBuiltinExport(const BuiltinModule& module, std::string_view exportName) {
    for (const auto& entry : module.exports) {
        // Export names are case-sensitive on Windows.
        if (exportName != entry.name)
            continue;
        return IsListedAbsent(module.name, exportName) ? nullptr : entry.address;
    }
    return nullptr;
}

} // namespace host
