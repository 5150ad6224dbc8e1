// Parsing a BER element and, for a constructed one, its children, bounded in depth and in its bytes.
#include "monitor/netcmd/SnmpElement.h"

#include <cstring>
#include <new>

using host::BYTE;

int SnmpElement::SetEncoding(const BYTE* data, int size) {
    Clear();
    encoding_ = nullptr;
    size_ = 0;
    if (size < 0 || (data == nullptr && size != 0))
        return 0;
    if (!storage_) {
        try {
            storage_ = std::make_unique_for_overwrite<Storage>();
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    SnmpArena& arena = storage_->arena;
    arena.Rewind({});
    if (size > 0) {
        void* copy = arena.Allocate(static_cast<std::size_t>(size), 1);
        if (copy == nullptr)
            return 0;
        std::memcpy(copy, data, static_cast<std::size_t>(size));
        encoding_ = static_cast<const BYTE*>(copy);
        size_ = size;
    }
    storage_->afterBytes = arena.Position();
    return 1;
}

void SnmpElement::Clear() {
    tag_ = 0;
    length_ = BerLength();
    contentsSize_ = 0;
    children_ = nullptr;
    childCount_ = 0;
}

int SnmpElement::Parse() {
    if (!storage_) {
        Clear();
        return 0;
    }
    // A parse again starts from the bytes alone: the children of the last one are given back.
    storage_->arena.Rewind(storage_->afterBytes);
    const int result = ParseIn(storage_->arena, 0);
    if (result == -1)
        Clear();
    return result;
}

namespace {

// Reads the length field at `bytes`. An invalid form leaves the length invalid (size 0, value 0) and
// answers 0 like a valid one: it counts as no length bytes and a length of 0. A well-formed long length
// whose bytes or value run past the encoding answers -1.
inline int ReadLength(const BYTE* bytes, int available, BerLength& length) {
    if (length.Decode(bytes, available) != 0)
        return 0;
    return BerLength::FormSize(bytes[0]) == 0 ? 0 : -1;
}

// The complete size of the element at `at` (tag, length field, contents) when it lies wholly within
// `size` bytes of its parent, else -1; its length field goes to `length`.
inline long long ChildSize(const BYTE* encoding, int at, int size, BerLength& length) {
    if (at + 1 >= size)
        return -1; // a tag without a length byte
    if (ReadLength(encoding + at + 1, size - at - 1, length) != 0)
        return -1;
    const long long total = 1LL + length.Size() + length.Value();
    return at + total > size ? -1 : total;
}

// The same size without keeping the length field, for counting the children.
inline long long ChildExtent(const BYTE* encoding, int at, int size) {
    if (at + 1 >= size)
        return -1;
    const BYTE first = encoding[at + 1];
    if (first < 0x80)
        return at + 2LL + first > size ? -1 : 2LL + first;
    BerLength length;
    return ChildSize(encoding, at, size, length);
}

} // namespace

int SnmpElement::ParseIn(SnmpArena& arena, int depth) {
    Clear();
    if (encoding_ == nullptr || size_ < 2)
        return 0;
    tag_ = encoding_[0];
    if (ReadLength(encoding_ + 1, size_ - 1, length_) != 0)
        return -1;
    return ParseBody(arena, depth);
}

// With the tag and length read: the contents of a primitive element, the children of a constructed one.
int SnmpElement::ParseBody(SnmpArena& arena, int depth) {
    const int header = 1 + length_.Size();
    if (IsConstructedTag(tag_))
        return ParseChildren(arena, header, depth);
    if (static_cast<long long>(header) + length_.Value() > size_)
        return -1;
    contentsSize_ = length_.Value();
    return size_;
}

// The children fill the encoding from the header to its end, each one lying wholly within it. They are
// counted first, so that they take one array of the arena, and then built in it one after another.
int SnmpElement::ParseChildren(SnmpArena& arena, int header, int depth) {
    if (depth >= kMaxDepth)
        return -1;
    const BYTE* const encoding = encoding_;
    const int size = size_;
    std::size_t count = 0;
    for (int at = header; at < size; ++count) {
        const long long total = ChildExtent(encoding, at, size);
        if (total < 0)
            return -1;
        at += static_cast<int>(total);
    }
    if (count == 0)
        return size;
    void* room = arena.Allocate(count, sizeof(SnmpElement));
    if (room == nullptr)
        return -1;
    auto* const children = static_cast<SnmpElement*>(room);
    children_ = children;
    int at = header;
    for (std::size_t n = 0; n < count; ++n) {
        // The arena never runs destructors: an element built in it owns no storage of its own.
        SnmpElement& child = *new (children + n) SnmpElement(encoding + at, 0);
        child.size_ = static_cast<int>(ChildSize(encoding, at, size, child.length_));
        childCount_ = n + 1;
        // A child of one byte (an invalid length form) is too short to parse and stays empty. A child's
        // size is its header and its length, so its contents always lie within it.
        if (child.size_ >= 2) {
            child.tag_ = encoding[at];
            if (!IsConstructedTag(child.tag_))
                child.contentsSize_ = child.length_.Value();
            else if (child.ParseChildren(arena, 1 + child.length_.Size(), depth + 1) == -1)
                return -1;
        }
        at += child.size_;
    }
    return size;
}
