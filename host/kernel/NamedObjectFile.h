// The file under $ORB_ROOT/run that carries one named object (mutex or section) across processes.
#pragma once

#include "host/base/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>

namespace host {

// Windows lifetime from advisory locks: every process with a handle or view open holds a read lock on the
// file's presence byte, so the object exists exactly while some process holds one. A creator that can take
// the presence byte for writing is alone: whatever the file holds is stale (its last users ended, perhaps
// killed) and it starts the object anew. Creations, openings and last closes are serialised by a gate lock;
// the last user unlinks the file. All locks are open-file-description locks, released by the kernel when the
// process dies, and the file is never inherited by child processes.
//
// A mutex's or event's state lives in the file's first page, which every holder maps: taking, releasing,
// setting and resetting are memory operations. A mutex's ownership across processes is a process-shared
// robust mutex there, which the kernel marks when its owner dies (even by SIGKILL).
class NamedObjectFile {
public:
    enum class Kind : DWORD { Mutex = 1, Section = 2, Event = 3 };

    // What a new object starts with: a section's size in zero bytes, the state word and the flags word.
    struct Setup {
        ULONGLONG sectionSize = 0;
        DWORD state = 0;
        DWORD flags = 0;
    };

    // Opens the object `key` (a normalised name) of `kind`. With `create`, a missing or stale object is made
    // anew from `setup` and `created` is true. Null on failure with `error`:
    // ERROR_FILE_NOT_FOUND (none to open), ERROR_INVALID_HANDLE (the name belongs to another kind),
    // ERROR_ACCESS_DENIED or ERROR_NOT_ENOUGH_MEMORY (the file system refused).
    static std::unique_ptr<NamedObjectFile> Open(const std::string& key, Kind kind, bool create,
                                                 const Setup& setup, bool& created, DWORD& error);
    // Open for the Create and Open calls: `existed` tells whether the object was there; the last error is set
    // on failure.
    static std::unique_ptr<NamedObjectFile> OpenForCall(const std::string& key, Kind kind, bool create,
                                                        const Setup& setup, bool& existed);
    ~NamedObjectFile();
    NamedObjectFile(const NamedObjectFile&) = delete;
    NamedObjectFile& operator=(const NamedObjectFile&) = delete;

    int fd() const { return fd_; }
    // A section's size and an object's flags (an event's manual reset), fixed by its creator.
    ULONGLONG sectionSize() const { return sectionSize_; }
    DWORD flags() const { return flags_; }
    // Where a section's bytes begin in the file (page aligned).
    static constexpr long long kDataOffset = 4096;

    // The state word in the mapped page, changed atomically: a mutex's abandoned flag (set by an owner
    // that ended holding it), an event's signalled flag.
    DWORD State() const;
    void SetState(DWORD state);
    // Sets the state word to `state` and answers what it was, in one step.
    DWORD ExchangeState(DWORD state);

    // A mutex's ownership across processes, taken without waiting by the thread that then owns it and
    // given back by that thread. Busy while another thread holds it; OwnerDied when its holder ended
    // without giving it back (the caller holds it now).
    enum class Ownership { Busy, Taken, OwnerDied };
    Ownership TryLockOwnership();
    void UnlockOwnership();

private:
    struct Shared;
    NamedObjectFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    bool MapShared(Kind kind, bool created, DWORD& error);

    int fd_;
    std::string path_;
    Shared* shared_ = nullptr; // the mapped first page of a mutex or event, unmapped by the destructor
    ULONGLONG sectionSize_ = 0;
    DWORD flags_ = 0;
};

} // namespace host
