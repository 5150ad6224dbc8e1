// One loaded module as the loader keeps it (private to host/base/module).
#pragma once

#include "host/base/module/BuiltinModules.h"
#include "host/base/module/ExportTable.h"
#include "host/base/module/ResourceImage.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace host {

class ModuleRecord {
public:
    enum class Kind {
        Program,  // the running program
        Library,  // a shared object loaded for its code
        DataFile, // a file opened for its resources only
        Builtin,  // a system library host answers itself
    };

    Kind kind = Kind::Library;
    std::string path;          // native path of the file (for built-ins, in the virtual system directory)
    std::string upperFileName; // ModuleFileName() of the file in upper case, for look-ups by name
    void* library = nullptr;   // dlopen handle for Program and Library
    const ModuleExportTable* exports = nullptr; // the declared exports of modules built by orb_module()
    const BuiltinModule* builtin = nullptr;
    int references = 0;
    bool pinned = false;       // never unloaded (the program, KERNEL32 and ntdll)
    bool resourceFile = false; // a DataFile that is a plain resource file: a resource-only library

    HMODULE handle() { return reinterpret_cast<HMODULE>(this); }

    // The module's resources, read from its file on first use; null when there are none or the file's
    // resources are damaged.
    const ResourceImage* Resources();

private:
    std::mutex resourcesLock_;
    bool resourcesRead_ = false;
    std::optional<ResourceImage> resources_;
};

// The loaded module behind a handle (NULL names the running program), kept alive while the caller holds
// it; null for a handle that is not a loaded module.
std::shared_ptr<ModuleRecord> ReferenceModule(HMODULE module);

} // namespace host
