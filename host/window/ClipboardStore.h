// Where the session's clipboard lives between processes (private to the clipboard): its lock and its
// content under $ORB_ROOT/run/desktop/.
#pragma once

#include "host/window/UserTypes.h"

#include <string>
#include <vector>

namespace host {

// What the clipboard holds: the owner, the code page of its text formats and every format's bytes in
// the order they were put.
struct ClipboardContent {
    struct Datum {
        UINT format = 0;
        std::vector<BYTE> bytes;
    };
    DWORD owner = 0;       // the owner window's handle value, 0 for none
    UINT textCodePage = 0; // the code page CF_TEXT and CF_OEMTEXT are in (0: the reader's)
    std::vector<Datum> data;
};

// The clipboard's lock: held while a thread of this process has the clipboard open. An open-file lock,
// so the kernel releases it when the process dies.
class ClipboardLock {
public:
    // Tries once to take the lock of the current root's clipboard; check held().
    ClipboardLock();
    ~ClipboardLock();
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // The directory the clipboard of this lock lives in.
    const std::string& directory() const { return directory_; }

private:
    std::string directory_;
    int fd_ = -1;
};

// The clipboard's directory for the current ORB_ROOT (created when missing).
std::string ClipboardDirectory();
// The content last published in directory; empty when there is none or it does not decode (a file
// damaged from outside must not bring a program down).
ClipboardContent ReadClipboardContent(const std::string& directory);
// Publishes content atomically (a new file renamed over the old one); false with the error in *error.
bool WriteClipboardContent(const std::string& directory, const ClipboardContent& content, DWORD* error);

} // namespace host
