// The library loaded as a module by its path, as callers load it; unloaded when this goes.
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
