// One registry store: a SQLite database of keys and values, shared by every process of the installation.
// Private to host/registry; the API is Registry.h.
#pragma once

#include "host/base/WinTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace host::registry {

using KeyId = std::int64_t;

struct ValueRecord {
    std::string name;
    DWORD type = 0;
    std::string data;
};

struct KeyRecord {
    std::string name;
    std::string keyClass;
    LONGLONG modified = 0; // FILETIME ticks
};

struct KeyInfo {
    std::string keyClass;
    LONGLONG modified = 0;
    DWORD subKeys = 0;
    DWORD maxSubKeyName = 0;
    DWORD maxClass = 0;
    DWORD values = 0;
    DWORD maxValueName = 0;
    DWORD maxValueData = 0;
};

// Every operation answers a Windows error code: ERROR_KEY_DELETED when the key no longer exists,
// ERROR_ACCESS_DENIED for a write to a read-only store, ERROR_REGISTRY_IO_FAILED (or _CORRUPT) when
// SQLite fails. Writes run in one IMMEDIATE transaction each and are retried while another process
// holds the database, so concurrent writers never lose each other's changes.
//
// Every write, by any process, then counts one in the store's change count, a word in the file beside
// the database ("<database>-changes") that every process maps. The answers of opening a path and of
// reading a value are kept while the count stays the same, so a read repeated with no write in between
// costs no SQLite transaction, and a value another process wrote is read at the next call.
class RegistrySqlite {
public:
    static constexpr KeyId kRootKey = 1;

    // The store of the database file at path, shared within this process. Opened anew when the file
    // was replaced or removed, or in a forked child. Read-only when `readOnlyBySetting` or when the file
    // (a missing file: its folder) is not writable. Missing file: created when the store is writable,
    // else ERROR_FILE_NOT_FOUND.
    static LONG Shared(const std::string& path, bool readOnlyBySetting,
                       std::shared_ptr<RegistrySqlite>& store);

    // The store to use in this process for one opened before a fork: the same one, or the database
    // opened anew in a child, since a SQLite connection must not cross a fork.
    static LONG InThisProcess(std::shared_ptr<RegistrySqlite>& store);

    RegistrySqlite(const RegistrySqlite&) = delete;
    RegistrySqlite& operator=(const RegistrySqlite&) = delete;
    ~RegistrySqlite();

    bool IsReadOnly() const { return readOnly_; }

    // The key reached from base by the names of path (base itself for an empty path).
    LONG OpenPath(KeyId base, const std::vector<std::string>& path, KeyId& key);
    // Like OpenPath, creating the missing keys; created tells whether the last key was made by this call.
    LONG CreatePath(KeyId base, const std::vector<std::string>& path, std::string_view keyClass, KeyId& key,
                    bool& created);
    LONG QueryValue(KeyId key, std::string_view name, ValueRecord& value);
    LONG SetValue(KeyId key, std::string_view name, DWORD type, std::string_view data);
    LONG DeleteValue(KeyId key, std::string_view name);
    // Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some) together with its values.
    LONG DeleteKey(KeyId key);
    // The index-th subkey in folded-name order; ERROR_NO_MORE_ITEMS past the last.
    LONG EnumKey(KeyId key, DWORD index, KeyRecord& subKey);
    // The index-th value in creation order; ERROR_NO_MORE_ITEMS past the last.
    LONG EnumValue(KeyId key, DWORD index, ValueRecord& value);
    LONG QueryInfo(KeyId key, KeyInfo& info);
    // Checkpoints the write-ahead log into the database file.
    LONG Flush();

private:
    enum Sql : int;
    class Statement;

    RegistrySqlite(std::string path, bool readOnly);
    LONG Connect();
    LONG CreateSchema();
    sqlite3_stmt* Prepared(Sql sql, int& rc);
    LONG OpenPathHeld(KeyId base, const std::vector<std::string>& path, KeyId& key);
    LONG KeyExists(KeyId key);
    // After a query found no row (rc SQLITE_DONE): whenKeyExists, or ERROR_KEY_DELETED when the key is gone.
    LONG NoRow(int rc, KeyId key, LONG whenKeyExists);
    LONG FindChild(KeyId parent, const std::string& folded, KeyId& child);
    LONG Touch(KeyId key);
    template <class Body>
    LONG Write(Body body);
    template <class Body>
    LONG Read(Body body);
    // Read under lock_, already held.
    template <class Body>
    LONG ReadHeld(Body body);

    // Under lock_: the change count now, and whether the kept answers may serve (they are dropped
    // first when the count moved). Without a change count nothing is kept.
    bool KeptAnswersServe(std::uint64_t& changes);
    void MapChangeCount();

    std::string path_;
    bool readOnly_;
    long process_;    // the process that opened the connection
    std::mutex lock_; // one connection serves every thread of the process
    sqlite3* db_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;

    // The mapped change count (none when its file cannot be opened) and the answers kept at keptAt_.
    std::uint64_t* changes_ = nullptr;
    std::uint64_t keptAt_ = 0;
    struct KeptPath {
        LONG result;
        KeyId key;
    };
    struct KeptValue {
        LONG result;
        ValueRecord value;
    };
    // By base key and the folded names of the path, and by key and folded value name.
    std::map<std::pair<KeyId, std::string>, KeptPath> keptPaths_;
    std::map<std::pair<KeyId, std::string>, KeptValue> keptValues_;
};

} // namespace host::registry
