// Finding and reading one named section of a 32- or 64-bit ELF file without loading it.
#include "host/base/module/ElfSection.h"

#include <cstring>
#include <elf.h>
#include <string>

namespace host {

namespace {

// Section names longer than this are not ours; it bounds what one name read costs.
constexpr std::size_t kLongestName = 64;

// Subtracting avoids the overflow that offset + size could have. With offset 90, size 20 and a
// file of 100 bytes, 100 - 90 = 10 is less than 20, so the range is refused.
bool InFile(std::uint64_t offset, std::uint64_t size, std::uint64_t fileSize) {
    return offset <= fileSize && fileSize - offset >= size;
}

template <class Ehdr, class Shdr>
std::optional<std::vector<std::byte>> FindSection(const ReadBytesAt& read, std::uint64_t fileSize,
                                                  std::string_view name) {
    Ehdr header;
    // The entry size must equal the struct, because sectionHeader steps through the table by
    // sizeof(Shdr).
    if (!read(0, &header, sizeof header) || header.e_shentsize != sizeof(Shdr))
        return std::nullopt;
    if (header.e_shnum == 0)
        return std::vector<std::byte>{};
    if (header.e_shstrndx >= header.e_shnum ||
        !InFile(header.e_shoff, header.e_shnum * sizeof(Shdr), fileSize))
        return std::nullopt;
    auto sectionHeader = [&](std::uint64_t index, Shdr& out) {
        return read(header.e_shoff + index * sizeof(Shdr), &out, sizeof out);
    };
    Shdr names;
    if (!sectionHeader(header.e_shstrndx, names) || !InFile(names.sh_offset, names.sh_size, fileSize))
        return std::nullopt;
    // Names of 64 characters or more count as not found, so the name plus its NUL fits sectionName
    // below.
    if (name.size() >= kLongestName)
        return std::vector<std::byte>{};
    for (std::uint64_t i = 0; i < header.e_shnum; ++i) {
        Shdr section;
        if (!sectionHeader(i, section))
            return std::nullopt;
        // The name needs size + 1 bytes in the string table. In a 20 byte table, a 5 character
        // name at offset 15 has 5 bytes left, no room for the NUL, and is skipped.
        if (section.sh_name >= names.sh_size || names.sh_size - section.sh_name <= name.size())
            continue;
        char sectionName[kLongestName + 1] = {};
        if (!read(names.sh_offset + section.sh_name, sectionName, name.size() + 1))
            return std::nullopt;
        // Checking the NUL keeps ".text" from matching ".text.hot".
        if (std::memcmp(sectionName, name.data(), name.size()) != 0 || sectionName[name.size()] != '\0')
            continue;
        if (section.sh_type == SHT_NOBITS || !InFile(section.sh_offset, section.sh_size, fileSize))
            return std::nullopt;
        std::vector<std::byte> contents(static_cast<std::size_t>(section.sh_size));
        if (!contents.empty() && !read(section.sh_offset, contents.data(), contents.size()))
            return std::nullopt;
        return contents;
    }
    return std::vector<std::byte>{};
}

} // namespace

bool IsElfFile(std::span<const std::byte> bytes) {
    return bytes.size() >= EI_NIDENT && std::memcmp(bytes.data(), ELFMAG, SELFMAG) == 0;
}

std::optional<std::vector<std::byte>> ReadElfSection(const ReadBytesAt& read, std::uint64_t fileSize,
                                                     std::string_view name) {
    unsigned char ident[EI_NIDENT];
    // Header fields are used as read, without byte swapping, so big-endian files are refused.
    if (!read(0, ident, sizeof ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 ||
        ident[EI_DATA] != ELFDATA2LSB)
        return std::nullopt;
    if (ident[EI_CLASS] == ELFCLASS32)
        return FindSection<Elf32_Ehdr, Elf32_Shdr>(read, fileSize, name);
    if (ident[EI_CLASS] == ELFCLASS64)
        return FindSection<Elf64_Ehdr, Elf64_Shdr>(read, fileSize, name);
    return std::nullopt;
}

bool IsElfForThisMachine(std::span<const std::byte> bytes) {
    if (!IsElfFile(bytes) || bytes.size() < 20)
        return false;
#if defined(__i386__)
    constexpr unsigned char kClass = ELFCLASS32;
    constexpr std::uint16_t kMachine = EM_386;
#elif defined(__x86_64__)
    constexpr unsigned char kClass = ELFCLASS64;
    constexpr std::uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
    constexpr unsigned char kClass = ELFCLASS64;
    constexpr std::uint16_t kMachine = EM_AARCH64;
#else
#error "unknown architecture"
#endif
    // The machine field follows 16 identification bytes and a 2 byte type in both classes, hence
    // offset 18 and the minimum of 20 bytes above.
    std::uint16_t machine = 0;
    std::memcpy(&machine, bytes.data() + 18, sizeof machine);
    return bytes[EI_CLASS] == std::byte{kClass} && machine == kMachine;
}

} // namespace host
