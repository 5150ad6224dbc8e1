// The VS_VERSIONINFO tree: nodes of { WORD wLength; WORD wValueLength; WORD wType; WCHAR szKey[];
// padding; value; padding; children }, every node DWORD-aligned.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orbrc {

struct VersionNode {
    std::u16string key;
    bool isText = false;             // wType 1: the value is UTF-16 text
    std::vector<std::uint8_t> value; // text with its NUL, or binary
    std::uint16_t valueLength = 0;   // in WCHARs for text (with the NUL), in bytes for binary
    std::vector<VersionNode> children;
};

// VS_FIXEDFILEINFO as the root node's value.
struct FixedFileInfo {
    std::uint32_t fileVersionMS = 0, fileVersionLS = 0;
    std::uint32_t productVersionMS = 0, productVersionLS = 0;
    std::uint32_t fileFlagsMask = 0x3F, fileFlags = 0, fileOS = 0x40004, fileType = 0, fileSubtype = 0;
};

std::vector<std::uint8_t> FixedFileInfoBytes(const FixedFileInfo& info);
std::vector<std::uint8_t> SerializeVersionNode(const VersionNode& node);

} // namespace orbrc
