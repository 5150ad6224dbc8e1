// The file under $ORB_ROOT/run that carries a named mutex or section and its lifetime across processes.
#include "host/kernel/NamedObjectFile.h"

#include "host/base/LastError.h"
#include "host/base/Root.h"
#include "host/kernel/ObjectName.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// Lock bytes; advisory locks need no data behind them.
constexpr off_t kGateByte = 0;
constexpr off_t kPresenceByte = 1;

// The file's header; the full name lets two long names that share a shortened file name tell each other
// apart. A mutex's ownership follows it in the same page.
struct Header {
    char magic[8];
    DWORD kind;
    DWORD state;
    DWORD flags;
    ULONGLONG sectionSize;
    DWORD nameLength;
    char name[MAX_PATH + 1];
};
constexpr char kMagic[8] = {'O', 'R', 'B', 'O', 'B', 'J', '2', '\0'};

bool SetLock(int fd, short type, off_t byte, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    for (;;) {
        if (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

DWORD ErrorFromErrno(int error) {
    switch (error) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case ENOSPC:
    case ENOMEM:
    case EFBIG:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_ACCESS_DENIED;
    }
}

// True when `fd` still is the file at `path` (a last user may have unlinked it before we got the gate).
bool IsCurrentFile(int fd, const std::string& path) {
    struct stat opened {
    }, named{};
    if (fstat(fd, &opened) != 0 || stat(path.c_str(), &named) != 0)
        return false;
    return opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Windows keeps named objects per machine: in a machine-wide installation one user's process opens the
// mutex, event or section another user's made, so the files there are readable and writable by all (the
// directory is sticky: only the owner removes one, and a file its last user cannot remove is stale and
// made anew by the next creator). A self-contained installation's objects stay their owner's.
mode_t ObjectFileMode() {
    return MachineRoot().empty() ? 0600 : 0666;
}

// Gives a file this process made the mode it asked for, whatever the umask took away.
void SetModeOfOwnFile(int fd, mode_t mode) {
    struct stat status {};
    if (fstat(fd, &status) == 0 && status.st_uid == geteuid() && (status.st_mode & 07777) != mode)
        fchmod(fd, mode);
}

bool ReadHeader(int fd, Header& header) {
    return pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
           std::memcmp(header.magic, kMagic, sizeof kMagic) == 0;
}

} // namespace

struct NamedObjectFile::Shared {
    Header header;
    alignas(64) pthread_mutex_t ownership;
};
static_assert(std::atomic_ref<DWORD>::required_alignment <= alignof(DWORD) &&
                  offsetof(Header, state) % 4 == 0,
              "the state word is changed atomically in place");

// Maps the first page of a mutex or event; a creator also sets up a mutex's ownership there.
bool NamedObjectFile::MapShared(Kind kind, bool created, DWORD& error) {
    static_assert(sizeof(Shared) <= kDataOffset, "the header must fit before the section data");
    if (kind == Kind::Section)
        return true;
    void* page = mmap(nullptr, kDataOffset, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
    if (page == MAP_FAILED) {
        error = ERROR_NOT_ENOUGH_MEMORY;
        return false;
    }
    shared_ = static_cast<Shared*>(page);
    if (created && kind == Kind::Mutex) {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
        pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
        const int failed = pthread_mutex_init(&shared_->ownership, &attributes);
        pthread_mutexattr_destroy(&attributes);
        if (failed != 0) {
            error = ERROR_NOT_ENOUGH_MEMORY;
            return false;
        }
    }
    return true;
}

std::unique_ptr<NamedObjectFile> NamedObjectFile::Open(const std::string& key, Kind kind, bool create,
                                                       const Setup& setup, bool& created, DWORD& error) {
    created = false;
    const std::string path = RootSubdirectory("run") + "/" + ObjectFileName(key);
    const mode_t mode = ObjectFileMode();
    for (;;) {
        // Never through a link: in a directory every user writes to, one could point anywhere.
        int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | (create ? O_CREAT : 0), mode);
        if (fd < 0) {
            error = ErrorFromErrno(errno);
            return nullptr;
        }
        std::unique_ptr<NamedObjectFile> file(new NamedObjectFile(fd, path));
        SetLock(fd, F_WRLCK, kGateByte, true);
        if (!IsCurrentFile(fd, path)) {
            if (!create) { // unlinked by its last user: there is nothing to open
                error = ERROR_FILE_NOT_FOUND;
                SetLock(fd, F_UNLCK, kGateByte, false);
                return nullptr;
            }
            continue; // the destructor sees no presence lock of ours and lets the file be
        }
        const bool alone = SetLock(fd, F_WRLCK, kPresenceByte, false);
        if (alone && !create) {
            unlink(path.c_str()); // a stale object: gone for good
            error = ERROR_FILE_NOT_FOUND;
            return nullptr;
        }
        Header header{};
        if (alone) {
            SetModeOfOwnFile(fd, mode);
            std::memcpy(header.magic, kMagic, sizeof kMagic);
            header.kind = static_cast<DWORD>(kind);
            header.state = setup.state;
            header.flags = setup.flags;
            header.sectionSize = kind == Kind::Section ? setup.sectionSize : 0;
            header.nameLength = static_cast<DWORD>(key.size());
            std::memcpy(header.name, key.data(), key.size());
            const off_t length =
                kind == Kind::Section ? kDataOffset + static_cast<off_t>(setup.sectionSize) : kDataOffset;
            if (ftruncate(fd, 0) != 0 || pwrite(fd, &header, sizeof header, 0) != sizeof header ||
                ftruncate(fd, length) != 0) {
                error = ErrorFromErrno(errno);
                unlink(path.c_str());
                return nullptr;
            }
            created = true;
        } else if (!ReadHeader(fd, header) || header.kind != static_cast<DWORD>(kind) ||
                   header.nameLength != key.size() || std::memcmp(header.name, key.data(), key.size()) != 0) {
            error = ERROR_INVALID_HANDLE;
            file->path_.clear(); // not ours to unlink
            SetLock(fd, F_UNLCK, kGateByte, false);
            return nullptr;
        }
        if (!file->MapShared(kind, created, error)) {
            if (created)
                unlink(path.c_str());
            else
                file->path_.clear();
            SetLock(fd, F_UNLCK, kGateByte, false);
            return nullptr;
        }
        SetLock(fd, F_RDLCK, kPresenceByte, true); // converts our write lock or joins the other users
        SetLock(fd, F_UNLCK, kGateByte, false);
        file->sectionSize_ = header.sectionSize;
        file->flags_ = header.flags;
        return file;
    }
}

std::unique_ptr<NamedObjectFile> NamedObjectFile::OpenForCall(const std::string& key, Kind kind, bool create,
                                                              const Setup& setup, bool& existed) {
    bool created = false;
    DWORD error = 0;
    auto file = Open(key, kind, create, setup, created, error);
    if (!file)
        SetLastError(error);
    existed = !created;
    return file;
}

NamedObjectFile::~NamedObjectFile() {
    if (!path_.empty()) {
        SetLock(fd_, F_WRLCK, kGateByte, true);
        // The last user removes the file. The upgrade succeeds only when no other process holds presence.
        if (IsCurrentFile(fd_, path_) && SetLock(fd_, F_WRLCK, kPresenceByte, false))
            unlink(path_.c_str());
    }
    if (shared_ != nullptr)
        munmap(shared_, kDataOffset);
    close(fd_); // drops every lock of this file description
}

NamedObjectFile::Ownership NamedObjectFile::TryLockOwnership() {
    switch (pthread_mutex_trylock(&shared_->ownership)) {
    case 0:
        return Ownership::Taken;
    case EOWNERDEAD:
        pthread_mutex_consistent(&shared_->ownership);
        return Ownership::OwnerDied;
    default:
        return Ownership::Busy;
    }
}

void NamedObjectFile::UnlockOwnership() {
    pthread_mutex_unlock(&shared_->ownership);
}

DWORD NamedObjectFile::State() const {
    return std::atomic_ref<DWORD>(shared_->header.state).load();
}

void NamedObjectFile::SetState(DWORD state) {
    std::atomic_ref<DWORD>(shared_->header.state).store(state);
}

DWORD NamedObjectFile::ExchangeState(DWORD state) {
    return std::atomic_ref<DWORD>(shared_->header.state).exchange(state);
}

} // namespace host
