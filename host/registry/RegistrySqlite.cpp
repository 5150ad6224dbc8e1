// One registry store in SQLite: its schema, the reads and writes, and retries while another holds it.
#include "host/registry/RegistrySqlite.h"

#include "host/registry/KeyName.h"

#include <fcntl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <map>
#include <thread>
#include <utility>

namespace host::registry {

namespace {

// Internal result: another connection holds the database; the whole operation is run again.
constexpr LONG kRetry = -1;
// Counts the pauses, not the tries: the loops try with attempt 0 to 50, so an operation runs at
// most 51 times before it gives up with ERROR_REGISTRY_IO_FAILED.
constexpr int kMaxAttempts = 50;
// SQLite itself waits up to this long for a lock before it reports SQLITE_BUSY; kRetry and Backoff
// come on top of that wait.
constexpr int kBusyTimeoutMs = 2000;

// Windows FILETIME ticks (100 ns since 1601) of the current time.
LONGLONG NowFileTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // The constant is the distance from 1601 to 1970 in ticks. One second and 500 ns after the
    // Unix epoch gives 10000000 + 5 + 116444736000000000.
    return static_cast<LONGLONG>(now.tv_sec) * 10000000 + now.tv_nsec / 100 + 116444736000000000LL;
}

LONG ResultOf(int rc) {
    // Extended result codes keep the primary code in their low byte, so SQLITE_BUSY_SNAPSHOT (517)
    // becomes 517 & 0xFF = 5, SQLITE_BUSY, and is retried like the plain code.
    switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return ERROR_SUCCESS;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return kRetry;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ERROR_ACCESS_DENIED;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return ERROR_REGISTRY_CORRUPT;
    default:
        return ERROR_REGISTRY_IO_FAILED;
    }
}

// Short, growing pauses between attempts so that waiting writers do not run in lock step.
void Backoff(int attempt) {
    // The pause grows by 200 us per attempt and starts over every 20 attempts; the process id adds
    // 0 to 300 us so that processes drift apart. With getpid() % 7 == 3, attempt 0 waits 350 us,
    // attempt 19 waits 4150 us and attempt 20 waits 350 us again.
    auto pause = std::chrono::microseconds(200 * (1 + attempt % 20) + (::getpid() % 7) * 50);
    std::this_thread::sleep_for(pause);
}

// A cached connection with what tells whether it may still be used: device and inode identify the
// database file it opened, so a file replaced under the same path is noticed, and process is the
// one that opened it.
struct CachedStore {
    std::shared_ptr<RegistrySqlite> store;
    dev_t device = 0;
    ino_t inode = 0;
    pid_t process = 0;
};

// The process id without a system call on every store lookup; a forked child looks it up again.
std::atomic<pid_t> processId{0};

// Runs in the child after a fork; 0 stands for "not known yet" and makes CurrentProcess ask the
// system again.
void ForgetProcessId() {
    processId.store(0);
}

pid_t CurrentProcess() {
    pid_t process = processId.load(std::memory_order_relaxed);
    if (process == 0) {
        // The fork handler is registered before the id is stored, so no child can inherit a stored
        // id without the handler clearing it. The static makes this happen once; children inherit
        // the registration.
        [[maybe_unused]] static const int registered = pthread_atfork(nullptr, nullptr, &ForgetProcessId);
        process = ::getpid();
        processId.store(process, std::memory_order_relaxed);
    }
    return process;
}

// Whether this process may write the database file `file` (stat of `path`): asked of the system once
// for each state of the file (its identity, mode and owner), as these decide it for a process.
bool IsWritable(const std::string& path, const struct stat& file) {
    struct Answer {
        dev_t device;
        ino_t inode;
        mode_t mode;
        uid_t owner;
        gid_t group;
        bool writable;
    };
    static auto* answers = new std::map<std::string, Answer>; // under Shared's lock; lives through exit
    auto it = answers->find(path);
    // A chmod, a chown or a replaced file changes one of these fields, which makes the kept answer
    // void and leads to a new access() call.
    if (it != answers->end() && it->second.device == file.st_dev && it->second.inode == file.st_ino &&
        it->second.mode == file.st_mode && it->second.owner == file.st_uid && it->second.group == file.st_gid)
        return it->second.writable;
    const bool writable = ::access(path.c_str(), W_OK) == 0;
    answers->insert_or_assign(
        path, Answer{file.st_dev, file.st_ino, file.st_mode, file.st_uid, file.st_gid, writable});
    return writable;
}

// A missing database is made in its folder, itself made when missing.
bool IsFolderWritable(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ignored;
    // The error needs no look: if the folder could not be made, the access() below fails and the
    // answer is false.
    std::filesystem::create_directories(folder, ignored);
    return ::access(folder.c_str(), W_OK) == 0;
}

// Whether an answer stays true until the next write (an error of SQLite itself may pass).
bool IsKeptAnswer(LONG result) {
    // Failures count as answers too. A missing name stays missing until some write moves the
    // change count, and a deleted key's id is not given out again.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND || result == ERROR_KEY_DELETED;
}

} // namespace

// Names and paths are always bound as parameters, never written into the SQL text.
enum RegistrySqlite::Sql : int {
    // Each value is an index into both kSqlText and statements_, so a new entry must go to the
    // same position in the enum and in the text table. The static_assert in the constructor
    // compares only the counts, not the order.
    kFindChild,
    kKeyExists,
    kInsertKey,
    kTouchKey,
    kSelectValue,
    kUpdateValue,
    kInsertValue,
    kDeleteValue,
    kParentOf,
    kHasChild,
    kDeleteValuesOf,
    kDeleteKey,
    kEnumKey,
    kEnumValue,
    kKeyRow,
    kSubKeyStats,
    kValueStats,
    kBeginRead,
    kEndRead,
    kSqlCount
};

namespace {

// The ?n numbers follow the order of the Bind calls, and the column order is what Number and Bytes
// read by index. The two statements that select name, type and data must keep that order for
// Statement::Value.
const char* const kSqlText[] = {
    "SELECT id FROM keys WHERE parent = ?1 AND folded = ?2",
    "SELECT 1 FROM keys WHERE id = ?1",
    "INSERT INTO keys(parent, name, folded, class, modified) VALUES(?1, ?2, ?3, ?4, ?5)",
    "UPDATE keys SET modified = ?2 WHERE id = ?1",
    "SELECT name, type, data FROM vals WHERE key = ?1 AND folded = ?2",
    "UPDATE vals SET type = ?3, data = ?4 WHERE key = ?1 AND folded = ?2",
    "INSERT INTO vals(key, name, folded, type, data) VALUES(?1, ?2, ?3, ?4, ?5)",
    "DELETE FROM vals WHERE key = ?1 AND folded = ?2",
    "SELECT parent FROM keys WHERE id = ?1",
    "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1",
    "DELETE FROM vals WHERE key = ?1",
    "DELETE FROM keys WHERE id = ?1",
    "SELECT name, class, modified FROM keys WHERE parent = ?1 ORDER BY folded LIMIT 1 OFFSET ?2",
    "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2",
    "SELECT class, modified FROM keys WHERE id = ?1",
    // One statement over two lines (in parentheses, so that it does not read as a missing comma).
    ("SELECT COUNT(*), IFNULL(MAX(LENGTH(name)), 0), IFNULL(MAX(LENGTH(class)), 0) "
     "FROM keys WHERE parent = ?1"),
    "SELECT COUNT(*), IFNULL(MAX(LENGTH(name)), 0), IFNULL(MAX(LENGTH(data)), 0) FROM vals WHERE key = ?1",
    "BEGIN",
    "COMMIT",
};

// Names and data are BLOBs: they are code page bytes, not UTF-8, and compare byte by byte.
// AUTOINCREMENT keeps a deleted key's id from coming back, so its open handles stay deleted.
const char* const kSchema = "CREATE TABLE IF NOT EXISTS keys("
                            "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
                            "  parent INTEGER NOT NULL,"
                            "  name BLOB NOT NULL,"
                            "  folded BLOB NOT NULL,"
                            "  class BLOB NOT NULL,"
                            "  modified INTEGER NOT NULL,"
                            "  UNIQUE(parent, folded));"
                            "CREATE TABLE IF NOT EXISTS vals("
                            "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
                            "  key INTEGER NOT NULL,"
                            "  name BLOB NOT NULL,"
                            "  folded BLOB NOT NULL,"
                            "  type INTEGER NOT NULL,"
                            "  data BLOB NOT NULL,"
                            "  UNIQUE(key, folded));"
                            "CREATE INDEX IF NOT EXISTS vals_by_key ON vals(key);"
                            "INSERT OR IGNORE INTO keys(id, parent, name, folded, class, modified)"
                            "  VALUES(1, 0, x'', x'', x'', 0);";

} // namespace

// One prepared statement in use: parameters bound in order, reset when the scope ends.
class RegistrySqlite::Statement {
public:
    Statement(RegistrySqlite& store, Sql sql) : stmt_(store.Prepared(sql, prepared_)) {}
    // The prepared statement outlives this object and is reused, so it must be reset here: one
    // left in the middle of a row would keep its read open. For the same reason two Statements of
    // one Sql value must not be alive at once; they would share one sqlite3_stmt.
    ~Statement() {
        if (stmt_ != nullptr) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // SQLite numbers parameters from 1, hence the increment before use. When preparing failed,
    // binding does nothing and Step reports the stored error, so a chain of calls needs one check
    // at its end.
    Statement& Bind(LONGLONG number) {
        if (stmt_ != nullptr)
            sqlite3_bind_int64(stmt_, ++bound_, number);
        return *this;
    }
    // An empty blob is bound from a non-null pointer: a null one would bind SQL NULL.
    Statement& Bind(std::string_view bytes) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the view may point at a
        // temporary such as the result of FoldName.
        if (stmt_ != nullptr)
            sqlite3_bind_blob(stmt_, ++bound_, bytes.empty() ? "" : bytes.data(),
                              static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return stmt_ == nullptr ? prepared_ : sqlite3_step(stmt_); }

    // Number, Bytes and Value may be called only after Step returned SQLITE_ROW; no column can be
    // read before that or after SQLITE_DONE.
    LONGLONG Number(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string Bytes(int column) const {
        // SQLite returns a null pointer for a blob of length zero, which here becomes an empty
        // string.
        const void* bytes = sqlite3_column_blob(stmt_, column);
        int size = sqlite3_column_bytes(stmt_, column);
        return bytes == nullptr ? std::string() : std::string(static_cast<const char*>(bytes), size);
    }

    // A row of name, type and data.
    ValueRecord Value() const { return ValueRecord{Bytes(0), static_cast<DWORD>(Number(1)), Bytes(2)}; }

private:
    // Must stay declared before stmt_: members are initialized in declaration order, and the call
    // to Prepared that initializes stmt_ writes its result code here. The other way round,
    // SQLITE_OK would overwrite the error.
    int prepared_ = SQLITE_OK;
    sqlite3_stmt* stmt_;
    int bound_ = 0;
};

// Finds or opens the one connection this process keeps per path and access mode. A cached one is
// handed out only if this process opened it and the path still leads to the same file; otherwise
// it is dropped and a new one is made. On failure store is left as it was.
LONG RegistrySqlite::Shared(const std::string& path, bool readOnlyBySetting,
                            std::shared_ptr<RegistrySqlite>& store) {
    static auto* lock = new std::mutex;
    static auto* cache = new std::map<std::pair<std::string, bool>, CachedStore>; // lives through exit
    std::lock_guard guard(*lock);

    struct stat file {};
    const bool exists = ::stat(path.c_str(), &file) == 0;
    // An existing file is asked for its own write permission; a missing one depends on whether its
    // folder lets it be created.
    const bool readOnly = readOnlyBySetting || !(exists ? IsWritable(path, file) : IsFolderWritable(path));
    // The access mode is part of the key, so one path can have a read-only and a writable
    // connection side by side, and a change of the file's permissions leads to the other entry.
    auto key = std::make_pair(path, readOnly);
    auto it = cache->find(key);
    if (it != cache->end()) {
        if (it->second.process != CurrentProcess()) {
            // A forked child must not touch its parent's connection, not even to close it.
            new std::shared_ptr<RegistrySqlite>(std::move(it->second.store));
            cache->erase(it);
        } else if (exists && it->second.device == file.st_dev && it->second.inode == file.st_ino) {
            store = it->second.store;
            return ERROR_SUCCESS;
        } else {
            // This drops only the cache's reference. Holders of the old store keep their
            // connection to the old file until they release it.
            cache->erase(it);
        }
    }
    // A read-only connection cannot create the database, so a missing file is reported before
    // SQLite is asked.
    if (!exists && readOnly)
        return ERROR_FILE_NOT_FOUND;

    std::shared_ptr<RegistrySqlite> opened(new RegistrySqlite(path, readOnly));
    if (LONG result = opened->Connect(); result != ERROR_SUCCESS)
        return result;
    // Connect may just have created the file, so its identity is read only now. A store enters the
    // cache after this succeeds; a failed open is tried afresh by the next call.
    if (::stat(path.c_str(), &file) != 0)
        return ERROR_REGISTRY_IO_FAILED;
    cache->insert_or_assign(key, CachedStore{opened, file.st_dev, file.st_ino, CurrentProcess()});
    store = std::move(opened);
    return ERROR_SUCCESS;
}

// Exchanges a store inherited through fork for one opened by this process. Callers must use the
// store only after this returns ERROR_SUCCESS, as the pointer may have been replaced.
LONG RegistrySqlite::InThisProcess(std::shared_ptr<RegistrySqlite>& store) {
    if (store->process_ == CurrentProcess())
        return ERROR_SUCCESS;
    // Copied first because Shared assigns to store, and that may release the object these members
    // belong to.
    const std::string path = store->path_;
    const bool readOnly = store->readOnly_;
    return Shared(path, readOnly, store);
}

RegistrySqlite::RegistrySqlite(std::string path, bool readOnly)
    : path_(std::move(path)), readOnly_(readOnly), process_(CurrentProcess()),
      statements_(kSqlCount, nullptr) {
    static_assert(std::size(kSqlText) == kSqlCount, "one SQL text per statement");
}

// Also cleans up after a failed Connect: SQLite accepts null in both sqlite3_finalize and
// sqlite3_close_v2. The statements belong to the connection and are finalized before it is closed.
RegistrySqlite::~RegistrySqlite() {
    if (changes_ != nullptr)
        munmap(changes_, sizeof *changes_);
    for (sqlite3_stmt* statement : statements_)
        sqlite3_finalize(statement);
    sqlite3_close_v2(db_);
}

LONG RegistrySqlite::Connect() {
    // NOMUTEX switches off SQLite's own locking of the connection, so each use of db_ by several
    // threads must hold lock_. Connect itself runs before the store is handed to anyone.
    const int flags =
        (readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
    // Separated from ResultOf, which would turn a file that cannot be opened into the general
    // ERROR_REGISTRY_IO_FAILED.
    if (int rc = sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr); rc != SQLITE_OK)
        return (rc & 0xFF) == SQLITE_CANTOPEN ? ERROR_CANTOPEN : ResultOf(rc);
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    MapChangeCount();
    // A read-only store changes neither journal mode nor schema; it relies on the tables a writer
    // has made.
    if (readOnly_)
        return ERROR_SUCCESS;
    // WAL lets readers go on while one process writes; NORMAL syncs at checkpoints, which keeps the
    // database sound after a crash (RegFlushKey forces a checkpoint).
    for (int attempt = 0;; ++attempt) {
        // The change to WAL needs the database for itself for a moment, so several processes
        // opening a new store together can get SQLITE_BUSY here.
        LONG result = ResultOf(sqlite3_exec(db_, "PRAGMA synchronous=NORMAL; PRAGMA journal_mode=WAL;",
                                            nullptr, nullptr, nullptr));
        if (result == ERROR_SUCCESS)
            break;
        if (result != kRetry || attempt >= kMaxAttempts)
            return result == kRetry ? ERROR_REGISTRY_IO_FAILED : result;
        Backoff(attempt);
    }
    return CreateSchema();
}

// Maps a 64-bit counter from a file next to the database, for example machine.db-changes beside
// machine.db. Write adds to it and KeptAnswersServe compares it, which lets a process notice the
// writes of others without asking SQLite.
void RegistrySqlite::MapChangeCount() {
    const std::string path = path_ + "-changes";
    const int fd =
        ::open(path.c_str(), readOnly_ ? O_RDONLY | O_CLOEXEC : O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return; // nothing is kept: every read goes to the database
    struct stat file {};
    constexpr auto kSize = static_cast<off_t>(sizeof *changes_);
    // A mapping past the end of the file would raise SIGBUS on access, so the size is ensured
    // first. A new file grows to 8 zero bytes and counts from 0; one that is long enough is left
    // alone and keeps its count. A read-only store cannot extend a short file and goes without the
    // counter.
    const bool sized =
        ::fstat(fd, &file) == 0 && (file.st_size >= kSize || (!readOnly_ && ::ftruncate(fd, kSize) == 0));
    void* mapped = sized ? mmap(nullptr, sizeof *changes_, readOnly_ ? PROT_READ : PROT_READ | PROT_WRITE,
                                MAP_SHARED, fd, 0)
                         : MAP_FAILED;
    ::close(fd);
    if (mapped != MAP_FAILED)
        changes_ = static_cast<std::uint64_t*>(mapped);
}

// Tells whether kept answers may be used and drops those that are out of date. The caller must
// hold lock_, as this changes the kept maps.
bool RegistrySqlite::KeptAnswersServe(std::uint64_t& changes) {
    if (changes_ == nullptr)
        return false;
    // Other processes change this memory, so it is read atomically; acquire pairs with the release
    // in Write's fetch_add.
    changes = std::atomic_ref<std::uint64_t>(*changes_).load(std::memory_order_acquire);
    // A bound on what is kept: a process reading many keys drops them now and then.
    constexpr std::size_t kMostKept = 4096;
    // Any difference empties both maps: with answers kept at count 7, one write by any process
    // makes it 8, and the next lookup starts from nothing. Which key was written is not tracked.
    if (changes != keptAt_ || keptPaths_.size() + keptValues_.size() > kMostKept) {
        keptPaths_.clear();
        keptValues_.clear();
        keptAt_ = changes;
    }
    return true;
}

// Runs on each writable Connect and changes nothing if the tables exist. Being one transaction, it
// shows other processes the tables and the root row (id 1, parent 0) together or not at all.
LONG RegistrySqlite::CreateSchema() {
    return Write([&] { return ResultOf(sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr)); });
}

// Prepares a statement at its first use and keeps it for the life of the connection. After a
// failure the slot stays null, so the next use tries again, and rc carries the error to
// Statement::Step.
sqlite3_stmt* RegistrySqlite::Prepared(Sql sql, int& rc) {
    sqlite3_stmt*& statement = statements_[sql];
    rc = SQLITE_OK;
    if (statement == nullptr)
        rc = sqlite3_prepare_v3(db_, kSqlText[sql], -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    return statement;
}

// Runs body in one write transaction: ERROR_SUCCESS commits, any other result rolls back. On
// kRetry body runs again from its start, so it must set its outputs anew each time, and it must
// not call Read or Write, since transactions do not nest.
template <class Body>
LONG RegistrySqlite::Write(Body body) {
    std::lock_guard guard(lock_);
    if (readOnly_)
        return ERROR_ACCESS_DENIED;
    for (int attempt = 0;; ++attempt) {
        // IMMEDIATE takes the write lock up front: two writers never both read and then collide.
        LONG result = ResultOf(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr));
        if (result == ERROR_SUCCESS) {
            result = body();
            if (result == ERROR_SUCCESS)
                result = ResultOf(sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr));
            // After some errors SQLite has rolled back by itself, and autocommit is on again. A
            // COMMIT that failed as busy leaves the transaction open, and the next BEGIN IMMEDIATE
            // would fail without this ROLLBACK.
            if (result != ERROR_SUCCESS && !sqlite3_get_autocommit(db_))
                sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        // Final failures are counted as well; that costs other processes no more than reading
        // their kept answers again.
        if (result != kRetry) {
            // Counted after the commit: a process that kept an answer before it finds the count moved.
            if (changes_ != nullptr)
                std::atomic_ref<std::uint64_t>(*changes_).fetch_add(1, std::memory_order_acq_rel);
            return result;
        }
        if (attempt >= kMaxAttempts)
            return ERROR_REGISTRY_IO_FAILED;
        Backoff(attempt);
    }
}

template <class Body>
LONG RegistrySqlite::Read(Body body) {
    std::lock_guard guard(lock_);
    return ReadHeld(body);
}

// The caller must hold lock_. OpenPath and QueryValue come here directly because their lookup in
// the kept answers, the read and the storing must happen under one hold of the lock; other reads
// go through Read. Body may run several times, as in Write.
template <class Body>
LONG RegistrySqlite::ReadHeld(Body body) {
    for (int attempt = 0;; ++attempt) {
        // One read transaction: the statements see one state of the store, and its locks are taken once.
        LONG result = ResultOf(Statement(*this, kBeginRead).Step());
        if (result == ERROR_SUCCESS) {
            result = body();
            Statement(*this, kEndRead).Step(); // a read ends without fail; nothing is left to undo
        }
        if (result != kRetry)
            return result;
        if (attempt >= kMaxAttempts)
            return ERROR_REGISTRY_IO_FAILED;
        Backoff(attempt);
    }
}

// Like the other helpers down to Touch, it expects the caller to hold lock_ and an open
// transaction. No row means deleted, as a key id comes from a key that once existed.
LONG RegistrySqlite::KeyExists(KeyId key) {
    Statement query(*this, kKeyExists);
    int rc = query.Bind(key).Step();
    if (rc == SQLITE_ROW)
        return ERROR_SUCCESS;
    return rc == SQLITE_DONE ? ERROR_KEY_DELETED : ResultOf(rc);
}

// Explains an empty result: the key may lack the row or be gone itself. With three subkeys, index
// 3 yields SQLITE_DONE, the key exists, and the answer is ERROR_NO_MORE_ITEMS; for a deleted key
// it is ERROR_KEY_DELETED. The extra query runs only when no row came.
LONG RegistrySqlite::NoRow(int rc, KeyId key, LONG whenKeyExists) {
    if (rc != SQLITE_DONE)
        return ResultOf(rc);
    LONG exists = KeyExists(key);
    return exists == ERROR_SUCCESS ? whenKeyExists : exists;
}

// UNIQUE(parent, folded) allows at most one match, so one Step is enough. child is written only on
// success.
LONG RegistrySqlite::FindChild(KeyId parent, const std::string& folded, KeyId& child) {
    Statement query(*this, kFindChild);
    int rc = query.Bind(parent).Bind(folded).Step();
    if (rc == SQLITE_ROW) {
        child = query.Number(0);
        return ERROR_SUCCESS;
    }
    return rc == SQLITE_DONE ? ERROR_FILE_NOT_FOUND : ResultOf(rc);
}

LONG RegistrySqlite::Touch(KeyId key) {
    Statement update(*this, kTouchKey);
    return ResultOf(update.Bind(key).Bind(NowFileTime()).Step());
}

LONG RegistrySqlite::OpenPath(KeyId base, const std::vector<std::string>& path, KeyId& key) {
    std::string folded;
    for (const auto& name : path)
        folded.append(FoldName(name)).push_back('\0'); // names are C strings: none holds a NUL
    std::lock_guard guard(lock_);
    // The count is read before the database: a write after this read moves it past what is kept.
    std::uint64_t changes = 0;
    const bool keep = KeptAnswersServe(changes);
    auto kept = keep ? keptPaths_.find({base, folded}) : keptPaths_.end();
    if (kept != keptPaths_.end()) {
        if (kept->second.result == ERROR_SUCCESS)
            key = kept->second.key;
        return kept->second.result;
    }
    // The result goes to a local first, so key stays unchanged on failure, and a missing path can
    // be kept with 0 as its unused id.
    KeyId found = 0;
    const LONG result = ReadHeld([&] { return OpenPathHeld(base, path, found); });
    if (keep && IsKeptAnswer(result))
        keptPaths_.insert_or_assign({base, std::move(folded)}, KeptPath{result, found});
    if (result == ERROR_SUCCESS)
        key = found;
    return result;
}

LONG RegistrySqlite::OpenPathHeld(KeyId base, const std::vector<std::string>& path, KeyId& key) {
    if (path.empty()) {
        LONG exists = KeyExists(base);
        if (exists == ERROR_SUCCESS)
            key = base;
        return exists;
    }
    KeyId current = base;
    for (const auto& name : path) {
        KeyId child = 0;
        LONG found = FindChild(current, FoldName(name), child);
        // Only a miss directly below base can mean that base itself was deleted; each deeper
        // parent was found just before in the same transaction.
        if (found == ERROR_FILE_NOT_FOUND && current == base)
            return KeyExists(base) == ERROR_SUCCESS ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
        if (found != ERROR_SUCCESS)
            return found;
        current = child;
    }
    key = current;
    return ERROR_SUCCESS;
}

// Walks the path and inserts what is missing. The write lock is held from the first lookup, so no
// other process can create the same key between lookup and insert. key and created are set before
// the COMMIT and count only if the result is ERROR_SUCCESS.
LONG RegistrySqlite::CreatePath(KeyId base, const std::vector<std::string>& path, std::string_view keyClass,
                                KeyId& key, bool& created) {
    return Write([&] {
        created = false;
        if (LONG exists = KeyExists(base); exists != ERROR_SUCCESS)
            return exists;
        KeyId current = base;
        for (size_t i = 0; i < path.size(); ++i) {
            const std::string folded = FoldName(path[i]);
            KeyId child = 0;
            LONG found = FindChild(current, folded, child);
            if (found == ERROR_FILE_NOT_FOUND) {
                const bool last = i + 1 == path.size();
                Statement insert(*this, kInsertKey);
                // The class belongs to the last key of the path; keys created on the way there get
                // an empty one.
                insert.Bind(current).Bind(path[i]).Bind(folded).Bind(last ? keyClass : std::string_view());
                if (LONG inserted = ResultOf(insert.Bind(NowFileTime()).Step()); inserted != ERROR_SUCCESS)
                    return inserted;
                // Must be read before another insert on this connection changes it; lock_ keeps
                // other threads out.
                child = sqlite3_last_insert_rowid(db_);
                if (LONG touched = Touch(current); touched != ERROR_SUCCESS)
                    return touched;
                // Ends up describing the last key. For a\b\c with only a present, a sets false,
                // then b and c set true. An empty path opens base and leaves it false.
                created = true;
            } else if (found != ERROR_SUCCESS) {
                return found;
            } else {
                created = false;
            }
            current = child;
        }
        key = current;
        return ERROR_SUCCESS;
    });
}

// Works like OpenPath, with key and folded name as the index of the kept answers. A missing value
// is kept too, so asking for it repeatedly does not reach the database while nothing is written.
LONG RegistrySqlite::QueryValue(KeyId key, std::string_view name, ValueRecord& value) {
    std::string folded = FoldName(name);
    std::lock_guard guard(lock_);
    std::uint64_t changes = 0;
    const bool keep = KeptAnswersServe(changes);
    auto kept = keep ? keptValues_.find({key, folded}) : keptValues_.end();
    if (kept != keptValues_.end()) {
        if (kept->second.result == ERROR_SUCCESS)
            value = kept->second.value;
        return kept->second.result;
    }
    ValueRecord found;
    const LONG result = ReadHeld([&] {
        Statement query(*this, kSelectValue);
        int rc = query.Bind(key).Bind(folded).Step();
        if (rc != SQLITE_ROW)
            return NoRow(rc, key, ERROR_FILE_NOT_FOUND);
        found = query.Value();
        return ERROR_SUCCESS;
    });
    if (keep && IsKeptAnswer(result))
        keptValues_.insert_or_assign({key, std::move(folded)}, KeptValue{result, found});
    if (result == ERROR_SUCCESS)
        value = std::move(found);
    return result;
}

LONG RegistrySqlite::SetValue(KeyId key, std::string_view name, DWORD type, std::string_view data) {
    const std::string folded = FoldName(name);
    return Write([&] {
        if (LONG exists = KeyExists(key); exists != ERROR_SUCCESS)
            return exists;
        // An existing value is changed in place: it keeps its name's case and its place in the order.
        Statement update(*this, kUpdateValue);
        if (LONG updated = ResultOf(update.Bind(key).Bind(folded).Bind(type).Bind(data).Step());
            updated != ERROR_SUCCESS)
            return updated;
        // sqlite3_changes counts the rows the UPDATE matched, even when the new data equals the
        // old, so 0 means that the value does not exist. It must be read before the next statement
        // that changes rows.
        if (sqlite3_changes(db_) == 0) {
            Statement insert(*this, kInsertValue);
            insert.Bind(key).Bind(name).Bind(folded).Bind(type).Bind(data);
            if (LONG inserted = ResultOf(insert.Step()); inserted != ERROR_SUCCESS)
                return inserted;
        }
        return Touch(key);
    });
}

LONG RegistrySqlite::DeleteValue(KeyId key, std::string_view name) {
    const std::string folded = FoldName(name);
    return Write([&] {
        if (LONG exists = KeyExists(key); exists != ERROR_SUCCESS)
            return exists;
        Statement erase(*this, kDeleteValue);
        if (LONG erased = ResultOf(erase.Bind(key).Bind(folded).Step()); erased != ERROR_SUCCESS)
            return erased;
        // Returning an error makes Write roll back, so the key's time stays as it was.
        if (sqlite3_changes(db_) == 0)
            return ERROR_FILE_NOT_FOUND;
        return Touch(key);
    });
}

LONG RegistrySqlite::DeleteKey(KeyId key) {
    return Write([&] {
        // Fetched before the row is deleted, because the parent's time must be set afterwards.
        KeyId parent = 0;
        {
            Statement query(*this, kParentOf);
            int rc = query.Bind(key).Step();
            if (rc == SQLITE_DONE)
                return ERROR_KEY_DELETED;
            if (rc != SQLITE_ROW)
                return ResultOf(rc);
            parent = query.Number(0);
        }
        if (parent == 0)
            return ERROR_ACCESS_DENIED; // the store's root is a predefined key
        {
            // The check and the deletion share one write transaction, so no subkey can appear
            // between them and be left without a parent.
            Statement query(*this, kHasChild);
            int rc = query.Bind(key).Step();
            if (rc == SQLITE_ROW)
                return ERROR_ACCESS_DENIED;
            if (rc != SQLITE_DONE)
                return ResultOf(rc);
        }
        // The schema has no foreign keys; the values would stay behind as rows of a key that no
        // longer exists.
        Statement values(*this, kDeleteValuesOf);
        if (LONG erased = ResultOf(values.Bind(key).Step()); erased != ERROR_SUCCESS)
            return erased;
        Statement erase(*this, kDeleteKey);
        if (LONG erased = ResultOf(erase.Bind(key).Step()); erased != ERROR_SUCCESS)
            return erased;
        return Touch(parent);
    });
}

// The index is an offset into the present order, counted anew on each call. With subkeys a, b and
// c, deleting a after reading index 0 makes index 1 return c and skips b; deleting from the last
// index down avoids this.
LONG RegistrySqlite::EnumKey(KeyId key, DWORD index, KeyRecord& subKey) {
    return Read([&] {
        Statement query(*this, kEnumKey);
        int rc = query.Bind(key).Bind(static_cast<LONGLONG>(index)).Step();
        if (rc != SQLITE_ROW)
            return NoRow(rc, key, ERROR_NO_MORE_ITEMS);
        subKey.name = query.Bytes(0);
        subKey.keyClass = query.Bytes(1);
        subKey.modified = query.Number(2);
        return ERROR_SUCCESS;
    });
}

// Ordered by row id, which an update keeps. A value deleted and set again gets a new id and moves
// to the end.
LONG RegistrySqlite::EnumValue(KeyId key, DWORD index, ValueRecord& value) {
    return Read([&] {
        Statement query(*this, kEnumValue);
        int rc = query.Bind(key).Bind(static_cast<LONGLONG>(index)).Step();
        if (rc != SQLITE_ROW)
            return NoRow(rc, key, ERROR_NO_MORE_ITEMS);
        value = query.Value();
        return ERROR_SUCCESS;
    });
}

// All three queries run in one read transaction, so counts and lengths describe the same state and
// fit an enumeration of that state.
LONG RegistrySqlite::QueryInfo(KeyId key, KeyInfo& info) {
    return Read([&] {
        {
            // This query comes first because it alone can tell a deleted key: the statistics below
            // would yield a row of zeros for it.
            Statement query(*this, kKeyRow);
            int rc = query.Bind(key).Step();
            if (rc == SQLITE_DONE)
                return ERROR_KEY_DELETED;
            if (rc != SQLITE_ROW)
                return ResultOf(rc);
            info.keyClass = query.Bytes(0);
            info.modified = query.Number(1);
        }
        {
            Statement query(*this, kSubKeyStats);
            int rc = query.Bind(key).Step();
            // An aggregate without GROUP BY yields one row even for no keys, so SQLITE_DONE is
            // unexpected here. It is turned into an error because ResultOf would read it as
            // success.
            if (rc != SQLITE_ROW)
                return ResultOf(rc == SQLITE_DONE ? SQLITE_ERROR : rc);
            info.subKeys = static_cast<DWORD>(query.Number(0));
            // LENGTH of a BLOB counts bytes, which matches the characters of the A functions' byte
            // strings without a NUL.
            info.maxSubKeyName = static_cast<DWORD>(query.Number(1));
            info.maxClass = static_cast<DWORD>(query.Number(2));
        }
        Statement query(*this, kValueStats);
        int rc = query.Bind(key).Step();
        if (rc != SQLITE_ROW)
            return ResultOf(rc == SQLITE_DONE ? SQLITE_ERROR : rc);
        info.values = static_cast<DWORD>(query.Number(0));
        info.maxValueName = static_cast<DWORD>(query.Number(1));
        info.maxValueData = static_cast<DWORD>(query.Number(2));
        return ERROR_SUCCESS;
    });
}

LONG RegistrySqlite::Flush() {
    std::lock_guard guard(lock_);
    if (readOnly_)
        return ERROR_SUCCESS;
    // lock_ ensures that no other thread has a transaction open on this connection, which would
    // make the checkpoint fail. FULL waits, within the busy timeout, for writers and for readers
    // of older states.
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    // Busy: readers still use older frames; the log itself was synced before the copy began.
    return (rc & 0xFF) == SQLITE_BUSY ? ERROR_SUCCESS : ResultOf(rc);
}

} // namespace host::registry
