// One element of a BER-encoded message and, for a constructed element, the elements it contains.
#pragma once

#include "monitor/netcmd/BerLength.h"
#include "monitor/netcmd/BerTag.h"
#include "monitor/netcmd/SnmpArena.h"

#include "host/base/WinTypes.h"

#include <cstddef>
#include <memory>

class SNMPPacket;

// Every element of one parse lies in one arena with the bytes it was parsed from: an element's encoding
// and contents point into those bytes and its children are one array of the arena, built in place. The
// arena belongs to the element that was given the bytes (or to the packet that parsed them), so the tree
// goes as one when its owner does; a message costs one copy of its bytes however deep it nests.
class SnmpElement {
public:
    // Nesting deeper than this is refused as malformed: SNMP messages nest four or five levels, and a
    // bound keeps a hostile message from exhausting the stack.
    static constexpr int kMaxDepth = 32;

    SnmpElement() = default;
    // An element stays where it was made: its tree lies in an arena its owner keeps.
    SnmpElement(const SnmpElement&) = delete;
    SnmpElement& operator=(const SnmpElement&) = delete;
    SnmpElement(SnmpElement&&) = delete;
    SnmpElement& operator=(SnmpElement&&) = delete;

    // Copies `size` bytes as this element's complete encoding and drops an earlier parse.
    // Returns 1, or 0 when data is null with a nonzero size, the size is negative or memory is short.
    int SetEncoding(const host::BYTE* data, int size);

    // Parse: reads the tag, the length and the contents or, for a constructed element, its children.
    // Returns the encoding size on success, 0 when the encoding is missing or shorter than 2 bytes, and
    // -1 for a malformed encoding. Never reads outside the encoding.
    int Parse();

    host::BYTE Tag() const { return tag_; }
    const BerLength& Length() const { return length_; }
    // The contents of a primitive element (none for a constructed one).
    const host::BYTE* Contents() const {
        return contentsSize_ > 0 ? encoding_ + 1 + length_.Size() : nullptr;
    }
    int ContentsSize() const { return contentsSize_; }
    // The element's own complete encoding.
    const host::BYTE* Encoding() const { return encoding_; }
    int EncodingSize() const { return size_; }

    std::size_t ChildCount() const { return childCount_; }
    // Child n, or none past the end.
    const SnmpElement* Child(std::size_t n) const { return n < childCount_ ? &children_[n] : nullptr; }

    // SEQUENCE (0x30) and the context-specific constructed tags (tag & 0xA0 == 0xA0, so 0xA0 to 0xBF and
    // 0xE0 to 0xFF) are constructed; every other tag is primitive.
    static bool IsConstructedTag(host::BYTE tag) {
        return tag == kBerSequence || (tag & kBerContextConstructed) == kBerContextConstructed;
    }

private:
    friend class SNMPPacket;

    // The bytes this element was given and the arena its tree is built in.
    struct Storage {
        SnmpArena arena;
        SnmpArena::Mark afterBytes;
    };

    // An element over `size` bytes at `encoding`, which outlive it (they lie in the same arena).
    SnmpElement(const host::BYTE* encoding, int size) : encoding_(encoding), size_(size) {}
    void Clear();
    // Parse with the children built in `arena`.
    int ParseIn(SnmpArena& arena, int depth);
    int ParseBody(SnmpArena& arena, int depth);
    int ParseChildren(SnmpArena& arena, int header, int depth);

    const host::BYTE* encoding_ = nullptr;
    // childCount_ elements in the arena that holds this tree; freed with it, never one by one.
    SnmpElement* children_ = nullptr;
    // Only for an element given its bytes by SetEncoding; elements built in an arena have none.
    std::unique_ptr<Storage> storage_;
    std::size_t childCount_ = 0;
    int size_ = 0;
    // The contents follow the tag and the length field.
    int contentsSize_ = 0;
    BerLength length_;
    host::BYTE tag_ = 0;
};
