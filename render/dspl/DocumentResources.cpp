// Loading a document's modules by driver key and freeing what the document holds.
#include "render/dspl/DocumentResources.h"

#include "host/base/GlobalMemory.h"
#include "render/drvkeys/DriverKeys.h"
#include "render/dspl/Attributes.h"

#include <cstring>
#include <vector>

namespace dspl {

host::HMODULE LoadModuleByKey(host::WORD key, const char* configPath) {
    // Room for the directory part of the configuration path and any value a key can hold.
    std::vector<char> path(std::strlen(configPath) + host::MAX_PATH);
    if (drvkeys::BuildModulePath(key, path.data(), static_cast<host::DWORD>(path.size()), configPath) == 0)
        return nullptr;
    return host::LoadLibraryA(path.data());
}

void FreeDocument(DsplHost& host, DsplState* state) {
    if (state != nullptr) {
        // The blocks and module handles are reachable only through the state, so it is freed last.
        // A null state just clears the host's pointer, which lets callers use this after a failed
        // start.
        ReleasePenAndBrushBlocks(*state);
        for (host::HMODULE module : {state->drawingModule, state->outputModule, state->outputModule2}) {
            if (module != nullptr)
                host::FreeLibrary(module);
        }
        host::GlobalFree(state);
    }
    host.state = nullptr;
}

} // namespace dspl
