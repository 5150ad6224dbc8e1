// The profile (INI) functions: reading and writing keys and sections of profile files and win.ini.
#include "host/base/Profile.h"

#include "host/base/IniDocument.h"
#include "host/base/LastError.h"
#include "host/base/Paths.h"
#include "host/base/PosixError.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

namespace host {

namespace {

// GetWindowsDirectoryA also creates the directory, so a profile written there by bare name finds
// its parent in place.
std::string WindowsDirectory() {
    char directory[MAX_PATH];
    GetWindowsDirectoryA(directory, MAX_PATH);
    return directory;
}

// The native path of a profile file name, with the Windows rule for names that are not full paths.
std::string ProfilePath(LPCSTR file) {
    std::string name = file == nullptr || *file == '\0' ? "win.ini" : file;
    // A bare "app.ini" therefore means C:\WINDOWS\app.ini and not a file in the current directory.
    if (!IsFullPath(name))
        name = JoinWindowsPath(WindowsDirectory(), name);
    return ResolvePath(name);
}

// Resolved paths are compared, not the names passed in, so a null file, "win.ini" and
// "C:\WINDOWS\win.ini" all count as the same file.
bool IsWinIni(const std::string& nativePath) {
    return nativePath == ProfilePath("win.ini");
}

// lock guards bySection. The map tells section names apart by exact bytes, although the document
// matches them without case.
struct Providers {
    std::mutex lock;
    std::map<std::string, ProfileSectionProvider> bySection;
};

Providers& SectionProviders() {
    static Providers* providers = new Providers; // never destroyed: readers may run at exit
    return *providers;
}

// An error after some bytes still gives nullopt, never the part read so far; EditProfile would
// otherwise write a shortened file back.
std::optional<std::string> ReadAll(int fd) {
    std::string bytes;
    char chunk[8192];
    for (;;) {
        ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(chunk, static_cast<size_t>(got));
    }
}

// write may take fewer bytes than offered, so the part taken is dropped from the view and the rest
// is tried again. A result of zero counts as failure, which keeps the loop from spinning.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t put = write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(put));
    }
    return true;
}

// Sole owner of a descriptor, hence no copies: two owners would close it twice. In EditProfile the
// close also gives up the flock, so the object's lifetime is the lock's.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            close(fd_);
    }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

private:
    int fd_;
};

// The document a read sees: the file (empty when missing) with the provided sections of win.ini.
IniDocument LoadForReading(LPCSTR file) {
    // Reading takes no file lock: Replace swaps in a finished file by rename, so an open sees
    // either the old contents or the new. A file that cannot be opened or read counts as empty,
    // and the callers fall back to their defaults.
    std::string path = ProfilePath(file);
    FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    IniDocument document;
    if (fd) {
        if (auto bytes = ReadAll(fd.get()))
            document = IniDocument::Parse(*bytes);
    }
    std::map<std::string, ProfileSectionProvider> providers;
    {
        // The map is copied so that providers run without the mutex; one that calls
        // SetWinIniSectionProvider would otherwise deadlock. It also means that a read already
        // under way may still call a provider just removed.
        auto& registry = SectionProviders();
        std::lock_guard guard(registry.lock);
        providers = registry.bySection;
    }
    if (providers.empty() || !IsWinIni(path))
        return document;
    for (const auto& [section, provide] : providers) {
        std::vector<std::string> lines;
        for (const auto& [key, value] : provide())
            lines.push_back(key + "=" + value);
        // The provided lines take the place of the file's whole section, but only in this
        // document. EditProfile parses the file itself, so they are not written to disk.
        document.ReplaceSection(section, lines);
    }
    return document;
}

// Writes the document beside the file and renames it over the file.
bool Replace(const std::string& path, int original, const IniDocument& document) {
    auto slash = path.find_last_of('/');
    std::string directory = slash == std::string::npos ? "." : path.substr(0, slash);
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The temporary stays in the target's directory because rename cannot cross file systems.
    // mkostemp fills in the X's in place, so the string then holds the real name for rename and
    // unlink.
    std::string temporary = directory + "/." + name + ".XXXXXX";
    FileDescriptor fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd) {
        SetLastErrorFromErrno(path);
        return false;
    }
    struct stat info;
    // mkostemp makes the file private to its owner, so the original's permission bits are copied
    // first; the mask drops the file type from st_mode. The rename comes last, so a failure before
    // it leaves the old file untouched.
    bool written = fstat(original, &info) == 0 && fchmod(fd.get(), info.st_mode & 07777) == 0 &&
                   WriteAll(fd.get(), document.Serialize()) && rename(temporary.c_str(), path.c_str()) == 0;
    if (!written) {
        // The error is recorded before unlink, which could change errno.
        SetLastErrorFromErrno(path);
        unlink(temporary.c_str());
    }
    return written;
}

enum class Missing { Create, Skip };

// Runs edit on the file's document under the file's lock and stores the result when edit says it
// changed something. A writer that waited for the lock while another replaced the file finds the
// file it locked no longer at the path, and starts again on the new one.
template <class Edit>
BOOL EditProfile(LPCSTR file, Missing missing, Edit edit) {
    std::string path = ProfilePath(file);
    for (;;) {
        int flags = O_RDWR | O_CLOEXEC | (missing == Missing::Create ? O_CREAT : 0);
        FileDescriptor fd(open(path.c_str(), flags, 0666));
        if (!fd) {
            // With Skip, a missing file has nothing to delete, which is success. A missing
            // directory is still reported as an error.
            if (errno == ENOENT && missing == Missing::Skip &&
                ErrorFromErrno(ENOENT, path) == ERROR_FILE_NOT_FOUND)
                return TRUE;
            SetLastErrorFromErrno(path);
            return FALSE;
        }
        if (flock(fd.get(), LOCK_EX) != 0) {
            SetLastErrorFromErrno(path);
            return FALSE;
        }
        struct stat locked, current;
        // Example: A and B both open inode 10 and A gets the lock, renames inode 11 into place and
        // closes. B now holds a lock on inode 10, which nobody else will open by this path;
        // editing its old contents would undo A's change. The continue closes it and opens inode
        // 11.
        if (fstat(fd.get(), &locked) != 0 || stat(path.c_str(), &current) != 0 ||
            locked.st_ino != current.st_ino || locked.st_dev != current.st_dev)
            continue;
        auto bytes = ReadAll(fd.get());
        if (!bytes) {
            SetLastErrorFromErrno(path);
            return FALSE;
        }
        IniDocument document = IniDocument::Parse(*bytes);
        // An edit that changed nothing, such as deleting an absent key, succeeds without rewriting
        // the file.
        if (!edit(document))
            return TRUE;
        // fd stays open, and so locked, until the rename is done.
        return Replace(path, fd.get(), document) ? TRUE : FALSE;
    }
}

// Takes off one matching pair only: "a" in quotes gives a, while a lone quote or two different
// quotes stay as they are.
std::string_view StripQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// size must not be zero, or size - 1 would wrap; the caller checks this. With size 4, "hello" is
// delivered as "hel" and the answer is 3.
DWORD DeliverString(std::string_view text, LPSTR out, DWORD size) {
    size_t length = std::min<size_t>(text.size(), size - 1);
    std::memcpy(out, text.data(), length);
    out[length] = '\0';
    return static_cast<DWORD>(length);
}

// Names each ending in a NUL, the list in another; cut to size - 2 characters and two NULs.
DWORD DeliverList(const std::vector<std::string>& names, LPSTR out, DWORD size) {
    std::string joined;
    for (const auto& name : names)
        joined.append(name).push_back('\0');
    // Names "a" and "bc" join to 5 bytes with their NULs, so size 6 holds them and the closing
    // NUL, and the answer is 5. With size 5 the cut below copies 3 bytes, "a", NUL, "b", adds two
    // NULs and answers 3.
    if (joined.size() + 1 <= size) {
        std::memcpy(out, joined.data(), joined.size());
        out[joined.size()] = '\0';
        // An empty list has no name to supply the first of the two NULs, so the second is written
        // here when there is room.
        if (joined.empty() && size > 1)
            out[1] = '\0';
        return static_cast<DWORD>(joined.size());
    }
    if (size < 2) {
        out[0] = '\0';
        return 0;
    }
    std::memcpy(out, joined.data(), size - 2);
    out[size - 2] = '\0';
    out[size - 1] = '\0';
    return size - 2;
}

// Reading stops at the first character that is no digit: "12abc" gives 12, "0x10" gives 0, and
// "-5" gives 4294967291.
UINT LeadingNumber(std::string_view text) {
    bool negative = !text.empty() && text.front() == '-';
    if (!text.empty() && (text.front() == '-' || text.front() == '+'))
        text.remove_prefix(1);
    UINT number = 0; // wraps past 32 bits, as the unsigned result does on Windows
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        number = number * 10 + static_cast<UINT>(c - '0');
    }
    return negative ? 0u - number : number;
}

} // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size, LPCSTR file) {
    if (out == nullptr || size == 0)
        return 0;
    IniDocument document = LoadForReading(file);
    // The section is tested first, so a null section lists the sections whatever key is.
    if (section == nullptr)
        return DeliverList(document.SectionNames(), out, size);
    if (key == nullptr)
        return DeliverList(document.KeyNames(section), out, size);
    if (auto value = document.Value(section, key))
        return DeliverString(StripQuotes(*value), out, size);
    std::string_view fallback = def == nullptr ? "" : def;
    // The default loses its trailing blanks but keeps leading ones and any quotes, unlike a value
    // from the file.
    while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t'))
        fallback.remove_suffix(1);
    return DeliverString(fallback, out, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT def, LPCSTR file) {
    if (section == nullptr || key == nullptr)
        return static_cast<UINT>(def);
    auto value = LoadForReading(file).Value(section, key);
    // def stands in only for a missing key; a key whose value has no leading number gives 0. A
    // negative def comes back wrapped, -1 as 4294967295.
    return value ? LeadingNumber(StripQuotes(*value)) : static_cast<UINT>(def);
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR out, DWORD size, LPCSTR file) {
    if (out == nullptr || size == 0 || section == nullptr)
        return 0;
    return DeliverList(LoadForReading(file).SectionLines(section), out, size);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
    if (section == nullptr) {
        // Each read and edit loads the file anew, so there is no cache for this all-null call to
        // flush.
        if (key == nullptr && value == nullptr)
            return TRUE;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A null key removes the whole section, even when a value is given.
    if (key == nullptr)
        return EditProfile(file, Missing::Skip, [&](IniDocument& d) { return d.DeleteSection(section); });
    if (value == nullptr)
        return EditProfile(file, Missing::Skip, [&](IniDocument& d) { return d.DeleteKey(section, key); });
    // The edit reports a change even when the value is the same, so a set always rewrites the
    // file.
    return EditProfile(file, Missing::Create, [&](IniDocument& d) {
        d.SetValue(section, key, value);
        return true;
    });
}

BOOL WritePrivateProfileSectionA(LPCSTR section, LPCSTR lines, LPCSTR file) {
    if (section == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lines == nullptr)
        return EditProfile(file, Missing::Skip, [&](IniDocument& d) { return d.DeleteSection(section); });
    std::vector<std::string> entries;
    // Each step skips a line and its NUL, and an empty line ends the list. A list that is empty
    // from the start leaves the section with no entries, while a null list above deletes it.
    for (LPCSTR line = lines; *line != '\0'; line += std::strlen(line) + 1)
        entries.emplace_back(line);
    return EditProfile(file, Missing::Create, [&](IniDocument& d) {
        d.ReplaceSection(section, entries);
        return true;
    });
}

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size) {
    return GetPrivateProfileStringA(section, key, def, out, size, "win.ini");
}

UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT def) {
    return GetPrivateProfileIntA(section, key, def, "win.ini");
}

BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileStringA(section, key, value, "win.ini");
}

void SetWinIniSectionProvider(const std::string& section, ProfileSectionProvider provider) {
    auto& registry = SectionProviders();
    std::lock_guard guard(registry.lock);
    // An empty provider unregisters the section, which must be spelled exactly as it was
    // registered; the file's own section then shows again.
    if (provider)
        registry.bySection[section] = std::move(provider);
    else
        registry.bySection.erase(section);
}

} // namespace host
