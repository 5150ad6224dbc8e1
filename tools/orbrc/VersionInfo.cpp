// Builds the VS_VERSIONINFO node tree of a VERSIONINFO statement.
#include "tools/orbrc/VersionInfo.h"

#include "tools/orbrc/ByteBuffer.h"

namespace orbrc {

// Both functions turn version data into bytes through a ByteBuffer: one writes the fixed block
// that becomes the root node's value, the other writes a node and calls itself for the children.
std::vector<std::uint8_t> FixedFileInfoBytes(const FixedFileInfo& info) {
    ByteBuffer out;
    out.U32(0xFEEF04BD); // dwSignature
    out.U32(0x00010000); // dwStrucVersion
    out.U32(info.fileVersionMS);
    out.U32(info.fileVersionLS);
    out.U32(info.productVersionMS);
    out.U32(info.productVersionLS);
    out.U32(info.fileFlagsMask);
    out.U32(info.fileFlags);
    out.U32(info.fileOS);
    out.U32(info.fileType);
    out.U32(info.fileSubtype);
    out.U32(0); // dwFileDateMS
    out.U32(0); // dwFileDateLS
    return out.Take();
}

std::vector<std::uint8_t> SerializeVersionNode(const VersionNode& node) {
    ByteBuffer out;
    out.U16(0); // wLength, set below
    out.U16(node.valueLength);
    out.U16(node.isText ? 1 : 0);
    out.Utf16Z(node.key);
    out.Align(4);
    out.Append(node.value);
    for (const VersionNode& child : node.children) {
        out.Align(4);
        out.Append(SerializeVersionNode(child));
    }
    // The length is known only once value and children are in place. Padding that the parent adds
    // before the next child counts in the parent's length, not here: a child of 30 bytes stores
    // 30.
    out.PutU16At(0, static_cast<std::uint16_t>(out.size()));
    return out.Take();
}

} // namespace orbrc
