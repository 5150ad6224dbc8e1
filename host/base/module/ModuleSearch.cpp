// Finding a module's file from the name a caller gives, along the Windows search order.
#include "host/base/module/ModuleSearch.h"

#include "host/base/NoCase.h"
#include "host/base/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace host {

namespace {

namespace fs = std::filesystem;

// Turns a module name into the path of an existing regular file. FindModuleFile completes the name
// with ModuleFileName, then takes one of two routes: a name with a directory or drive is resolved
// to a single path and tested there, while a bare name is tried in each directory of
// SearchDirectories in order, and the first match wins. That list is rebuilt for each bare-name
// lookup. File system errors count as "not found" and are not reported.
bool IsRegularFile(const std::string& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The file `name` in `directory`: the exact name, else the first entry equal to it without case.
std::optional<std::string> FindInDirectory(const std::string& directory, const std::string& name) {
    if (directory.empty())
        return std::nullopt;
    std::string exact = directory + "/" + name;
    // The exact spelling is tested first because it needs one file check, while the match without
    // case has to walk the directory.
    if (IsRegularFile(exact))
        return exact;
    std::error_code error;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        std::string entry = it->path().filename().string();
        if (EqualNoCase(entry, name) && IsRegularFile(it->path().string()))
            return it->path().string();
    }
    return std::nullopt;
}

std::string SystemDirectory() {
    char windowsPath[MAX_PATH] = {};
    UINT length = GetSystemDirectoryA(windowsPath, MAX_PATH);
    // On success the length is without the NUL; a buffer that is too small gives the size needed
    // instead, so MAX_PATH or more means the path was not written.
    if (length == 0 || length >= MAX_PATH)
        return {};
    return ResolvePath(windowsPath);
}

std::vector<std::string> SearchDirectories() {
    std::vector<std::string> directories = {ProgramDirectory(), SystemDirectory()};
    if (const char* setting = std::getenv("ORB_LIBRARY_PATH")) {
        std::string_view rest(setting);
        while (!rest.empty()) {
            std::size_t colon = rest.find(':');
            // "a::b" gives "a", "" and "b"; FindInDirectory skips the empty one.
            directories.emplace_back(rest.substr(0, colon));
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
    }
    return directories;
}

} // namespace

std::string ModuleFileName(std::string_view name) {
    std::size_t slash = name.find_last_of("\\/");
    std::string file(slash == std::string_view::npos ? name : name.substr(slash + 1));
    // "C:\x\foo" gives "foo.DLL", "foo." gives "foo", and "foo.drv" stays as it is.
    if (!file.empty() && file.back() == '.')
        file.pop_back();
    else if (file.find('.') == std::string::npos)
        file += ".DLL";
    return file;
}

bool HasDirectory(std::string_view name) {
    return name.find_first_of("\\/:") != std::string_view::npos;
}

std::optional<std::string> FindModuleFile(std::string_view name) {
    std::string file = ModuleFileName(name);
    if (file.empty())
        return std::nullopt;
    if (HasDirectory(name)) {
        std::size_t slash = name.find_last_of("\\/");
        std::string_view directory =
            slash == std::string_view::npos ? std::string_view{} : name.substr(0, slash + 1);
        std::string path = ResolvePath(std::string(directory) + file);
        if (IsRegularFile(path))
            return path;
        return std::nullopt;
    }
    for (const std::string& directory : SearchDirectories())
        if (auto path = FindInDirectory(directory, file))
            return path;
    return std::nullopt;
}

std::string ProgramPath() {
    std::error_code error;
    auto path = fs::read_symlink("/proc/self/exe", error);
    // An empty path on failure makes ProgramDirectory empty too, and the search then passes over
    // it.
    return error ? std::string{} : path.string();
}

std::string ProgramDirectory() {
    return fs::path(ProgramPath()).parent_path().string();
}

} // namespace host
