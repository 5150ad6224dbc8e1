// Shares the models' resource libraries between the watched printers.
#include "tools/orbwatch/ResourceModules.h"

#include "host/base/module/Module.h"

#include <map>
#include <mutex>

host::HMODULE SharedResourceModule(const std::string& path) {
    if (path.empty())
        return nullptr;
    static std::mutex lock;
    static std::map<std::string, host::HMODULE> loaded; // a path that failed is tried again next time
    std::lock_guard guard(lock);
    if (auto it = loaded.find(path); it != loaded.end())
        return it->second;
    host::HMODULE module = host::LoadLibraryExA(path.c_str(), nullptr, host::LOAD_LIBRARY_AS_DATAFILE);
    if (module != nullptr)
        loaded.emplace(path, module);
    return module;
}
