// Windows error codes for the errno values of file-system calls (private to host).
#pragma once

#include "host/base/WinTypes.h"

#include <string>

namespace host {

// The code Windows gives for what errno says about nativePath: a missing name is ERROR_FILE_NOT_FOUND
// when its directory exists and ERROR_PATH_NOT_FOUND when not.
LONG ErrorFromErrno(int error, const std::string& nativePath);

// SetLastError(ErrorFromErrno(errno, nativePath)), for the failure paths of the file functions.
void SetLastErrorFromErrno(const std::string& nativePath);

} // namespace host
