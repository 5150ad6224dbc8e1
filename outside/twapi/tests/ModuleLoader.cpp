// Loading the library as a module by its path for a test, and finding its exports.
#include "outside/twapi/tests/ModuleLoader.h"

#include "host/base/module/Module.h"

namespace twapitest {

LoadedModule::LoadedModule() : module(host::LoadLibraryA(TWAPI_MODULE)) {}

LoadedModule::~LoadedModule() {
    if (module != nullptr)
        host::FreeLibrary(static_cast<host::HMODULE>(module));
}

void* LoadedModule::Proc(const char* name) const {
    return reinterpret_cast<void*>(host::GetProcAddress(static_cast<host::HMODULE>(module), name));
}

} // namespace twapitest
