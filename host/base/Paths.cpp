// Mapping Windows paths onto the installation root's virtual drive, names found without case.
#include "host/base/Paths.h"

#include "host/base/CodePage.h"
#include "host/base/LastError.h"
#include "host/base/NoCase.h"
#include "host/base/PosixError.h"
#include "host/base/Root.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <system_error>
#include <vector>

namespace host {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// Only the letter and colon are tested, so "C:x" has a drive too; ResolvePath then takes x from
// the drive's root.
bool HasDrive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// lstat does not follow links, so a dangling link still counts as an existing name.
bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// The entry of directory that is name but for case; the first in byte order when several are.
std::string FindWithoutCase(const std::string& directory, std::string_view name) {
    // A null DIR is never passed to closedir, as unique_ptr skips its deleter for null.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
    if (!dir)
        return {};
    std::string best;
    while (dirent* entry = readdir(dir.get())) {
        std::string_view candidate = entry->d_name;
        // The candidate points into the entry, which the next readdir may overwrite; best
        // therefore holds a copy. Taking the smallest name makes the result independent of the
        // order in which the directory is listed.
        if (EqualNoCase(candidate, name) && (best.empty() || candidate < best))
            best = candidate;
    }
    return best;
}

// Where path's separators are. In code page 932 a backslash byte can be the second half of a
// double-byte character ("\x95\x5C" is one kanji), and that is no separator.
std::vector<size_t> SeparatorPositions(std::string_view path) {
    bool dbcs = GetACP() == 932;
    std::vector<size_t> positions;
    for (size_t i = 0; i < path.size(); ++i) {
        // Skips the second byte together with the first. A lead byte at the very end has no
        // partner and is treated as a single byte.
        if (dbcs && i + 1 < path.size() && IsDBCSLeadByteEx(932, static_cast<BYTE>(path[i])))
            ++i;
        else if (IsSeparator(path[i]))
            positions.push_back(i);
    }
    return positions;
}

// Looking at the last byte alone would mistake the second half of a double-byte character for a
// separator.
bool EndsWithSeparator(std::string_view path) {
    auto positions = SeparatorPositions(path);
    return !positions.empty() && positions.back() + 1 == path.size();
}

// The parts are views into path, which must outlive them. Empty parts are dropped: \WINDOWS\\x has
// separators at 0, 8 and 9, and with the end (11) added as a last stop gives "WINDOWS" and "x".
std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    auto positions = SeparatorPositions(path);
    positions.push_back(path.size());
    for (size_t end : positions) {
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::string CurrentDirectory() {
    std::error_code error;
    auto cwd = std::filesystem::current_path(error);
    // When the current directory can't be read, relative paths resolve from the root.
    return error ? std::string("/") : cwd.string();
}

// Appends the components of relative to base (a directory, "" for the file system's root), matching
// existing names without case; ".." never climbs above base.
std::string ResolveBelow(const std::string& base, std::string_view relative) {
    std::vector<std::string_view> parts;
    for (std::string_view part : Components(relative)) {
        // Dots are folded as text before the disk is consulted, so "a\..\..\b" becomes "b" whether
        // or not a exists.
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (part != ".") {
            parts.push_back(part);
        }
    }
    auto join = [&](const std::vector<std::string>& names) {
        std::string path = base;
        for (const auto& name : names)
            path.append("/").append(name);
        return path.empty() ? std::string("/") : path;
    };
    std::vector<std::string> resolved(parts.begin(), parts.end());
    std::string direct = join(resolved);
    if (resolved.empty() || Exists(direct))
        return direct; // every name as written: the common case, one system call
    resolved.clear();
    bool missing = false; // once a component does not exist, nothing below it can
    for (std::string_view part : parts) {
        std::string directory = join(resolved);
        std::string name(part);
        // With WINDOWS on disk, "windows\New.ini" takes the disk's spelling for the first
        // component. If New.ini matches nothing it stays as written, so a file created there gets
        // the caller's spelling.
        if (!missing && !Exists(directory + "/" + name)) {
            if (std::string match = FindWithoutCase(directory, name); !match.empty())
                name = match;
            else
                missing = true;
        }
        resolved.push_back(std::move(name));
    }
    return join(resolved);
}

// Copies text out with the size rules of the directory functions.
UINT DeliverPath(const std::string& text, LPSTR buffer, UINT size) {
    auto length = static_cast<UINT>(text.size());
    // For the 10 characters of "C:\WINDOWS", size 10 is too small and gives 11; size 11 fits the
    // NUL and gives 10.
    if (buffer == nullptr || size <= length)
        return length + 1;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return length;
}

// The path is answered even when the directory could not be made.
UINT DeliverDirectory(const char* windowsPath, LPSTR buffer, UINT size) {
    EnsureDirectory(windowsPath);
    return DeliverPath(windowsPath, buffer, size);
}

UINT TempFileError(LONG code) {
    SetLastError(code);
    return 0;
}

// For example "C:\T", "abcd" and 0x1F give "C:\T\abc1F.tmp". The digits buffer has room for seven
// hex digits; callers pass at most 0xFFFF.
std::string TempFileName(std::string_view dir, std::string_view prefix, UINT number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%X", number);
    std::string name = dir.empty() || EndsWithSeparator(dir) ? std::string(dir) : std::string(dir) + "\\";
    return name + std::string(prefix.substr(0, 3)) + digits + ".tmp";
}

// Unlike Exists this follows links, so a link to a directory is accepted.
bool IsDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

size_t FindLastSeparator(std::string_view path) {
    auto positions = SeparatorPositions(path);
    return positions.empty() ? std::string_view::npos : positions.back();
}

bool IsFullPath(std::string_view path) {
    return HasDrive(path) || (!path.empty() && IsSeparator(path[0]));
}

std::string JoinWindowsPath(std::string_view directory, std::string_view name) {
    std::string joined(directory);
    if (!joined.empty() && !EndsWithSeparator(joined))
        joined += '\\';
    return joined + std::string(name);
}

std::string ResolvePath(std::string_view path) {
    if (path.empty())
        return {};
    if (path[0] == '/')
        return std::string(path);
    if (HasDrive(path)) {
        // Setting bit 0x20 lowers an ASCII letter ('C' 0x43 becomes 'c' 0x63); HasDrive has
        // ensured that it is one.
        char letter = static_cast<char>(path[0] | 0x20);
        return ResolveBelow(RootSubdirectory(std::string("drive_") + letter), path.substr(2));
    }
    if (path[0] == '\\')
        return ResolveBelow(RootSubdirectory("drive_c"), path);
    // Relative: the current directory's own components come first, so ".." may climb out of it.
    return ResolveBelow("", CurrentDirectory() + "/" + std::string(path));
}

bool EnsureDirectory(std::string_view windowsPath) {
    std::error_code error;
    std::string native = ResolvePath(windowsPath);
    std::filesystem::create_directories(native, error);
    // The outcome is judged by what is on disk, not by error, so a directory that was already
    // there counts as success.
    return IsDirectory(native);
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
    return DeliverDirectory("C:\\WINDOWS", buffer, size);
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
    return DeliverDirectory("C:\\WINDOWS\\SYSTEM32", buffer, size);
}

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
    EnsureDirectory("C:\\WINDOWS\\TEMP");
    return DeliverPath("C:\\WINDOWS\\TEMP\\", buffer, size);
}

UINT GetTempFileNameA(LPCSTR dir, LPCSTR prefix, UINT unique, LPSTR out) {
    if (dir == nullptr || prefix == nullptr || out == nullptr)
        return TempFileError(ERROR_INVALID_PARAMETER);
    // The longest name: four hex digits.
    if (TempFileName(dir, prefix, 0xFFFF).size() >= MAX_PATH)
        return TempFileError(ERROR_BUFFER_OVERFLOW);
    if (unique != 0) {
        UINT number = unique & 0xFFFF;
        std::string name = TempFileName(dir, prefix, number);
        std::memcpy(out, name.c_str(), name.size() + 1);
        return number;
    }
    if (!IsDirectory(ResolvePath(dir)))
        return TempFileError(ERROR_DIRECTORY);
    // A random start keeps the next name unguessable; O_EXCL makes the creation the only claim.
    std::random_device entropy;
    UINT start = std::uniform_int_distribution<UINT>(1, 0xFFFF)(entropy);
    for (UINT i = 0; i < 0xFFFF; ++i) {
        // Runs through 1 to 0xFFFF once each, wrapping at the top: from start 0xFFFF the first
        // number is 0xFFFF and the second is 1. Zero is left out because it is the failure answer.
        UINT number = (start - 1 + i) % 0xFFFF + 1;
        std::string name = TempFileName(dir, prefix, number);
        int fd = open(ResolvePath(name).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0) {
            close(fd);
            std::memcpy(out, name.c_str(), name.size() + 1);
            return number;
        }
        // Only a taken name is worth another try; other errors end the search at once.
        if (errno != EEXIST) {
            SetLastErrorFromErrno(ResolvePath(name));
            return 0;
        }
    }
    return TempFileError(ERROR_FILE_EXISTS);
}

} // namespace host
