// Finding a module's file from the name a caller gives (private to host/base/module).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

// The file-name part of a module name (after the last '\' or '/'), with ".DLL" appended when it has no
// extension; a trailing '.' means "no extension" and is dropped, as on Windows.
std::string ModuleFileName(std::string_view name);

// Whether the name carries a directory (then no search path applies).
bool HasDirectory(std::string_view name);

// The native path of the file a module name designates (see Module.h for the search order), or
// nullopt when there is none.
std::optional<std::string> FindModuleFile(std::string_view name);

// The directory of the running program's file.
std::string ProgramDirectory();

// The running program's file, as a native path.
std::string ProgramPath();

} // namespace host
