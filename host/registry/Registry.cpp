// The registry functions: opening, creating, enumerating and deleting keys and their typed values.
#include "host/registry/Registry.h"

#include "host/base/Handle.h"
#include "host/base/LastError.h"
#include "host/base/Root.h"
#include "host/base/SystemInfo.h"
#include "host/registry/KeyName.h"
#include "host/registry/RegistrySqlite.h"
#include "host/registry/RunKeyMirror.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace host {

namespace {

using registry::KeyId;
using registry::RegistrySqlite;

// PrepareOpen refuses a request with one of these bits when the store is read-only. The set must
// share no bit with KEY_READ, or plain reading of such a store would be denied too.
constexpr REGSAM kWriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

// An opened key: a row of one store, with the rights it was opened with. Lives in the handle table.
struct OpenKey : KernelObject {
    // The shared pointer keeps the connection open as long as the handle is, even after the store
    // cache has dropped it. The access given here is final: later calls test it and do not map the
    // request again.
    OpenKey(std::shared_ptr<RegistrySqlite> s, KeyId k, REGSAM a) : store(std::move(s)), key(k), access(a) {}
    std::shared_ptr<RegistrySqlite> store;
    KeyId key;
    REGSAM access;
};

// What an HKEY stands for during one call.
struct Target {
    // A reference of the call's own, so another thread may close the handle meanwhile without the
    // store going away.
    std::shared_ptr<RegistrySqlite> store;
    KeyId key = 0;
    REGSAM access = 0;
    // Lets IsNamedRoot refuse to delete the key that a predefined constant names.
    bool predefined = false;
};

// These constants are not entries of the handle table, so they must be recognised before a handle
// is looked up or closed.
bool IsPredefined(HKEY key) {
    return key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER || key == HKEY_CLASSES_ROOT;
}

// ORB_REGISTRY_READONLY: unset, empty or "0" writes everywhere; "machine" makes HKEY_LOCAL_MACHINE (and so
// HKEY_CLASSES_ROOT) read-only, as for a user without administrator rights; "user" makes HKEY_CURRENT_USER
// read-only; any other value both.
bool ReadOnlyBySetting(bool machine) {
    // Read from the environment at each use of a predefined key, so a change takes effect at the
    // next one; handles already open keep their store and rights.
    const char* setting = std::getenv("ORB_REGISTRY_READONLY");
    if (setting == nullptr || *setting == '\0' || std::strcmp(setting, "0") == 0)
        return false;
    if (std::strcmp(setting, "machine") == 0)
        return machine;
    if (std::strcmp(setting, "user") == 0)
        return !machine;
    return true;
}

// The user whose HKEY_CURRENT_USER this process sees: the host's user name (ORB_USERNAME, else the login).
// The registry leaves the thread's last error as it found it.
std::string CurrentUserName() {
    const DWORD lastError = GetLastError();
    std::string name(257, '\0'); // UNLEN and its NUL
    auto size = static_cast<DWORD>(name.size());
    // On success size counts the NUL: "bob" gives 4, and the resize below leaves 3 characters. On
    // failure size is taken as the length needed for a second try; if that fails too, size 1 leads
    // to an empty name and so to "default".
    if (!GetUserNameA(name.data(), &size)) {
        name.assign(size, '\0');
        if (!GetUserNameA(name.data(), &size))
            size = 1;
    }
    SetLastError(lastError);
    name.resize(size > 0 ? size - 1 : 0);
    return name.empty() ? "default" : name;
}

// A user name as part of a file name: Windows user names ignore case, and no name may reach outside
// the registry folder (the prefix keeps dots harmless), so letters are lowered and every byte but
// [a-z0-9._-] is written as %XX.
std::string UserFileName(const std::string& user) {
    // "Build Bot" becomes user-build%20bot.db. The percent sign is escaped as well, as %25, so two
    // names share a file only if they differ in nothing but the case of ASCII letters.
    static const char hex[] = "0123456789ABCDEF";
    std::string file = "user-";
    for (unsigned char c : user) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<unsigned char>(c - 'A' + 'a');
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
        if (plain) {
            file += static_cast<char>(c);
        } else {
            file += '%';
            file += hex[c >> 4];
            file += hex[c & 0xF];
        }
    }
    return file + ".db";
}

// The store of a predefined key; the root is read anew on every call, so each test sees its own machine.
LONG PredefinedStore(HKEY key, std::shared_ptr<RegistrySqlite>& store) {
    const bool machine = key != HKEY_CURRENT_USER;
    // HKEY_LOCAL_MACHINE is the machine's (shared in a machine-wide installation), HKEY_CURRENT_USER the
    // user's.
    const std::string folder = machine ? RootSubdirectory("registry") : UserSubdirectory("registry");
    const std::string path = folder + "/" + (machine ? "machine.db" : UserFileName(CurrentUserName()));
    // Whether the store may be written (the file's or the folder's rights) is the store's to find out.
    return RegistrySqlite::Shared(path, ReadOnlyBySetting(machine), store);
}

// Fills target for one call. A predefined key gets its rights from the mode of the store, an
// opened key keeps those it was opened with. After a failure target may be half filled and must
// not be used.
LONG Resolve(HKEY hKey, Target& target) {
    if (IsPredefined(hKey)) {
        if (LONG result = PredefinedStore(hKey, target.store); result != ERROR_SUCCESS)
            return result;
        target.predefined = true;
        target.access = target.store->IsReadOnly() ? KEY_READ : KEY_ALL_ACCESS;
        target.key = RegistrySqlite::kRootKey;
        if (hKey != HKEY_CLASSES_ROOT)
            return ERROR_SUCCESS;
        // HKEY_CLASSES_ROOT is a view of HKEY_LOCAL_MACHINE\Software\Classes, made on first use.
        static const std::vector<std::string> classes = {"Software", "Classes"};
        // When the path is missing, a read-only store answers ERROR_FILE_NOT_FOUND and a writable
        // one creates it. Another process may create it between the two calls; CreatePath then
        // simply finds it, which is why created is ignored.
        LONG opened = target.store->OpenPath(RegistrySqlite::kRootKey, classes, target.key);
        if (opened != ERROR_FILE_NOT_FOUND || target.store->IsReadOnly())
            return opened;
        bool created = false;
        return target.store->CreatePath(RegistrySqlite::kRootKey, classes, {}, target.key, created);
    }
    auto open = ReferenceHandleAs<OpenKey>(reinterpret_cast<HANDLE>(hKey));
    if (open == nullptr)
        return ERROR_INVALID_HANDLE;
    // The OpenKey itself is not changed: if InThisProcess replaces the store after a fork, it does
    // so in target alone, and the next call through this handle does it again.
    target.store = open->store;
    target.key = open->key;
    target.access = open->access;
    return RegistrySqlite::InThisProcess(target.store);
}

// Resolve, for an operation that needs right on the key.
LONG ResolveFor(HKEY hKey, REGSAM right, Target& target) {
    if (LONG result = Resolve(hKey, target); result != ERROR_SUCCESS)
        return result;
    // A single common bit is enough to pass, so right has to be one right and not a mask of
    // several.
    return (target.access & right) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// The rights a request stands for, with the generic rights and MAXIMUM_ALLOWED spelled out.
REGSAM MapAccess(REGSAM desired, const RegistrySqlite& store) {
    REGSAM access =
        desired & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
    if (desired & (GENERIC_READ | GENERIC_EXECUTE))
        access |= KEY_READ;
    if (desired & GENERIC_WRITE)
        access |= KEY_WRITE;
    if (desired & GENERIC_ALL)
        access |= KEY_ALL_ACCESS;
    // This right adapts to the store, the generic ones do not. On a read-only store
    // MAXIMUM_ALLOWED becomes KEY_READ and passes PrepareOpen, while GENERIC_ALL becomes
    // KEY_ALL_ACCESS and is refused there.
    if (desired & MAXIMUM_ALLOWED)
        access |= store.IsReadOnly() ? KEY_READ : KEY_ALL_ACCESS;
    // There is one view of the keys for 32-bit and 64-bit callers, so these flags select nothing
    // and are not kept as rights.
    return access & ~(KEY_WOW64_32KEY | KEY_WOW64_64KEY);
}

// What opening and creating share: the parent, the names of the path and the rights asked for, checked.
struct OpenRequest {
    Target parent;
    std::vector<std::string> path;
    REGSAM access = 0;
};

// The result is cleared before the other checks, so a failed call leaves no stale handle behind.
// The parent is resolved before the rights are mapped, because MAXIMUM_ALLOWED depends on its
// store. The rights of the parent handle are not looked at here; RegCreateKeyExA tests
// KEY_CREATE_SUB_KEY itself.
LONG PrepareOpen(HKEY hKey, LPCSTR lpSubKey, REGSAM samDesired, PHKEY phkResult, OpenRequest& request) {
    if (phkResult == nullptr)
        return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    if (LONG result = Resolve(hKey, request.parent); result != ERROR_SUCCESS)
        return result;
    if (LONG result = registry::SplitKeyPath(lpSubKey, request.path); result != ERROR_SUCCESS)
        return result;
    request.access = MapAccess(samDesired, *request.parent.store);
    if (request.parent.store->IsReadOnly() && (request.access & kWriteRights))
        return ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

// Expects rights already mapped by MapAccess, not the caller's raw mask, since ResolveFor compares
// them bit by bit. The handle is given back through RegCloseKey.
HKEY InsertKey(const Target& target, KeyId key, REGSAM access) {
    return reinterpret_cast<HKEY>(InsertHandle(std::make_shared<OpenKey>(target.store, key, access)));
}

// The second test is for HKEY_CLASSES_ROOT, whose key is not the store's root: with an empty
// subkey path, key equals target.key and names Software\Classes itself.
bool IsNamedRoot(const Target& target, KeyId key) {
    return key == RegistrySqlite::kRootKey || (target.predefined && key == target.key);
}

// Copies a name into a caller's buffer of *chars characters; ERROR_MORE_DATA when it does not fit.
LONG CopyName(const std::string& name, LPSTR buffer, LPDWORD chars) {
    // The NUL needs room as well: "Run" fits a buffer of 4 and leaves 3 in *chars. When the name
    // does not fit, buffer and *chars both stay as they were.
    if (name.size() + 1 > *chars)
        return ERROR_MORE_DATA;
    std::memcpy(buffer, name.data(), name.size());
    buffer[name.size()] = '\0';
    *chars = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// The buffer rules of value data: type always, size query without a buffer, ERROR_MORE_DATA with the
// size needed when the buffer is too small (the buffer then is untouched).
LONG CopyData(const registry::ValueRecord& value, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    // Written before the size check, so the type is valid together with ERROR_MORE_DATA too.
    if (lpType != nullptr)
        *lpType = value.type;
    if (lpcbData == nullptr)
        return ERROR_SUCCESS;
    const auto size = static_cast<DWORD>(value.data.size());
    // With 10 bytes stored, a buffer of 8 gives ERROR_MORE_DATA and 10 in *lpcbData; a null buffer
    // gives ERROR_SUCCESS and 10.
    if (lpData != nullptr && *lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    if (lpData != nullptr && size > 0)
        std::memcpy(lpData, value.data.data(), size);
    *lpcbData = size;
    return ERROR_SUCCESS;
}

// Splits the 64-bit tick count into the two halves of a FILETIME: 0x01D0000000000005 gives high
// 0x01D00000 and low 5. A null time means the caller does not want it.
void StoreFileTime(LONGLONG ticks, PFILETIME time) {
    if (time == nullptr)
        return;
    time->dwLowDateTime = static_cast<DWORD>(static_cast<ULONGLONG>(ticks) & 0xFFFFFFFF);
    time->dwHighDateTime = static_cast<DWORD>(static_cast<ULONGLONG>(ticks) >> 32);
}

// A string_view must not be built from a null pointer. Null and "" both become the empty name,
// which is the default value of a key.
std::string_view ValueName(LPCSTR name) {
    return name == nullptr ? std::string_view() : std::string_view(name);
}

} // namespace

LONG RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*Reserved*/, LPSTR lpClass, DWORD /*dwOptions*/,
                     REGSAM samDesired, const LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                     LPDWORD lpdwDisposition) {
    OpenRequest request;
    if (LONG result = PrepareOpen(hKey, lpSubKey, samDesired, phkResult, request); result != ERROR_SUCCESS)
        return result;
    const Target& parent = request.parent;
    KeyId key = 0;
    bool created = false;
    // This branch never writes, so created stays false and the disposition is
    // REG_OPENED_EXISTING_KEY. The read-only test matters although PrepareOpen made one: a request
    // for KEY_READ alone gets past that.
    if (parent.store->IsReadOnly() || !(parent.access & KEY_CREATE_SUB_KEY)) {
        // Without the right to create, an existing key still opens, as on Windows.
        LONG result = parent.store->OpenPath(parent.key, request.path, key);
        if (result == ERROR_FILE_NOT_FOUND)
            return ERROR_ACCESS_DENIED;
        if (result != ERROR_SUCCESS)
            return result;
    } else {
        // CreatePath gives the class to the last key of the path, and only if it creates that key;
        // an existing key keeps its own.
        const std::string_view keyClass = lpClass == nullptr ? std::string_view() : std::string_view(lpClass);
        if (LONG result = parent.store->CreatePath(parent.key, request.path, keyClass, key, created);
            result != ERROR_SUCCESS)
            return result;
    }
    *phkResult = InsertKey(parent, key, request.access);
    if (lpdwDisposition != nullptr)
        *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

LONG RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    // MAXIMUM_ALLOWED lets the same call work on both kinds of store: full access on a writable
    // one, KEY_READ on a read-only one.
    return RegCreateKeyExA(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED, nullptr,
                           phkResult, nullptr);
}

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired, PHKEY phkResult) {
    OpenRequest request;
    if (LONG result = PrepareOpen(hKey, lpSubKey, samDesired, phkResult, request); result != ERROR_SUCCESS)
        return result;
    KeyId key = 0;
    // An empty path is not a shortcut: OpenPath still checks that the parent exists, so reopening
    // a deleted key gives ERROR_KEY_DELETED.
    if (LONG result = request.parent.store->OpenPath(request.parent.key, request.path, key);
        result != ERROR_SUCCESS)
        return result;
    *phkResult = InsertKey(request.parent, key, request.access);
    return ERROR_SUCCESS;
}

LONG RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult) {
    return RegOpenKeyExA(hKey, lpSubKey, 0, MAXIMUM_ALLOWED, phkResult);
}

LONG RegCloseKey(HKEY hKey) {
    if (IsPredefined(hKey))
        return ERROR_SUCCESS;
    auto handle = reinterpret_cast<HANDLE>(hKey);
    // The type is checked first, so that a handle to another kind of kernel object is refused here
    // instead of being closed.
    if (ReferenceHandleAs<OpenKey>(handle) == nullptr || !CloseHandle(handle))
        return ERROR_INVALID_HANDLE;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD /*lpReserved*/, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
    // Without a size the length of the buffer is unknown, and CopyData would report success
    // without copying anything.
    if (lpData != nullptr && lpcbData == nullptr)
        return ERROR_INVALID_PARAMETER;
    Target target;
    if (LONG result = ResolveFor(hKey, KEY_QUERY_VALUE, target); result != ERROR_SUCCESS)
        return result;
    registry::ValueRecord value;
    if (LONG result = target.store->QueryValue(target.key, ValueName(lpValueName), value);
        result != ERROR_SUCCESS)
        return result;
    return CopyData(value, lpType, lpData, lpcbData);
}

LONG RegGetValueA(HKEY hKey, LPCSTR lpSubKey, LPCSTR lpValue, DWORD dwFlags, LPDWORD pdwType, LPVOID pvData,
                  LPDWORD pcbData) {
    if ((dwFlags & ~(RRF_RT_ANY | RRF_NOEXPAND)) != 0 || (dwFlags & RRF_RT_ANY) == 0 ||
        (pvData != nullptr && pcbData == nullptr))
        return ERROR_INVALID_PARAMETER;
    HKEY key = hKey;
    HKEY opened = nullptr;
    if (lpSubKey != nullptr && *lpSubKey != '\0') {
        if (LONG result = RegOpenKeyExA(hKey, lpSubKey, 0, KEY_QUERY_VALUE, &opened); result != ERROR_SUCCESS)
            return result;
        key = opened;
    }
    Target target;
    LONG result = ResolveFor(key, KEY_QUERY_VALUE, target);
    registry::ValueRecord value;
    if (result == ERROR_SUCCESS)
        result = target.store->QueryValue(target.key, ValueName(lpValue), value);
    if (opened != nullptr)
        RegCloseKey(opened);
    if (result != ERROR_SUCCESS)
        return result;
    const auto allowed = [&](DWORD type) {
        switch (type) {
        case REG_NONE:
            return (dwFlags & RRF_RT_REG_NONE) != 0;
        case REG_SZ:
            return (dwFlags & RRF_RT_REG_SZ) != 0;
        case REG_EXPAND_SZ:
            return (dwFlags & RRF_RT_REG_EXPAND_SZ) != 0;
        case REG_BINARY:
            return (dwFlags & RRF_RT_REG_BINARY) != 0;
        case REG_DWORD:
            return (dwFlags & RRF_RT_REG_DWORD) != 0;
        case REG_MULTI_SZ:
            return (dwFlags & RRF_RT_REG_MULTI_SZ) != 0;
        case REG_QWORD:
            return (dwFlags & RRF_RT_REG_QWORD) != 0;
        default:
            return (dwFlags & RRF_RT_ANY) == RRF_RT_ANY;
        }
    };
    if (!allowed(value.type))
        return ERROR_UNSUPPORTED_TYPE;
    // A string stored without its terminator gets one (a multi-string two), as RegGetValue promises.
    const std::size_t wanted =
        value.type == REG_MULTI_SZ ? 2 : (value.type == REG_SZ || value.type == REG_EXPAND_SZ ? 1 : 0);
    std::size_t trailing = 0;
    while (trailing < wanted && trailing < value.data.size() &&
           value.data[value.data.size() - 1 - trailing] == '\0')
        ++trailing;
    value.data.append(wanted - trailing, '\0');
    return CopyData(value, pdwType, static_cast<LPBYTE>(pvData), pcbData);
}

LONG RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                    DWORD cbData) {
    if (lpData == nullptr && cbData != 0)
        return ERROR_NOACCESS;
    const std::string_view name = ValueName(lpValueName);
    if (name.size() > MAX_VALUE_NAME_LENGTH)
        return ERROR_INVALID_PARAMETER;
    Target target;
    if (LONG result = ResolveFor(hKey, KEY_SET_VALUE, target); result != ERROR_SUCCESS)
        return result;
    const std::string_view data(reinterpret_cast<const char*>(lpData), lpData == nullptr ? 0 : cbData);
    const LONG result = target.store->SetValue(target.key, name, dwType, data);
    if (result == ERROR_SUCCESS && registry::IsRunKey(*target.store, target.key))
        registry::MirrorRunKey(); // the desktop's autostart entries follow the Run key
    return result;
}

LONG RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) {
    Target target;
    if (LONG result = ResolveFor(hKey, KEY_SET_VALUE, target); result != ERROR_SUCCESS)
        return result;
    const LONG result = target.store->DeleteValue(target.key, ValueName(lpValueName));
    if (result == ERROR_SUCCESS && registry::IsRunKey(*target.store, target.key))
        registry::MirrorRunKey();
    return result;
}

LONG RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) {
    if (lpSubKey == nullptr)
        return ERROR_INVALID_PARAMETER;
    Target parent;
    if (LONG result = Resolve(hKey, parent); result != ERROR_SUCCESS)
        return result;
    std::vector<std::string> path;
    if (LONG result = registry::SplitKeyPath(lpSubKey, path); result != ERROR_SUCCESS)
        return result;
    // As on Windows, the right needed is DELETE on the doomed key, not a right of hKey.
    if (parent.store->IsReadOnly())
        return ERROR_ACCESS_DENIED;
    KeyId key = 0;
    if (LONG result = parent.store->OpenPath(parent.key, path, key); result != ERROR_SUCCESS)
        return result;
    if (IsNamedRoot(parent, key))
        return ERROR_ACCESS_DENIED;
    const bool runKey = registry::IsRunKey(*parent.store, key);
    const LONG result = parent.store->DeleteKey(key);
    if (result == ERROR_SUCCESS && runKey)
        registry::MirrorRunKey();
    return result;
}

LONG RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD /*lpReserved*/,
                   LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
    if (lpName == nullptr || lpcchName == nullptr || (lpClass != nullptr && lpcchClass == nullptr))
        return ERROR_INVALID_PARAMETER;
    Target target;
    if (LONG result = ResolveFor(hKey, KEY_ENUMERATE_SUB_KEYS, target); result != ERROR_SUCCESS)
        return result;
    registry::KeyRecord subKey;
    // The index counts the subkeys present at this moment. After subkey 0 is deleted, the former
    // subkey 1 answers to index 0, so a loop that deletes as it goes should not advance.
    if (LONG result = target.store->EnumKey(target.key, dwIndex, subKey); result != ERROR_SUCCESS)
        return result;
    // Both sizes are checked before either copy, so ERROR_MORE_DATA leaves both buffers and counts
    // unchanged. This is also why the results of CopyName can be ignored below.
    if (subKey.name.size() + 1 > *lpcchName ||
        (lpClass != nullptr && subKey.keyClass.size() + 1 > *lpcchClass))
        return ERROR_MORE_DATA;
    CopyName(subKey.name, lpName, lpcchName);
    if (lpClass != nullptr)
        CopyName(subKey.keyClass, lpClass, lpcchClass);
    StoreFileTime(subKey.modified, lpftLastWriteTime);
    return ERROR_SUCCESS;
}

LONG RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName) {
    // A local copy, since RegEnumKeyExA writes the length of the name back; that length is dropped
    // here.
    DWORD chars = cchName;
    return RegEnumKeyExA(hKey, dwIndex, lpName, &chars, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, LPDWORD lpcchValueName,
                   LPDWORD /*lpReserved*/, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
    if (lpValueName == nullptr || lpcchValueName == nullptr || (lpData != nullptr && lpcbData == nullptr))
        return ERROR_INVALID_PARAMETER;
    Target target;
    if (LONG result = ResolveFor(hKey, KEY_QUERY_VALUE, target); result != ERROR_SUCCESS)
        return result;
    registry::ValueRecord value;
    if (LONG result = target.store->EnumValue(target.key, dwIndex, value); result != ERROR_SUCCESS)
        return result;
    // The name is copied before the data is checked. With ERROR_MORE_DATA for the data,
    // *lpcchValueName may already hold the length of the name: after "Path" it is 4, and a retry
    // needs at least 5, so the caller has to set it again.
    if (LONG result = CopyName(value.name, lpValueName, lpcchValueName); result != ERROR_SUCCESS)
        return result;
    return CopyData(value, lpType, lpData, lpcbData);
}

LONG RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass, LPDWORD /*lpReserved*/,
                      LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                      LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                      LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
    if (lpClass != nullptr && lpcchClass == nullptr)
        return ERROR_INVALID_PARAMETER;
    Target target;
    if (LONG result = ResolveFor(hKey, KEY_QUERY_VALUE, target); result != ERROR_SUCCESS)
        return result;
    registry::KeyInfo info;
    if (LONG result = target.store->QueryInfo(target.key, info); result != ERROR_SUCCESS)
        return result;
    if (lpClass != nullptr) {
        // CopyName leaves the count alone when the class does not fit, so the length is stored
        // here, without the NUL. The remaining outputs are not written in that case.
        if (LONG result = CopyName(info.keyClass, lpClass, lpcchClass); result != ERROR_SUCCESS) {
            *lpcchClass = static_cast<DWORD>(info.keyClass.size());
            return result;
        }
    } else if (lpcchClass != nullptr) {
        *lpcchClass = static_cast<DWORD>(info.keyClass.size());
    }
    // Pairs each optional output with its number, so that one loop handles the null checks.
    const std::pair<LPDWORD, DWORD> outputs[] = {
        {lpcSubKeys, info.subKeys},
        {lpcbMaxSubKeyLen, info.maxSubKeyName},
        {lpcbMaxClassLen, info.maxClass},
        {lpcValues, info.values},
        {lpcbMaxValueNameLen, info.maxValueName},
        {lpcbMaxValueLen, info.maxValueData},
        {lpcbSecurityDescriptor, 0}, // keys carry no security descriptors here
    };
    for (const auto& [out, number] : outputs)
        if (out != nullptr)
            *out = number;
    StoreFileTime(info.modified, lpftLastWriteTime);
    return ERROR_SUCCESS;
}

// Needs no particular right on the key, and flushes the whole store it belongs to, not just this
// key.
LONG RegFlushKey(HKEY hKey) {
    Target target;
    if (LONG result = Resolve(hKey, target); result != ERROR_SUCCESS)
        return result;
    return target.store->Flush();
}

} // namespace host
