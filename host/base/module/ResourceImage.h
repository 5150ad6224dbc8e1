// The resources of one module, read from its file and checked: a table of entries over the file's bytes.
#pragma once

#include "host/base/WinTypes.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// A resource type or name: an integer id, or an upper-case string.
struct ResourceId {
    WORD id = 0; // 0 when the name is a string
    std::string name;

    static ResourceId FromArgument(LPCSTR value); // MAKEINTRESOURCE ids, "#123" and strings, as Windows
    bool operator==(const ResourceId&) const = default;
};

struct ResourceEntry {
    ResourceId type;
    ResourceId name;
    LANGID language = 0;
    std::span<const std::byte> data;
};

class ResourceImage {
public:
    // Parses a resource file held in `bytes`; nullopt when it is not one or is damaged in any way.
    static std::optional<ResourceImage> Parse(std::vector<std::byte> bytes);
    // The resources of a file on disk: a resource file, or the resource section of an ELF file.
    // An ELF file without resources gives an empty image; nullopt when the file cannot be read or its
    // resources are damaged.
    static std::optional<ResourceImage> ReadFile(const std::string& path);

    ResourceImage(ResourceImage&&) = default;
    ResourceImage& operator=(ResourceImage&&) = default;

    const std::vector<ResourceEntry>& entries() const { return entries_; }
    // The entry of type and name best matching `language`: that language, then one of the same primary
    // language, then neutral, then US English, then the first one. Null when type or name is missing.
    const ResourceEntry* Find(const ResourceId& type, const ResourceId& name, LANGID language) const;
    // Whether entry belongs to this image (a handle check).
    bool Owns(const ResourceEntry* entry) const;

private:
    ResourceImage() = default;
    std::vector<std::byte> storage_; // the file's bytes, 8-aligned (see allocation in Parse)
    std::vector<ResourceEntry> entries_;
};

// Whether `bytes` begin like a resource file.
bool IsResourceFile(std::span<const std::byte> bytes);

} // namespace host
