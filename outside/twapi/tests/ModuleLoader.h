// Loads the library as a module, apart from the window headers (host's module and window headers
// both declare the resource-name helpers, so one file cannot include both).
#pragma once

namespace twapitest {

struct LoadedModule {
    void* module = nullptr;
    LoadedModule();
    ~LoadedModule();
    // The export's address, or null.
    void* Proc(const char* name) const;
};

} // namespace twapitest
