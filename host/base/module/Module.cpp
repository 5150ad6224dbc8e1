// The module loader: LoadLibrary, FreeLibrary, GetProcAddress and DllMain over ELF shared objects.
#include "host/base/module/Module.h"

#include "host/base/LastError.h"
#include "host/base/Paths.h"
#include "host/base/module/ElfSection.h"
#include "host/base/module/ModuleRecord.h"
#include "host/base/module/ModuleSearch.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <link.h>
#include <mutex>
#include <vector>

namespace host {

namespace {

// The loader's table. The lock is recursive because a DllMain may load or free libraries, as Windows'
// loader lock allows.
struct ModuleTable {
    std::recursive_mutex lock;
    // Handles are record addresses, so records are held by pointer: growing the vector must not
    // move them.
    std::vector<std::shared_ptr<ModuleRecord>> records;
};

ModuleTable& Table() {
    static ModuleTable* table = new ModuleTable; // never destroyed: libraries may be freed at exit
    return *table;
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

// Resolves symbolic links and dots so that two spellings of one file share a record. If realpath
// fails, the path is kept as given.
std::string CanonicalPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// Whether `address` lies in the object `library` was loaded from (dlsym also searches dependencies).
bool IsInLibrary(void* library, const void* address) {
    link_map* own = nullptr;
    if (::dlinfo(library, RTLD_DI_LINKMAP, &own) != 0)
        return false;
    Dl_info info;
    link_map* found = nullptr;
    if (::dladdr1(address, &info, reinterpret_cast<void**>(&found), RTLD_DL_LINKMAP) == 0)
        return false;
    return found == own;
}

// Without the ownership check, a library lacking its own DllMain or export table would pick up one
// from a dependency, and that DllMain would run for the wrong module.
void* OwnSymbol(void* library, const char* name) {
    void* address = ::dlsym(library, name);
    return address != nullptr && IsInLibrary(library, address) ? address : nullptr;
}

// The given handle is compared, not dereferenced, so a value matching no record yields null.
std::shared_ptr<ModuleRecord> FindRecord(ModuleTable& table, HMODULE module) {
    for (const auto& record : table.records)
        if (record->handle() == module)
            return record;
    return nullptr;
}

// The first call builds the record and adds it to the table; later calls return the same one.
// Callers hold the table lock, since that first call changes the vector.
std::shared_ptr<ModuleRecord>& ProgramRecord(ModuleTable& table) {
    static std::shared_ptr<ModuleRecord> program = [&] {
        auto record = std::make_shared<ModuleRecord>();
        record->kind = ModuleRecord::Kind::Program;
        record->path = ProgramPath();
        // ModuleFileName adds ".DLL" to a name without a dot, so a program file "tool" is recorded
        // as "TOOL.DLL", the same form GetModuleHandleA makes of "tool".
        record->upperFileName = Upper(ModuleFileName(record->path));
        record->library = ::dlopen(nullptr, RTLD_NOW);
        record->pinned = true;
        table.records.push_back(record);
        return record;
    }();
    return program;
}

// The first bytes of a file, enough to tell a resource file or an ELF header.
std::vector<std::byte> FileStart(const std::string& path) {
    std::vector<std::byte> bytes(64);
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A short file sets the stream's fail state, but gcount still tells how many bytes arrived. An
    // unreadable file gives an empty vector, which LoadFile then rejects as a bad format.
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

std::string BuiltinPath(const BuiltinModule& builtin) {
    char directory[MAX_PATH] = {};
    UINT length = GetSystemDirectoryA(directory, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return builtin.name;
    return ResolvePath(std::string(directory) + "\\" + builtin.name);
}

// KERNEL32 and ntdll are in every process, so GetModuleHandleA finds them without a load.
bool IsAlwaysLoaded(const BuiltinModule& builtin) {
    // This compares addresses, so the accessors must return the same object on each call.
    return &builtin == &Kernel32Module() || &builtin == &NtdllModule();
}

// The new record starts with zero references. LoadLibraryExA adds one, while GetModuleHandleA does
// not; pinning keeps the latter's records in the table regardless of the count.
std::shared_ptr<ModuleRecord> BuiltinRecord(ModuleTable& table, const BuiltinModule& builtin) {
    for (const auto& record : table.records)
        if (record->builtin == &builtin)
            return record;
    auto record = std::make_shared<ModuleRecord>();
    record->kind = ModuleRecord::Kind::Builtin;
    record->builtin = &builtin;
    record->path = BuiltinPath(builtin);
    record->upperFileName = Upper(builtin.name);
    record->pinned = IsAlwaysLoaded(builtin);
    table.records.push_back(record);
    return record;
}

// This drops the table's share of the record; its memory lasts until other holders of the shared
// pointer let go.
void RemoveRecord(ModuleTable& table, const std::shared_ptr<ModuleRecord>& record) {
    std::erase(table.records, record);
}

// The result is preset to TRUE so that a library without a DllMain of its own counts as attached.
void CallEntry(ModuleRecord& record, DWORD reason, BOOL* result) {
    *result = TRUE;
    if (record.kind != ModuleRecord::Kind::Library)
        return;
    if (void* entry = OwnSymbol(record.library, "DllMain"))
        *result = reinterpret_cast<DllEntryProc>(entry)(record.handle(), reason, nullptr);
}

const ModuleExportTable* ExportTableOf(void* library) {
    auto* table = static_cast<const ModuleExportTable*>(OwnSymbol(library, kExportTableSymbol));
    // A table of another version is treated as absent, and FindExport then falls back to dynamic
    // symbols.
    return table != nullptr && table->version == kExportTableVersion ? table : nullptr;
}

HMODULE LoadFile(ModuleTable& table, const std::string& path, bool asDataFile) {
    std::string canonical = CanonicalPath(path);
    for (const auto& record : table.records) {
        // A library loaded for its code also serves a data request. The reverse does not hold: an
        // ELF file opened as data has no dlopen handle, so a later code load gets a second record
        // for the same path.
        bool usable = record->kind == ModuleRecord::Kind::Library ||
                      (record->kind == ModuleRecord::Kind::DataFile && (asDataFile || record->resourceFile));
        if (usable && record->path == canonical) {
            ++record->references;
            return record->handle();
        }
    }
    auto start = FileStart(canonical);
    auto record = std::make_shared<ModuleRecord>();
    record->path = canonical;
    record->upperFileName = Upper(ModuleFileName(canonical));
    record->references = 1;
    // A resource file becomes a DataFile whatever the flags. An ELF file does so on request, even
    // one for another machine, since none of its code will run.
    if (IsResourceFile(start) || (asDataFile && IsElfFile(start))) {
        record->kind = ModuleRecord::Kind::DataFile;
        record->resourceFile = IsResourceFile(start);
        table.records.push_back(record);
        return record->handle();
    }
    if (!IsElfForThisMachine(start)) {
        SetLastError(ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    // RTLD_NOW makes unresolved functions fail here instead of at their first call. RTLD_LOCAL
    // keeps the library's symbols out of the resolution of libraries loaded later.
    record->library = ::dlopen(canonical.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (record->library == nullptr) {
        // A dependency that cannot be found is reported as the module itself missing, as on Windows.
        const char* why = ::dlerror();
        bool missing = why != nullptr && std::strstr(why, "cannot open shared object file") != nullptr;
        SetLastError(missing ? ERROR_MOD_NOT_FOUND : ERROR_BAD_EXE_FORMAT);
        return nullptr;
    }
    record->exports = ExportTableOf(record->library);
    // The record is listed before DllMain runs, so that calls DllMain makes with its own handle
    // find it.
    table.records.push_back(record);
    BOOL attached = TRUE;
    CallEntry(*record, DLL_PROCESS_ATTACH, &attached);
    if (!attached) {
        BOOL ignored;
        CallEntry(*record, DLL_PROCESS_DETACH, &ignored);
        ::dlclose(record->library);
        RemoveRecord(table, record);
        // Set last, so that error codes left by DllMain or the cleanup do not replace it.
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    return record->handle();
}

FARPROC FindExport(const ModuleRecord& record, LPCSTR procName) {
    // An ordinal arrives as a small integer in the pointer, so procName must not be read as a
    // string until this has been ruled out.
    bool byOrdinal = IS_INTRESOURCE(procName);
    if (record.kind == ModuleRecord::Kind::Builtin) {
        return byOrdinal ? nullptr : FindBuiltinExport(*record.builtin, procName);
    }
    // DataFile records have no dlopen handle and so answer no export, as does a library already
    // closed by FreeLibrary.
    if (record.library == nullptr)
        return nullptr;
    if (record.exports != nullptr) {
        WORD ordinal = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(procName));
        for (DWORD i = 0; i < record.exports->count; ++i) {
            const ModuleExport& entry = record.exports->entries[i];
            bool match = byOrdinal ? entry.ordinal == ordinal
                                   : entry.name != nullptr && std::strcmp(entry.name, procName) == 0;
            if (match)
                return reinterpret_cast<FARPROC>(entry.address);
        }
        // The declared table is the complete answer: a dynamic symbol missing from it is not
        // looked up with dlsym.
        return nullptr;
    }
    if (byOrdinal)
        return nullptr;
    // The program's handle searches the global scope, including libraries it was linked with. A
    // loaded library answers for its own symbols alone.
    void* address = record.kind == ModuleRecord::Kind::Program ? ::dlsym(record.library, procName)
                                                               : OwnSymbol(record.library, procName);
    return reinterpret_cast<FARPROC>(address);
}

} // namespace

// The file is read once per record, and a failed read is remembered too. The result is not
// replaced afterwards, so the returned pointer lasts as long as the record.
const ResourceImage* ModuleRecord::Resources() {
    std::lock_guard guard(resourcesLock_);
    if (!resourcesRead_ && kind != Kind::Builtin) {
        resources_ = ResourceImage::ReadFile(path);
        resourcesRead_ = true;
    }
    return resources_ ? &*resources_ : nullptr;
}

// The shared pointer keeps the record's memory alive but does not count in references, so it does
// not stop FreeLibrary from closing the library.
std::shared_ptr<ModuleRecord> ReferenceModule(HMODULE module) {
    auto& table = Table();
    std::lock_guard guard(table.lock);
    if (module == nullptr)
        return ProgramRecord(table);
    return FindRecord(table, module);
}

HMODULE LoadLibraryA(LPCSTR fileName) {
    return LoadLibraryExA(fileName, nullptr, 0);
}

HMODULE LoadLibraryExA(LPCSTR fileName, HANDLE file, DWORD flags) {
    if (fileName == nullptr || *fileName == '\0' || file != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto& table = Table();
    std::lock_guard guard(table.lock);
    ProgramRecord(table);
    // Built-ins answer bare names only. A name with a directory, or a built-in hidden by the
    // setting, goes on to the file search.
    if (!HasDirectory(fileName)) {
        if (const BuiltinModule* builtin = FindBuiltinModule(Upper(ModuleFileName(fileName)))) {
            auto record = BuiltinRecord(table, *builtin);
            ++record->references;
            return record->handle();
        }
    }
    auto path = FindModuleFile(fileName);
    if (!path) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    bool asDataFile = (flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) != 0;
    return LoadFile(table, *path, asDataFile);
}

BOOL FreeLibrary(HMODULE module) {
    auto& table = Table();
    std::lock_guard guard(table.lock);
    auto record = FindRecord(table, module);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Pinned records can stand at zero, and the test keeps the count from going negative. A
    // library loaded twice goes from 2 to 1 on the first free and is detached on the second.
    if (record->references > 0)
        --record->references;
    if (record->references > 0 || record->pinned)
        return TRUE;
    // DllMain gets its detach call while the code is still mapped and the record still listed.
    if (record->kind == ModuleRecord::Kind::Library) {
        BOOL ignored;
        CallEntry(*record, DLL_PROCESS_DETACH, &ignored);
        ::dlclose(record->library);
        // Cleared so that FindExport returns null for a holder that still has this record, instead
        // of using a closed handle.
        record->library = nullptr;
    }
    RemoveRecord(table, record);
    return TRUE;
}

HMODULE GetModuleHandleA(LPCSTR moduleName) {
    auto& table = Table();
    std::lock_guard guard(table.lock);
    auto program = ProgramRecord(table);
    if (moduleName == nullptr)
        return program->handle();
    bool byPath = HasDirectory(moduleName);
    // "twapi" becomes "TWAPI.DLL" and is compared with upperFileName; a name with a directory is
    // made canonical and compared with path.
    std::string wanted = byPath ? CanonicalPath(ResolvePath(moduleName)) : Upper(ModuleFileName(moduleName));
    for (const auto& record : table.records) {
        // Files opened as data are no loaded modules; resource-only libraries are.
        if (record->kind == ModuleRecord::Kind::DataFile && !record->resourceFile)
            continue;
        if (byPath ? record->path == wanted : record->upperFileName == wanted)
            return record->handle();
    }
    // KERNEL32 and ntdll get their records here on first request. Other built-ins are found above
    // once they have been loaded.
    if (!byPath) {
        if (const BuiltinModule* builtin = FindBuiltinModule(wanted);
            builtin != nullptr && IsAlwaysLoaded(*builtin))
            return BuiltinRecord(table, *builtin)->handle();
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    auto record = ReferenceModule(module);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (size == 0 || fileName == nullptr) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const std::string& path = record->path;
    // The NUL needs room too. A 10 character path with size 10 is cut to 9 characters and returns
    // 10; with size 11 it fits and also returns 10, but without setting the error.
    if (path.size() >= size) {
        std::memcpy(fileName, path.data(), size - 1);
        fileName[size - 1] = '\0';
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(fileName, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    auto record = ReferenceModule(module);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Null would otherwise pass IS_INTRESOURCE and be looked up as ordinal 0.
    if (procName == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    FARPROC proc = FindExport(*record, procName);
    if (proc == nullptr)
        SetLastError(ERROR_PROC_NOT_FOUND);
    return proc;
}

} // namespace host
