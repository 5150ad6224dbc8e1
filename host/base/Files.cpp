// Files and directories by Windows path: CreateFileA and its kin, searches, copies, moves, deletes.
#include "host/base/Files.h"

#include "host/base/Handle.h"
#include "host/base/LastError.h"
#include "host/base/NoCase.h"
#include "host/base/Paths.h"
#include "host/base/PosixError.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace host {

namespace {

// Carries out Windows file calls with POSIX ones. Names go through ResolvePath to a host path, and
// errno values are turned into Windows last-error codes. An open file or a running search lives in
// a shared object behind a HANDLE: CreateFileA and FindFirstFileA insert it, and later calls look
// it up by type, so a handle of the wrong kind is refused. FindFirstFileA collects the matching
// names once, and FindNextFileA then walks that list. Functions report failure by their return
// value and leave the reason in the last error.
class FileObject : public KernelObject {
public:
    // Takes over fd, which the destructor closes. An empty deleteOnClose means the file stays.
    FileObject(int fd, DWORD access, std::string deleteOnClose)
        : fd_(fd), access_(access), deleteOnClose_(std::move(deleteOnClose)) {}
    // Runs when the last reference goes. A call that got the object from FileOf holds one, so the
    // descriptor cannot be closed, and its number reused, in the middle of that call. The file is
    // removed by the path resolved when it was opened.
    ~FileObject() override {
        close(fd_);
        if (!deleteOnClose_.empty())
            unlink(deleteOnClose_.c_str());
    }
    int fd() const { return fd_; }
    // Checked before reading because the open mode alone does not tell: an access of 0 is opened
    // as O_RDONLY, yet such a handle may not read.
    bool CanRead() const { return (access_ & (GENERIC_READ | GENERIC_ALL)) != 0; }
    bool CanWrite() const { return (access_ & (GENERIC_WRITE | GENERIC_ALL)) != 0; }

private:
    int fd_;
    DWORD access_;
    std::string deleteOnClose_;
};

// A search: the matching names, read at its start; each entry's facts are read as it is answered.
class FindObject : public KernelObject {
public:
    FindObject(std::string directory, std::vector<std::string> names)
        : directory_(std::move(directory)), names_(std::move(names)) {}
    // A host path already, so FindNextFileA joins it to a name with "/" and does not resolve it
    // again.
    std::string directory_;
    std::vector<std::string> names_;
    // Index of the next name to try; it only moves forward.
    size_t next_ = 0;
};

// Gives FALSE back so that a caller can set the error and leave in one statement.
BOOL Fail(LONG code) {
    SetLastError(static_cast<DWORD>(code));
    return FALSE;
}

// Must be called before anything else can change errno. Callers that work on a handle and know no
// path pass an empty one.
BOOL FailFromErrno(const std::string& path) {
    SetLastErrorFromErrno(path);
    return FALSE;
}

// Returns null with ERROR_INVALID_HANDLE set when the handle is not a file's, a search handle
// included, so callers just return their failure value.
std::shared_ptr<FileObject> FileOf(HANDLE handle) {
    auto file = ReferenceHandleAs<FileObject>(handle);
    if (!file)
        SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

// Counts 100 ns ticks from 1601. The start of 1970 gives 11644473600 * 10000000 =
// 116444736000000000, and 250 ns add 2 ticks. The shift to 1601 also makes times before 1970
// positive: tv_sec -1 wraps when cast, and the sum comes out as 11644473599. The halves go low
// first, then high.
FILETIME ToFileTime(const timespec& time) {
    constexpr ULONGLONG SecondsFrom1601To1970 = 11644473600ULL;
    ULONGLONG ticks = (static_cast<ULONGLONG>(time.tv_sec) + SecondsFrom1601To1970) * 10000000ULL +
                      static_cast<ULONGLONG>(time.tv_nsec) / 100;
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Read-only follows the owner's write bit alone: mode 0444 is archive and read-only, 0644 just
// archive. DeleteFileA tests the same bit. A directory is never reported as read-only.
DWORD AttributesOf(const struct stat& info) {
    if (S_ISDIR(info.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    return FILE_ATTRIBUTE_ARCHIVE | ((info.st_mode & S_IWUSR) == 0 ? FILE_ATTRIBUTE_READONLY : 0);
}

// write may take less than asked, so the loop goes on from where it stopped, and a signal only
// repeats the call. On false, errno holds the reason for the caller.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t put = write(fd, data, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            // A write of 0 bytes sets no errno; without a value of its own the caller would report
            // some older error.
            if (put == 0)
                errno = ENOSPC;
            return false;
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

bool HasWildcard(std::string_view name) {
    return name.find_first_of("*?") != std::string_view::npos;
}

// Opens with O_EXCL first, so that "did it exist?" is answered by the same call that creates it.
int OpenCreating(const std::string& path, int flags, bool& existed) {
    int fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
    existed = fd < 0 && errno == EEXIST;
    // With O_TRUNC in flags it is this second open that empties an existing file.
    if (existed)
        fd = open(path.c_str(), flags);
    return fd;
}

} // namespace

// Maps access to the open mode and disposition to the way of opening, then checks what was opened
// before a handle is made. Failures return INVALID_HANDLE_VALUE, not null.
HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD /*share*/, LPSECURITY_ATTRIBUTES /*security*/,
                   DWORD disposition, DWORD flags, HANDLE /*templateFile*/) {
    if (name == nullptr || *name == '\0') {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Only the generic rights choose the mode; with none of them the file is opened for reading,
    // and ReadFile and WriteFile refuse the handle.
    bool reads = (access & (GENERIC_READ | GENERIC_ALL)) != 0;
    bool writes = (access & (GENERIC_WRITE | GENERIC_ALL)) != 0;
    int mode = O_CLOEXEC | O_NONBLOCK | (reads && writes ? O_RDWR : (writes ? O_WRONLY : O_RDONLY));
    // POSIX leaves O_TRUNC on a read-only open undefined, so it is added only when the handle may
    // write.
    int truncate = writes ? O_TRUNC : 0;
    std::string path = ResolvePath(name);
    bool existed = true;
    int fd = -1;
    switch (disposition) {
    case CREATE_NEW:
        // O_EXCL makes the call fail if the name exists, so a file is never taken over here.
        fd = open(path.c_str(), mode | O_CREAT | O_EXCL, 0666);
        existed = false;
        break;
    case CREATE_ALWAYS:
        fd = OpenCreating(path, mode | truncate, existed);
        break;
    case OPEN_ALWAYS:
        fd = OpenCreating(path, mode, existed);
        break;
    case OPEN_EXISTING:
        fd = open(path.c_str(), mode);
        break;
    case TRUNCATE_EXISTING:
        // Emptying a file needs write access, so this is refused before the file is touched.
        if (!writes) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        fd = open(path.c_str(), mode | O_TRUNC);
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    if (fd < 0) {
        SetLastErrorFromErrno(path);
        return INVALID_HANDLE_VALUE;
    }
    // Opened without waiting (a FIFO's open would wait for its other end); reads and writes wait again.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    struct stat info;
    // O_RDONLY opens directories too, but Windows gives a directory handle only with
    // FILE_FLAG_BACKUP_SEMANTICS. Asking the descriptor rather than the path makes sure the answer
    // is about the file that was opened.
    if (fstat(fd, &info) != 0 || (S_ISDIR(info.st_mode) && (flags & FILE_FLAG_BACKUP_SEMANTICS) == 0)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    std::string doomed = (flags & FILE_FLAG_DELETE_ON_CLOSE) != 0 ? path : std::string();
    // From here the object owns fd, so no path below may close it.
    HANDLE handle = InsertHandle(std::make_shared<FileObject>(fd, access, std::move(doomed)));
    bool reportsExisting = disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
    // The last error is set on success too: with CREATE_ALWAYS and OPEN_ALWAYS it is how a caller
    // with a valid handle learns that the file was already there.
    SetLastError(reportsExisting && existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD toRead, LPDWORD read, LPVOID overlapped) {
    // Cleared before any check, so the count is 0 after each kind of failure.
    if (read != nullptr)
        *read = 0;
    auto file = FileOf(handle);
    if (!file)
        return FALSE;
    if (overlapped != nullptr || (buffer == nullptr && toRead != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    if (!file->CanRead())
        return Fail(ERROR_ACCESS_DENIED);
    DWORD done = 0;
    // Reads until the buffer is full or the end comes, so a short count means the end of the file.
    // From a 10-byte file, a request for 16 gets 10, then 0, and answers TRUE with 10; the next
    // call answers TRUE with 0. On a pipe this waits until toRead bytes have come or the other end
    // closes.
    while (done < toRead) {
        ssize_t got = ::read(file->fd(), static_cast<char*>(buffer) + done, toRead - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return FailFromErrno({});
        if (got == 0)
            break;
        done += static_cast<DWORD>(got);
    }
    if (read != nullptr)
        *read = done;
    return TRUE;
}

DWORD GetFileType(HANDLE handle) {
    auto file = FileOf(handle);
    struct stat info;
    if (!file || fstat(file->fd(), &info) != 0)
        return FILE_TYPE_UNKNOWN;
    // FILE_TYPE_UNKNOWN is both an answer and the failure value; clearing the last error lets a
    // caller tell them apart.
    SetLastError(ERROR_SUCCESS);
    if (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode))
        return FILE_TYPE_DISK;
    if (S_ISCHR(info.st_mode))
        return FILE_TYPE_CHAR;
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode))
        return FILE_TYPE_PIPE;
    return FILE_TYPE_UNKNOWN;
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPVOID overlapped) {
    if (written != nullptr)
        *written = 0;
    auto file = FileOf(handle);
    if (!file)
        return FALSE;
    if (overlapped != nullptr || (buffer == nullptr && toWrite != 0))
        return Fail(ERROR_INVALID_PARAMETER);
    if (!file->CanWrite())
        return Fail(ERROR_ACCESS_DENIED);
    // WriteAll writes everything or fails, so *written is either 0 or toWrite, never a count in
    // between.
    if (!WriteAll(file->fd(), static_cast<const char*>(buffer), toWrite))
        return FailFromErrno({});
    if (written != nullptr)
        *written = toWrite;
    return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG high, DWORD method) {
    auto file = FileOf(handle);
    if (!file)
        return INVALID_SET_FILE_POINTER;
    // Indexed by method, so the range check below must come before its use; method is unsigned and
    // cannot be negative.
    static constexpr int Whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (method > FILE_END) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    // With high, the two halves form one signed 64-bit distance and the low half is taken without
    // its sign: high -1 with distance -10 is 0xFFFFFFFFFFFFFFF6, or -10. Without high, distance is
    // a signed 32-bit value by itself.
    LONGLONG offset = high != nullptr
                          ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*high)) << 32) |
                                                  static_cast<DWORD>(distance))
                          : static_cast<LONGLONG>(distance);
    off_t position = lseek(file->fd(), static_cast<off_t>(offset), Whence[method]);
    if (position < 0) {
        // lseek gives EINVAL when the new position would lie before the start of the file; other
        // errors, such as seeking in a pipe, count as a wrong parameter.
        SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (high != nullptr)
        *high = static_cast<LONG>(static_cast<ULONGLONG>(position) >> 32);
    auto low = static_cast<DWORD>(position);
    // A position whose low half is 0xFFFFFFFF, such as 4294967295, looks like the failure value.
    // The cleared last error tells the caller that it is a real position.
    if (low == INVALID_SET_FILE_POINTER)
        SetLastError(ERROR_SUCCESS);
    return low;
}

DWORD GetFileSize(HANDLE handle, LPDWORD high) {
    auto file = FileOf(handle);
    struct stat info;
    if (!file)
        return INVALID_FILE_SIZE;
    if (fstat(file->fd(), &info) != 0) {
        SetLastErrorFromErrno({});
        return INVALID_FILE_SIZE;
    }
    auto size = static_cast<ULONGLONG>(info.st_size);
    if (high != nullptr)
        *high = static_cast<DWORD>(size >> 32);
    // The same ambiguity as in SetFilePointer: a size whose low half is 0xFFFFFFFF is told from a
    // failure by the last error.
    if (static_cast<DWORD>(size) == INVALID_FILE_SIZE)
        SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

// Needs write access like WriteFile, then has fsync push the file's data to the device.
BOOL FlushFileBuffers(HANDLE handle) {
    auto file = FileOf(handle);
    if (!file)
        return FALSE;
    if (!file->CanWrite())
        return Fail(ERROR_ACCESS_DENIED);
    return fsync(file->fd()) == 0 ? TRUE : FailFromErrno({});
}

BOOL DeleteFileA(LPCSTR name) {
    if (name == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string path = ResolvePath(name);
    struct stat info;
    // lstat looks at a symbolic link itself, so the link is what gets judged and removed, not the
    // file it points to.
    if (lstat(path.c_str(), &info) != 0)
        return FailFromErrno(path);
    // Only files are deleted: a FIFO, socket or device node is no file to Windows (and a device of the
    // root would be gone for every program).
    const bool file = S_ISREG(info.st_mode) || S_ISLNK(info.st_mode);
    // unlink asks only for rights on the directory and would remove a read-only file; Windows
    // refuses that, so the write bit is tested here. Links are exempt from this test. Directories
    // fail the first test and need RemoveDirectoryA.
    if (!file || (!S_ISLNK(info.st_mode) && (info.st_mode & S_IWUSR) == 0))
        return Fail(ERROR_ACCESS_DENIED);
    return unlink(path.c_str()) == 0 ? TRUE : FailFromErrno(path);
}

BOOL CopyFileA(LPCSTR existing, LPCSTR target, BOOL failIfExists) {
    if (existing == nullptr || target == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string from = ResolvePath(existing);
    std::string to = ResolvePath(target);
    int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return FailFromErrno(from);
    // Closes the descriptor on each return below; the pointer refers to the local variable and
    // frees no memory.
    std::unique_ptr<int, void (*)(int*)> closeSource(&source, [](int* fd) { close(*fd); });
    struct stat info, other;
    if (fstat(source, &info) != 0 || S_ISDIR(info.st_mode))
        return Fail(ERROR_ACCESS_DENIED);
    // Device and inode together identify a file, so two spellings or links of the same one are
    // caught. If stat fails, there is no such target yet and the copy goes on.
    if (stat(to.c_str(), &other) == 0 && other.st_dev == info.st_dev && other.st_ino == info.st_ino)
        return Fail(ERROR_SHARING_VIOLATION); // truncating the target would destroy the source
    // O_EXCL leaves the test for an existing target to the open itself, so nothing can slip in
    // between a check and the creation.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC);
    int sink = open(to.c_str(), flags, info.st_mode & 07777);
    if (sink < 0)
        return FailFromErrno(to);
    std::unique_ptr<int, void (*)(int*)> closeSink(&sink, [](int* fd) { close(*fd); });
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        ssize_t got = read(source, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return FailFromErrno(from);
        if (got == 0)
            break;
        if (!WriteAll(sink, chunk.data(), static_cast<size_t>(got)))
            return FailFromErrno(to);
    }
    // The mode given to open is cut by the umask and ignored for an existing target: 0666 under
    // umask 022 would stay 0644. The times must be set after the last write, which would change
    // them again. Failures of both are ignored, as the contents are already copied.
    fchmod(sink, info.st_mode & 07777);
    const timespec times[2] = {info.st_atim, info.st_mtim};
    futimens(sink, times);
    return TRUE;
}

// Moves without ever replacing a target on purpose, which plain rename would do silently. The
// branches after renameat2 all read its errno, so no other call may come between them.
BOOL MoveFileA(LPCSTR existing, LPCSTR target) {
    if (existing == nullptr || target == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string from = ResolvePath(existing);
    std::string to = ResolvePath(target);
    struct stat info;
    if (lstat(from.c_str(), &info) != 0)
        return FailFromErrno(from);
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return TRUE;
    if (errno == EEXIST)
        return Fail(ERROR_ALREADY_EXISTS);
    if (errno == EINVAL || errno == ENOSYS) { // a file system without RENAME_NOREPLACE
        // Plain rename replaces an existing target, so its presence has to be looked up first.
        // This reuses info, which no longer describes the source afterwards.
        if (lstat(to.c_str(), &info) == 0)
            return Fail(ERROR_ALREADY_EXISTS);
        return rename(from.c_str(), to.c_str()) == 0 ? TRUE : FailFromErrno(to);
    }
    // rename cannot cross file systems, so a file is copied and the source removed only once the
    // copy has succeeded. CopyFileA resolves names itself and therefore gets the original ones. A
    // directory is not copied and fails with the error of the rename.
    if (errno == EXDEV && !S_ISDIR(info.st_mode)) {
        if (!CopyFileA(existing, target, TRUE))
            return FALSE;
        return unlink(from.c_str()) == 0 ? TRUE : FailFromErrno(from);
    }
    return FailFromErrno(to);
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES /*security*/) {
    if (path == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string native = ResolvePath(path);
    if (mkdir(native.c_str(), 0777) == 0)
        return TRUE;
    if (errno == EEXIST)
        return Fail(ERROR_ALREADY_EXISTS);
    // ENOENT from mkdir means that a parent directory is missing, which Windows reports as a
    // missing path, not a missing file.
    return Fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(errno, native));
}

BOOL RemoveDirectoryA(LPCSTR path) {
    if (path == nullptr)
        return Fail(ERROR_INVALID_PARAMETER);
    std::string native = ResolvePath(path);
    if (rmdir(native.c_str()) == 0)
        return TRUE;
    // rmdir gives ENOTDIR when the name belongs to a file; Windows has an error of its own for
    // that.
    if (errno == ENOTDIR)
        return Fail(ERROR_DIRECTORY);
    return FailFromErrno(native);
}

DWORD GetFileAttributesA(LPCSTR name) {
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_FILE_ATTRIBUTES;
    }
    std::string path = ResolvePath(name);
    struct stat info;
    // stat follows symbolic links, so a link reports the attributes of its target, and one without
    // a target fails.
    if (stat(path.c_str(), &info) != 0) {
        SetLastErrorFromErrno(path);
        return INVALID_FILE_ATTRIBUTES;
    }
    return AttributesOf(info);
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
    if (pattern == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string_view whole = pattern;
    // Splits the pattern at its last separator and keeps the separator with the directory:
    // "C:\dir\*.tmp" gives "C:\dir\" and "*.tmp", and "\*" gives "\" rather than nothing. Only the
    // part behind it is treated as a pattern.
    size_t cut = FindLastSeparator(whole);
    std::string_view namePattern = cut == std::string_view::npos ? whole : whole.substr(cut + 1);
    std::string directoryPart(cut == std::string_view::npos ? "" : whole.substr(0, cut + 1));
    if (directoryPart.empty() && whole.size() >= 2 && whole[1] == ':') { // "C:*.tmp"
        directoryPart = std::string(whole.substr(0, 2));
        namePattern.remove_prefix(2);
    }
    // A pattern without a directory or drive, such as "*.tmp", searches the current directory.
    std::string directory = ResolvePath(directoryPart.empty() ? "." : directoryPart);
    std::vector<std::string> names;
    if (!HasWildcard(namePattern)) {
        // A plain name: the entry it resolves to, in the spelling the directory has.
        std::string path = ResolvePath(pattern);
        struct stat info;
        // When no entry is found but the directory exists, names stays empty and the search ends
        // below with ERROR_FILE_NOT_FOUND; a missing directory gives ERROR_PATH_NOT_FOUND. A
        // pattern ending in a separator has an empty name and takes the same way.
        if (!namePattern.empty() && lstat(path.c_str(), &info) == 0)
            names.push_back(path.substr(path.find_last_of('/') + 1));
        else if (struct stat dirInfo; stat(directory.c_str(), &dirInfo) != 0 || !S_ISDIR(dirInfo.st_mode)) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
    } else {
        std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
        if (!dir) {
            SetLastError(ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        while (dirent* entry = readdir(dir.get())) {
            std::string_view name = entry->d_name;
            if (name != "." && name != ".." && MatchesWildcard(namePattern, name))
                names.emplace_back(name);
        }
        // readdir returns names in whatever order the file system keeps them; sorting without
        // regard to case gives callers a steady order.
        std::sort(names.begin(), names.end(),
                  [](const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; });
    }
    auto search = std::make_shared<FindObject>(directory, std::move(names));
    HANDLE handle = InsertHandle(search);
    // The first entry is delivered by the same code as the later ones, so an empty list, or one
    // whose entries are all gone, fails here. The handle is closed before the error is set, so
    // that closing cannot overwrite it.
    if (!FindNextFileA(handle, data)) {
        CloseHandle(handle);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    return handle;
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data) {
    auto search = ReferenceHandleAs<FindObject>(find);
    if (!search || data == nullptr)
        return Fail(ERROR_INVALID_HANDLE);
    while (search->next_ < search->names_.size()) {
        // The index moves on before the entry is looked at, so one that has vanished is skipped
        // and not tried again.
        const std::string& name = search->names_[search->next_++];
        struct stat info;
        if (stat((search->directory_ + "/" + name).c_str(), &info) != 0)
            continue; // removed since the search began
        std::memset(data, 0, sizeof *data);
        data->dwFileAttributes = AttributesOf(info);
        // struct stat has no creation time, so the time of the last change to the contents stands
        // in for it.
        data->ftCreationTime = ToFileTime(info.st_mtim);
        data->ftLastAccessTime = ToFileTime(info.st_atim);
        data->ftLastWriteTime = ToFileTime(info.st_mtim);
        // Directories report size 0. A file of 5368709120 bytes gives high 1 and low 1073741824.
        auto size = static_cast<ULONGLONG>(S_ISDIR(info.st_mode) ? 0 : info.st_size);
        data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data->nFileSizeLow = static_cast<DWORD>(size);
        // snprintf cuts a name that is too long for the field and still ends it with a NUL.
        std::snprintf(data->cFileName, sizeof data->cFileName, "%s", name.c_str());
        return TRUE;
    }
    return Fail(ERROR_NO_MORE_FILES);
}

BOOL FindClose(HANDLE find) {
    // Accepts search handles only, so a file handle passed by mistake stays open.
    if (!ReferenceHandleAs<FindObject>(find))
        return Fail(ERROR_INVALID_HANDLE);
    return CloseHandle(find);
}

bool FileExists(LPCSTR name) {
    if (name == nullptr || *name == '\0')
        return false;
    struct stat info;
    // True for anything that is not a directory, devices and FIFOs included; a symbolic link
    // counts by its target.
    return stat(ResolvePath(name).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

} // namespace host
