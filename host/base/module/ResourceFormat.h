// The resource file: how compiled resources are stored, as plain files (resource-only libraries) and as
// the ELF section kResourceSection of programs and shared libraries. All numbers are little-endian.
//
//   header   (24 bytes at offset 0)
//     char[8]  magic          "ORBRSRC1"
//     u32      entryCount
//     u32      entriesOffset  from the start of the file, a multiple of 4
//     u32      namesOffset    the name pool
//     u32      namesSize
//   entries  (entryCount x 20 bytes at entriesOffset)
//     u32      type           an integer id (1..0xFFFF), or kNameInPool | offset of a string in the pool
//     u32      name           the same
//     u16      language       a Windows language id (0 for neutral)
//     u16      reserved       0
//     u32      dataOffset     from the start of the file, a multiple of 8
//     u32      dataSize
//   name pool: NUL-terminated names in upper case (UTF-8), as Windows keeps string names and types
//   data:      the bytes of each resource, in the binary form Windows gives them (dialog templates,
//              string blocks of 16 UTF-16 strings, ACCELTABLEENTRY arrays, the VS_VERSIONINFO tree ...)
//
// Readers check every offset against the file: a damaged file is refused, never read past its end.
#pragma once

#include <cstdint>

namespace host::resfile {

inline constexpr char kMagic[8] = {'O', 'R', 'B', 'R', 'S', 'R', 'C', '1'};
inline constexpr const char* kResourceSection = ".orbrsrc";
inline constexpr std::uint32_t kNameInPool = 0x80000000u;
inline constexpr std::uint32_t kHeaderSize = 24;
inline constexpr std::uint32_t kEntrySize = 20;
inline constexpr std::uint32_t kDataAlignment = 8;

struct Header {
    char magic[8];
    std::uint32_t entryCount;
    std::uint32_t entriesOffset;
    std::uint32_t namesOffset;
    std::uint32_t namesSize;
};
static_assert(sizeof(Header) == kHeaderSize);

struct Entry {
    std::uint32_t type;
    std::uint32_t name;
    std::uint16_t language;
    std::uint16_t reserved;
    std::uint32_t dataOffset;
    std::uint32_t dataSize;
};
static_assert(sizeof(Entry) == kEntrySize);

} // namespace host::resfile
