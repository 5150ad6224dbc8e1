// Exports whole key trees as .reg sections and deletes them.
#include "tools/orbreg/KeyTree.h"

#include "tools/orbreg/RegValueText.h"

#include "host/registry/UniqueKey.h"

#include <vector>

namespace orbreg {

namespace {

using namespace host;

// Walks registry keys recursively, either appending each key's values as .reg text or deleting the
// keys from the leaves up. Both walks first collect the subkey names of a key with SubKeyNames and
// only then go down, so the enumeration is finished before a child is touched. Registry codes are
// passed up unchanged, and the first failure ends the walk, except that deletion accepts a subkey
// that is already gone. ErrorText turns such a code into words for the user.
LONG SubKeyNames(HKEY key, std::vector<std::string>& names) {
    char name[MAX_KEY_NAME_LENGTH + 1];
    for (DWORD index = 0;; ++index) {
        LONG result = RegEnumKeyA(key, index, name, sizeof name);
        // Running out of items is the normal end of the enumeration, so it is reported as success.
        if (result == ERROR_NO_MORE_ITEMS)
            return ERROR_SUCCESS;
        if (result != ERROR_SUCCESS)
            return result;
        names.emplace_back(name);
    }
}

} // namespace

// Text is appended as the walk proceeds, so after an error out holds a partial export that the
// caller should not use as a whole one.
LONG ExportKeyTree(const KeyAddress& address, std::string& out) {
    UniqueKey key;
    if (LONG result = RegOpenKeyExA(address.root, address.subKey.c_str(), 0, KEY_READ, key.put());
        result != ERROR_SUCCESS)
        return result;
    DWORD maxName = 0, maxData = 0;
    if (LONG result = RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                       nullptr, &maxName, &maxData, nullptr, nullptr);
        result != ERROR_SUCCESS)
        return result;

    out += "[" + address.Text() + "]\n";
    // The reported longest name does not count its NUL, hence the extra element. For the data it
    // keeps the buffer from being empty when the key has no values.
    std::vector<char> name(maxName + 1);
    std::vector<BYTE> data(maxData + 1);
    for (DWORD index = 0;; ++index) {
        // RegEnumValueA overwrites both sizes with the actual lengths, so they must be set to the
        // full capacity again for each value.
        DWORD nameChars = static_cast<DWORD>(name.size()), size = static_cast<DWORD>(data.size()), type = 0;
        LONG result =
            RegEnumValueA(key.get(), index, name.data(), &nameChars, nullptr, &type, data.data(), &size);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS)
            return result; // changed under us: the caller reports it rather than writing half a key
        const std::string line = FormatValueName(std::string_view(name.data(), nameChars)) + "=";
        // The length of the name part is passed along so that wrapped hex data counts it in the
        // first line's width.
        out += line + FormatValueData(type, std::string_view(reinterpret_cast<char*>(data.data()), size),
                                      line.size());
        out += "\n";
    }
    out += "\n";

    std::vector<std::string> subKeys;
    if (LONG result = SubKeyNames(key.get(), subKeys); result != ERROR_SUCCESS)
        return result;
    for (const auto& subKey : subKeys) {
        KeyAddress child = address;
        // Directly below a root there is no path yet, so the child is "Software" and not
        // "\Software"; deeper down the names are joined with a backslash.
        child.subKey = address.subKey.empty() ? subKey : address.subKey + "\\" + subKey;
        if (LONG result = ExportKeyTree(child, out); result != ERROR_SUCCESS)
            return result;
    }
    return ERROR_SUCCESS;
}

LONG DeleteKeyTree(HKEY parent, const std::string& subKey) {
    if (subKey.empty())
        return ERROR_ACCESS_DENIED;
    {
        // The block limits the life of this handle, so the key is no longer held open here when it
        // is deleted below.
        UniqueKey key;
        if (LONG result = RegOpenKeyExA(parent, subKey.c_str(), 0, KEY_ALL_ACCESS, key.put());
            result != ERROR_SUCCESS)
            return result;
        std::vector<std::string> subKeys;
        if (LONG result = SubKeyNames(key.get(), subKeys); result != ERROR_SUCCESS)
            return result;
        // Deleting during the enumeration would shift the indexes and skip keys, which is why the
        // names were gathered first. A child that has vanished meanwhile is no failure, as it was
        // to go anyway.
        for (const auto& name : subKeys)
            if (LONG result = DeleteKeyTree(key.get(), name);
                result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
                return result;
    }
    return RegDeleteKeyA(parent, subKey.c_str());
}

std::string ErrorText(LONG code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
        return "not found";
    case ERROR_ACCESS_DENIED:
        return "access denied";
    case ERROR_INVALID_HANDLE:
        return "invalid key handle";
    case ERROR_KEY_DELETED:
        return "key was deleted";
    case ERROR_BAD_PATHNAME:
        return "bad key path";
    case ERROR_INVALID_PARAMETER:
        return "invalid name";
    case ERROR_REGISTRY_CORRUPT:
        return "registry store is corrupt";
    case ERROR_REGISTRY_IO_FAILED:
    case ERROR_CANTOPEN:
        return "registry store cannot be read or written";
    default:
        return "registry error " + std::to_string(code);
    }
}

} // namespace orbreg
