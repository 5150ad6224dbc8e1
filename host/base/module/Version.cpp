// GetFileVersionInfo and VerQueryValue: a file's version resource read without loading it.
#include "host/base/module/Version.h"

#include "host/base/CodePage.h"
#include "host/base/LastError.h"
#include "host/base/Paths.h"
#include "host/base/module/ResourceImage.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

namespace host {

namespace {

// Copies a file's version resource into the caller's buffer and answers queries from that copy.
// GetFileVersionInfoSizeA and GetFileVersionInfoA each read the file anew through VersionResource
// and share BlockSize, since the text area is marked as present only in a buffer of that full
// size. VerQueryValueA needs no file: it walks the tree in the block with ReadNode and KeyMatches
// and returns pointers into the block, which are good only as long as the caller's buffer. Binary
// values point at the resource's own bytes, texts at their converted form in the mirror area.
constexpr WORD kVersionType = 16; // RT_VERSION

// The block GetFileVersionInfoA hands out: the version resource (padded to a DWORD), a marker, then a
// mirror area where VerQueryValueA writes each text in the system code page at the same offset as
// its UTF-16 form. A text's code-page form never needs more bytes than its UTF-16 form.
constexpr char kTextAreaMarker[4] = {'O', 'R', 'B', 'A'};

std::size_t Aligned(std::size_t offset) {
    // Rounds up to a multiple of 4: 13 gives 16, and 16 stays 16.
    return (offset + 3) & ~std::size_t{3};
}

std::optional<std::vector<std::byte>> VersionResource(LPCSTR fileName) {
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    auto image = ResourceImage::ReadFile(ResolvePath(fileName));
    if (!image) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return std::nullopt;
    }
    // The first entry of the version type is used, whatever its name and language.
    for (const auto& entry : image->entries()) {
        if (!entry.type.name.empty() || entry.type.id != kVersionType)
            continue;
        // The tree's own length must lie inside the resource; the block is cut to it.
        WORD length = 0;
        if (entry.data.size() >= sizeof length)
            std::memcpy(&length, entry.data.data(), sizeof length);
        // A node starts with three WORDs, so fewer than 6 bytes cannot be one.
        if (length < 6 || length > entry.data.size()) {
            SetLastError(ERROR_INVALID_DATA);
            return std::nullopt;
        }
        // A copy is returned because the image, and with it the bytes behind the span, ends with
        // this function.
        return std::vector<std::byte>(entry.data.begin(), entry.data.begin() + length);
    }
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return std::nullopt;
}

DWORD BlockSize(std::size_t resourceSize) {
    // A resource of 94 bytes takes 96 when padded, then 4 for the marker and 96 for the mirror
    // area: 196 in all.
    return static_cast<DWORD>(2 * Aligned(resourceSize) + sizeof kTextAreaMarker);
}

// One node of the tree: { WORD wLength; WORD wValueLength; WORD wType; WCHAR szKey[]; pad; value; pad;
// children }, read from `bytes` at `offset` and checked against the end of its parent.
struct Node {
    std::size_t offset = 0;
    std::size_t end = 0; // offset + wLength
    WORD valueLength = 0;
    bool isText = false;
    std::u16string key;
    std::size_t valueOffset = 0;
    std::size_t valueBytes = 0;
    std::size_t childrenOffset = 0;
};

// Offsets count from the start of the block, so the DWORD padding is worked out relative to it.
// `limit` is the parent's end, which keeps a child from reaching outside its parent.
std::optional<Node> ReadNode(const BYTE* bytes, std::size_t offset, std::size_t limit) {
    auto word = [&](std::size_t at) {
        WORD value;
        std::memcpy(&value, bytes + at, sizeof value);
        return value;
    };
    if (offset + 6 > limit)
        return std::nullopt;
    Node node;
    node.offset = offset;
    WORD length = word(offset);
    // The minimum of 6 also keeps the walk over siblings in VerQueryValueA moving: a length of 0
    // would make it read the same node forever.
    if (length < 6 || offset + length > limit)
        return std::nullopt;
    node.end = offset + length;
    node.valueLength = word(offset + 2);
    node.isText = word(offset + 4) == 1;
    std::size_t at = offset + 6;
    while (true) {
        if (at + 2 > node.end)
            return std::nullopt;
        WORD c = word(at);
        at += 2;
        if (c == 0)
            break;
        node.key += static_cast<char16_t>(c);
    }
    node.valueOffset = Aligned(at);
    // wValueLength counts characters for a text and bytes for binary data: 5 means 10 bytes in a
    // text node.
    node.valueBytes = node.isText ? std::size_t{node.valueLength} * 2 : node.valueLength;
    // A value that claims more than the node holds is cut, not refused: starting at 52 in a node
    // that ends at 60, a claim of 12 becomes 8.
    if (node.valueOffset > node.end || node.end - node.valueOffset < node.valueBytes)
        node.valueBytes = node.end > node.valueOffset ? node.end - node.valueOffset : 0;
    // For a node without children this is at or past `end`, so the loop over children does not
    // run.
    node.childrenOffset = Aligned(node.valueOffset + node.valueBytes);
    return node;
}

bool KeyMatches(const std::u16string& key, std::string_view name) {
    if (key.size() != name.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i) {
        char16_t a = key[i];
        char b = name[i];
        auto fold = [](char16_t c) {
            return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
        };
        // The byte goes through unsigned char because a negative char would be sign-extended and
        // match no key as its own value. Only ASCII letters are folded.
        if (fold(a) != fold(static_cast<char16_t>(static_cast<unsigned char>(b))))
            return false;
    }
    return true;
}

} // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) {
    if (handle != nullptr)
        *handle = 0;
    auto resource = VersionResource(fileName);
    return resource ? BlockSize(resource->size()) : 0;
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD length, LPVOID data) {
    if (data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto resource = VersionResource(fileName);
    if (!resource)
        return FALSE;
    auto* out = static_cast<BYTE*>(data);
    // A shorter buffer gets the part that fits, without the marker, and the call still answers
    // TRUE.
    std::size_t copied = std::min<std::size_t>(length, resource->size());
    std::memcpy(out, resource->data(), copied);
    std::size_t markerAt = Aligned(resource->size());
    if (length >= BlockSize(resource->size())) {
        // Clears the padding before the marker: for 94 bytes these are bytes 94 and 95.
        std::memset(out + resource->size(), 0, markerAt - resource->size());
        std::memcpy(out + markerAt, kTextAreaMarker, sizeof kTextAreaMarker);
    }
    return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length) {
    if (block == nullptr || subBlock == nullptr || buffer == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto* bytes = static_cast<const BYTE*>(block);
    // The root's length equals the size of the resource copied in, so aligning it below leads to
    // the place where GetFileVersionInfoA put the marker.
    WORD rootLength;
    std::memcpy(&rootLength, bytes, sizeof rootLength);
    auto node = ReadNode(bytes, 0, rootLength);
    if (!node) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    std::string_view path(subBlock);
    // Each name in the path goes one level down: "\StringFileInfo\040904B0\ProductName" takes
    // three steps from the root. Backslashes are skipped one at a time, so "\" or an empty path
    // stays at the root and asks for its value.
    while (!path.empty()) {
        if (path.front() == '\\') {
            path.remove_prefix(1);
            continue;
        }
        std::size_t slash = path.find('\\');
        std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash);
        std::optional<Node> found;
        for (std::size_t at = node->childrenOffset; at < node->end;) {
            auto child = ReadNode(bytes, at, node->end);
            if (!child)
                break;
            if (KeyMatches(child->key, name)) {
                found = child;
                break;
            }
            // Siblings start on DWORD boundaries, so the padding after a child is stepped over.
            at = Aligned(child->end);
        }
        if (!found) {
            SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
            return FALSE;
        }
        node = found;
    }
    // A node that exists but has no value is reported like a missing one. The outputs are set only
    // on success.
    if (node->valueBytes == 0) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return FALSE;
    }
    if (!node->isText) {
        *buffer = const_cast<BYTE*>(bytes + node->valueOffset);
        if (length != nullptr)
            *length = static_cast<UINT>(node->valueBytes);
        return TRUE;
    }
    // Texts are answered in the system code page from the block's mirror area.
    std::size_t markerAt = Aligned(rootLength);
    if (std::memcmp(bytes + markerAt, kTextAreaMarker, sizeof kTextAreaMarker) != 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::u16string text(node->valueBytes / 2, u'\0');
    std::memcpy(text.data(), bytes + node->valueOffset, text.size() * 2);
    // The stored length may include the terminator, so the text ends at its first NUL and what
    // follows is not converted.
    if (std::size_t nul = text.find(u'\0'); nul != std::u16string::npos)
        text.resize(nul);
    // With a root length of 94 and a value at 40, the text goes to 96 + 4 + 40 = 140. Each value
    // has its own place there, so a later query leaves earlier answers intact.
    char* out = const_cast<char*>(reinterpret_cast<const char*>(bytes)) + markerAt + sizeof kTextAreaMarker +
                node->valueOffset;
    // An empty text skips the conversion, which treats a length of 0 as an error. One byte of the
    // room is held back for the NUL written below.
    int written = text.empty()
                      ? 0
                      : WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out,
                                            static_cast<int>(node->valueBytes) - 1, nullptr, nullptr);
    out[written] = '\0';
    *buffer = out;
    // The length of a text counts its NUL: "1.0" answers 4.
    if (length != nullptr)
        *length = static_cast<UINT>(written + 1);
    return TRUE;
}

} // namespace host
