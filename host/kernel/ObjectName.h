// Names of named kernel objects: checking, encoding into file names, and the process's directory of them.
#pragma once

#include "host/base/Handle.h"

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

} // namespace host
