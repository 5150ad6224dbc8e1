// Reading one named section of an ELF file (32 or 64 bit) without loading the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace host {

// Reads `size` bytes at `offset` of a file into `out`; false when they are not all there.
using ReadBytesAt = std::function<bool(std::uint64_t offset, void* out, std::size_t size)>;

// Whether `bytes` begin with the ELF identification.
bool IsElfFile(std::span<const std::byte> bytes);

// The contents of section `name` of an ELF file of `fileSize` bytes: an empty vector when the file has
// no such section, nullopt when the file is not ELF or its headers point outside it.
std::optional<std::vector<std::byte>> ReadElfSection(const ReadBytesAt& read, std::uint64_t fileSize,
                                                     std::string_view name);

// Whether the ELF identification and header in `bytes` are of the architecture this program runs on.
bool IsElfForThisMachine(std::span<const std::byte> bytes);

} // namespace host
