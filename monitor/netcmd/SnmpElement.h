// One element of a BER-encoded message and, for a constructed element, the elements it contains.
#pragma once

#include "monitor/netcmd/BerLength.h"

#include "host/base/WinTypes.h"

#include <cstddef>
#include <memory>
#include <vector>

// Bytes shared by an element tree: every element of one parse points into the buffer that was parsed,
// so a message costs one copy however deep it nests, and a subtree taken out of the tree keeps its
// bytes alive on its own.
using SnmpBytes = std::shared_ptr<const std::vector<host::BYTE>>;

class SnmpElement {
public:
    // Nesting deeper than this is refused as malformed: SNMP messages nest four or five levels, and a
    // bound keeps a hostile message from exhausting the stack.
    static constexpr int kMaxDepth = 32;

    SnmpElement() = default;
    SnmpElement(const SnmpElement&) = delete;
    SnmpElement& operator=(const SnmpElement&) = delete;
    SnmpElement(SnmpElement&&) noexcept = default;
    SnmpElement& operator=(SnmpElement&&) noexcept = default;

    // Copies `size` bytes as this element's complete encoding and drops an earlier parse.
    // Returns 1, or 0 when data is null with a nonzero size, the size is negative or memory is short.
    int SetEncoding(const host::BYTE* data, int size);
    // Takes `bytes` as this element's complete encoding without copying them. Returns 1, or 0 for none.
    int SetEncoding(SnmpBytes bytes);

    // Parse: reads the tag, the length and the contents or, for a constructed element, its children.
    // Returns the encoding size on success, 0 when the encoding is missing or shorter than 2 bytes, and
    // -1 for a malformed encoding. Never reads outside the encoding.
    int Parse();

    host::BYTE Tag() const { return tag_; }
    const BerLength& Length() const { return length_; }
    // The contents of a primitive element (none for a constructed one).
    const host::BYTE* Contents() const;
    int ContentsSize() const { return contentsSize_; }
    // The element's own complete encoding.
    const host::BYTE* Encoding() const;
    int EncodingSize() const { return size_; }

    std::size_t ChildCount() const { return children_.size(); }
    // Child n, or none past the end.
    const SnmpElement* Child(std::size_t n) const;
    SnmpElement* Child(std::size_t n);
    // Takes child n out of the tree (it keeps its own subtree and bytes); none past the end.
    std::unique_ptr<SnmpElement> TakeChild(std::size_t n);

    // SEQUENCE (0x30) and the context-specific constructed tags (tag & 0xA0 == 0xA0, so 0xA0 to 0xBF and
    // 0xE0 to 0xFF) are constructed; every other tag is primitive.
    static bool IsConstructedTag(host::BYTE tag);

private:
    SnmpElement(SnmpBytes bytes, int offset, int size);
    void Clear();
    int ParseAt(int depth);
    int ParseBody(int depth);
    int ParseChildren(int header, int depth);

    SnmpBytes bytes_;
    int offset_ = 0;
    int size_ = 0;
    host::BYTE tag_ = 0;
    BerLength length_;
    int contentsOffset_ = 0;
    int contentsSize_ = 0;
    // Held by value: a message of a dozen elements costs one allocation per constructed element.
    std::vector<SnmpElement> children_;
};
