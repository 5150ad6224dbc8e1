// Collects compiled resources and lays them out as one resource file.
#include "tools/orbrc/ResourceWriter.h"

#include "host/base/module/ResourceFormat.h"
#include "tools/orbrc/ByteBuffer.h"

#include <cctype>
#include <map>

namespace orbrc {

namespace resfile = host::resfile;

// Upper-casing here is what makes names compare without regard to case: operator== is exact, so
// "Logo" and "LOGO" meet in Add as one name.
ResourceName ResourceName::Text(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return {0, std::move(text)};
}

// An empty name marks an integer id; Serialize and UnusedId use the same test.
std::string ResourceName::Describe() const {
    return name.empty() ? std::to_string(id) : "\"" + name + "\"";
}

// Compares with each resource so far and throws before storing, so a rejected resource leaves the
// list unchanged.
void ResourceWriter::Add(CompiledResource resource) {
    for (const auto& known : resources_) {
        if (known.type == resource.type && known.name == resource.name && known.language == resource.language)
            throw CompileError{resource.place, "resource " + resource.name.Describe() + " of type " +
                                                   resource.type.Describe() +
                                                   " is defined twice (first at line " +
                                                   std::to_string(known.place.line) + ")"};
    }
    resources_.push_back(std::move(resource));
}

// Returns the lowest id free in every language: with 1 and 3 taken it gives 2. Nothing is
// reserved, so the caller has to Add the resource before asking again.
std::uint16_t ResourceWriter::UnusedId(const ResourceName& type) const {
    std::uint16_t id = 1;
    for (bool used = true; used; ++id) {
        used = false;
        for (const auto& known : resources_)
            used = used || (known.type == type && known.name.name.empty() && known.name.id == id);
        if (!used)
            return id;
    }
    return id;
}

std::vector<std::uint8_t> ResourceWriter::Serialize() const {
    // Names go into the pool once each.
    std::string pool;
    std::map<std::string, std::uint32_t> poolOffsets;
    // Turns a type or name into its 32-bit field: the id itself, or kNameInPool with the offset
    // into the pool. For "ABC" and then "DE" the offsets are 0 and 4, as each name ends in a zero
    // byte; a repeated name reuses its offset.
    auto field = [&](const ResourceName& name) -> std::uint32_t {
        if (name.name.empty())
            return name.id;
        auto [it, added] = poolOffsets.emplace(name.name, static_cast<std::uint32_t>(pool.size()));
        if (added) {
            pool += name.name;
            pool += '\0';
        }
        return resfile::kNameInPool | it->second;
    };
    std::vector<std::uint32_t> types, names;
    for (const auto& resource : resources_) {
        types.push_back(field(resource.type));
        names.push_back(field(resource.name));
    }

    // The pool must be complete by now, because its size decides where the data begins.
    std::uint32_t entriesOffset = resfile::kHeaderSize;
    std::uint32_t namesOffset =
        entriesOffset + static_cast<std::uint32_t>(resources_.size()) * resfile::kEntrySize;
    std::uint32_t dataOffset = namesOffset + static_cast<std::uint32_t>(pool.size());
    // Rounds up by integer division; with an alignment of 4, 13 would become 16 / 4 * 4 = 16.
    auto aligned = [](std::uint32_t offset) {
        return (offset + resfile::kDataAlignment - 1) / resfile::kDataAlignment * resfile::kDataAlignment;
    };

    ByteBuffer out;
    out.Append(std::string(resfile::kMagic, sizeof resfile::kMagic));
    out.U32(static_cast<std::uint32_t>(resources_.size()));
    out.U32(entriesOffset);
    out.U32(namesOffset);
    out.U32(static_cast<std::uint32_t>(pool.size()));
    std::uint32_t next = aligned(dataOffset);
    for (std::size_t i = 0; i < resources_.size(); ++i) {
        out.U32(types[i]);
        out.U32(names[i]);
        out.U16(resources_[i].language);
        out.U16(0);
        out.U32(next);
        out.U32(static_cast<std::uint32_t>(resources_[i].data.size()));
        next = aligned(next + static_cast<std::uint32_t>(resources_[i].data.size()));
    }
    out.Append(pool);
    // Has to follow the same order and alignment as the offsets written into the entries above.
    for (const auto& resource : resources_) {
        out.Align(resfile::kDataAlignment);
        out.Append(resource.data);
    }
    return out.Take();
}

} // namespace orbrc
