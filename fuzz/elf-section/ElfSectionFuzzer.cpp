// ELF files as a module's file brings them: the section reader refuses headers that point outside the
// file (every read it asks for is checked here to lie inside it) or answers a section no larger than the
// file, which is then parsed as a resource file.
#include "fuzz/support/FuzzSupport.h"
#include "host/base/module/ElfSection.h"
#include "host/base/module/ResourceImage.h"

#include <span>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::byte> file(reinterpret_cast<const std::byte*>(data), size);
    host::IsElfFile(file);
    host::IsElfForThisMachine(file);
    auto read = [&](std::uint64_t offset, void* out, std::size_t bytes) {
        if (offset > size || size - offset < bytes)
            return false;
        std::memcpy(out, data + offset, bytes);
        return true;
    };
    for (const char* name : {".orbrsrc", ".text", ""}) {
        auto section = host::ReadElfSection(read, size, name);
        if (!section)
            continue;
        FUZZ_CHECK(section->size() <= size);
        if (!section->empty())
            host::ResourceImage::Parse(std::move(*section));
    }
    return 0;
}
