// Checking names of named kernel objects and encoding them into file names of the root's directory.
#include "host/kernel/ObjectName.h"

#include "host/kernel/KernelTypes.h"

#include <cstring>
#include <map>
#include <strings.h>

namespace host {

namespace {

struct Directory {
    std::mutex lock;
    std::map<std::string, std::weak_ptr<KernelObject>> objects;
};

Directory& TheDirectory() {
    static Directory* directory = new Directory; // never destroyed: objects may close while the process exits
    return *directory;
}

bool IsPlainFileNameByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.';
}

// Longest encoded name kept whole; longer ones keep this much and a hash, well inside NAME_MAX.
constexpr size_t kLongestWholeName = 200;

} // namespace

bool NormalizeObjectName(const char* name, std::string& key, DWORD& error) {
    key = name;
    // At most one prefix is dropped, compared without case: "global\Local\x" becomes "Local\x",
    // which then fails on the backslash left in it.
    for (const char* prefix : {"Global\\", "Local\\"}) {
        size_t length = std::strlen(prefix);
        if (key.size() >= length && strncasecmp(key.c_str(), prefix, length) == 0) {
            key.erase(0, length);
            break;
        }
    }
    if (key.find('\\') != std::string::npos) {
        error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    if (key.size() > MAX_PATH) {
        error = ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    return true;
}

std::string ObjectFileName(const std::string& key) {
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded = "obj.";
    for (unsigned char c : key) {
        if (IsPlainFileNameByte(c)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    if (encoded.size() <= kLongestWholeName)
        return encoded;
    unsigned long long hash = 14695981039346656037ull; // FNV-1a, 64 bits
    for (unsigned char c : key) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // 180 + 1 + 16 = 197 bytes. The cut may split a %XX escape, which does no harm as the hash
    // covers the whole key. A "~" in a key is encoded as %7E, so a shortened name cannot equal a
    // whole one.
    std::string shortened = encoded.substr(0, kLongestWholeName - 20) + "~";
    for (int shift = 60; shift >= 0; shift -= 4)
        shortened += hex[(hash >> shift) & 15];
    return shortened;
}

std::unique_lock<std::mutex> LockObjectDirectory() {
    return std::unique_lock(TheDirectory().lock);
}

std::shared_ptr<KernelObject> FindNamedObject(const std::string& key) {
    auto& objects = TheDirectory().objects;
    auto it = objects.find(key);
    if (it == objects.end())
        return nullptr;
    auto object = it->second.lock();
    if (!object)
        objects.erase(it);
    return object;
}

void RememberNamedObject(const std::string& key, const std::shared_ptr<KernelObject>& object) {
    TheDirectory().objects[key] = object;
}

} // namespace host
