// Loads the communication library for the fleet watcher and resolves its functions.
#include "tools/orbwatch/FleetLibrary.h"

#include "host/base/module/Module.h"

// Fills a table of function pointers from a library loaded at run time; callers use the table only
// after Load returns true. Destruction releases before unloading, since the release function lives
// in the module, and skips the release when initialisation never succeeded.
FleetLibrary::~FleetLibrary() {
    if (initialized_)
        functions_.pTWRelease();
    if (module_ != nullptr)
        host::FreeLibrary(module_);
}

bool FleetLibrary::Load(const std::string& path, std::string* error) {
    const std::string name = path.empty() ? "TWAPI.DLL" : path;
    module_ = host::LoadLibraryA(name.c_str());
    if (module_ == nullptr) {
        *error = name + ": the communication library cannot be loaded";
        return false;
    }
    // Treats the table as an array of pointers, so kTwApiFunctionNames must list the names in the
    // order of the table's members.
    auto* slots = reinterpret_cast<host::FARPROC*>(&functions_);
    static_assert(sizeof functions_ == kTwApiFunctionCount * sizeof(host::FARPROC), "one slot per function");
    for (int i = 0; i < kTwApiFunctionCount; ++i) {
        slots[i] = host::GetProcAddress(module_, kTwApiFunctionNames[i]);
        if (slots[i] == nullptr) {
            *error = name + ": the communication library lacks " + kTwApiFunctionNames[i];
            functions_ = {};
            return false;
        }
    }
    if (const int result = functions_.pTWInitialize(); result != 0) {
        *error = name + ": the communication library does not initialise (" + std::to_string(result) + ")";
        return false;
    }
    initialized_ = true;
    return true;
}
