// Collects compiled resources and writes them as one resource file (host/base/module/ResourceFormat.h).
#pragma once

#include "tools/orbrc/CompileError.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbrc {

// A resource type or name: an integer id, or an upper-case string.
struct ResourceName {
    std::uint16_t id = 0;
    std::string name;

    static ResourceName Id(std::uint16_t id) { return {id, {}}; }
    static ResourceName Text(std::string text); // upper-cased, as Windows keeps string names
    bool operator==(const ResourceName&) const = default;
    std::string Describe() const;
};

struct CompiledResource {
    ResourceName type;
    ResourceName name;
    std::uint16_t language = 0;
    std::vector<std::uint8_t> data;
    SourcePlace place;
};

class ResourceWriter {
public:
    // Adds a resource; a second one of the same type, name and language is an error at its place.
    void Add(CompiledResource resource);
    // The next integer name not used by any resource of `type`, starting at 1 (for icon images).
    std::uint16_t UnusedId(const ResourceName& type) const;

    std::vector<std::uint8_t> Serialize() const;
    const std::vector<CompiledResource>& resources() const { return resources_; }

private:
    std::vector<CompiledResource> resources_;
};

} // namespace orbrc
