// Names of named kernel objects: checking, encoding into file names, and the process's directory of them.
#pragma once

#include "host/base/Handle.h"
#include "host/base/LastError.h"

#include <memory>
#include <mutex>
#include <string>

namespace host {

// The name as the object namespace keys it: a "Global\" or "Local\" prefix is dropped (there is one session);
// any other backslash fails with ERROR_PATH_NOT_FOUND, a name longer than MAX_PATH with
// ERROR_FILENAME_EXCED_RANGE. Names are case-sensitive, as on Windows. False with `error` set on failure.
bool NormalizeObjectName(const char* name, std::string& key, DWORD& error);

// The file below $ORB_ROOT/run that stands for the object: any byte of the name is kept readable or
// %-encoded; names too long for one file name keep a readable head and a hash (the file stores the full
// name).
std::string ObjectFileName(const std::string& key);

// The lock that orders lookups and creations of named objects within the process.
std::unique_lock<std::mutex> LockObjectDirectory();

// Under LockObjectDirectory: the live object of this process with that name, of any kind, or null.
std::shared_ptr<KernelObject> FindNamedObject(const std::string& key);

// Under LockObjectDirectory: records the object under its name while it lives.
void RememberNamedObject(const std::string& key, const std::shared_ptr<KernelObject>& object);

// The named object `name` of kind T for a CreateX or OpenX call, under the directory lock: the live object
// of this process by that name (`existed` true), else what `make(key, existed)` answers (null when it
// failed, having set the last error). Null with the last error ERROR_INVALID_HANDLE when the name belongs to
// another kind, or a NormalizeObjectName error (ERROR_INVALID_PARAMETER for no name).
template <class T, class Make>
std::shared_ptr<T> FindOrMakeNamedObject(LPCSTR name, bool& existed, Make make) {
    std::string key;
    DWORD error = ERROR_INVALID_PARAMETER;
    if (name == nullptr || !NormalizeObjectName(name, key, error)) {
        SetLastError(error);
        return nullptr;
    }
    auto directory = LockObjectDirectory();
    if (auto existing = FindNamedObject(key)) {
        auto object = std::dynamic_pointer_cast<T>(existing);
        if (!object)
            SetLastError(ERROR_INVALID_HANDLE);
        existed = true;
        return object;
    }
    std::shared_ptr<T> object = make(key, existed);
    if (object)
        RememberNamedObject(key, object);
    return object;
}

} // namespace host
