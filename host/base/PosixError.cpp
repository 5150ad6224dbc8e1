// The Windows error code for an errno of a file-system call, and SetLastError from it.
#include "host/base/PosixError.h"

#include "host/base/LastError.h"

#include <sys/stat.h>

#include <cerrno>

namespace host {

namespace {

// The parent is found by cutting at the last slash: "/a/b" gives "/a", "/a" gives "/" and a bare
// "a" gives ".". stat follows symbolic links, so a link to a directory counts as one.
bool ParentIsDirectory(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string parent = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    struct stat info;
    return stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

LONG ErrorFromErrno(int error, const std::string& nativePath) {
    switch (error) {
    case 0:
        return ERROR_SUCCESS;
    case ENOENT:
        // ENOENT does not tell whether the last name or a directory above it is missing, so the
        // parent is looked up to choose between the two codes.
        return ParentIsDirectory(nativePath) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EBADF:
        return ERROR_ACCESS_DENIED;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOTEMPTY:
        return ERROR_DIR_NOT_EMPTY;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case ENOSPC:
        return ERROR_DISK_FULL;
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

void SetLastErrorFromErrno(const std::string& nativePath) {
    // The code is taken before ErrorFromErrno can run its own stat, which may overwrite errno.
    // Callers must likewise come here before another system call.
    int error = errno;
    SetLastError(static_cast<DWORD>(ErrorFromErrno(error, nativePath)));
}

} // namespace host
