#include "monitor/netcmd/SnmpElement.h"

#include "monitor/netcmd/BerTag.h"

#include <new>
#include <utility>

using host::BYTE;

SnmpElement::SnmpElement(SnmpBytes bytes, int offset, int size)
    : bytes_(std::move(bytes)), offset_(offset), size_(size) {}

bool SnmpElement::IsConstructedTag(BYTE tag) {
    return tag == kBerSequence || (tag & kBerContextConstructed) == kBerContextConstructed;
}

int SnmpElement::SetEncoding(const BYTE* data, int size) {
    Clear();
    bytes_.reset();
    size_ = 0;
    if (size < 0 || (data == nullptr && size != 0))
        return 0;
    try {
        return SetEncoding(std::make_shared<const std::vector<BYTE>>(data, data + size));
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int SnmpElement::SetEncoding(SnmpBytes bytes) {
    Clear();
    offset_ = 0;
    size_ = bytes ? static_cast<int>(bytes->size()) : 0;
    bytes_ = std::move(bytes);
    return bytes_ ? 1 : 0;
}

const BYTE* SnmpElement::Encoding() const {
    return bytes_ ? bytes_->data() + offset_ : nullptr;
}

const BYTE* SnmpElement::Contents() const {
    return bytes_ && contentsSize_ > 0 ? bytes_->data() + offset_ + contentsOffset_ : nullptr;
}

const SnmpElement* SnmpElement::Child(std::size_t n) const {
    return n < children_.size() ? &children_[n] : nullptr;
}

SnmpElement* SnmpElement::Child(std::size_t n) {
    return n < children_.size() ? &children_[n] : nullptr;
}

std::unique_ptr<SnmpElement> SnmpElement::TakeChild(std::size_t n) {
    if (n >= children_.size())
        return nullptr;
    auto child = std::make_unique<SnmpElement>(std::move(children_[n]));
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(n));
    return child;
}

void SnmpElement::Clear() {
    tag_ = 0;
    length_ = BerLength();
    contentsOffset_ = 0;
    contentsSize_ = 0;
    children_.clear();
}

int SnmpElement::Parse() {
    try {
        return ParseAt(0);
    } catch (const std::bad_alloc&) {
        Clear();
        return -1;
    }
}

namespace {

// Reads the length field at `bytes`. An invalid form leaves the length invalid (size 0, value 0) and
// answers 0 like a valid one: it counts as no length bytes and a length of 0. A well-formed long length
// whose bytes or value run past the encoding answers -1.
int ReadLength(const BYTE* bytes, int available, BerLength& length) {
    if (length.Decode(bytes, available) != 0)
        return 0;
    return BerLength::FormSize(bytes[0]) == 0 ? 0 : -1;
}

} // namespace

int SnmpElement::ParseAt(int depth) {
    Clear();
    if (!bytes_ || size_ < 2)
        return 0;
    const BYTE* encoding = Encoding();
    tag_ = encoding[0];
    if (ReadLength(encoding + 1, size_ - 1, length_) != 0)
        return -1;
    return ParseBody(depth);
}

// With the tag and length read: the contents of a primitive element, the children of a constructed one.
int SnmpElement::ParseBody(int depth) {
    const int header = 1 + length_.Size();
    if (IsConstructedTag(tag_))
        return ParseChildren(header, depth);
    if (static_cast<long long>(header) + length_.Value() > size_)
        return -1;
    contentsOffset_ = header;
    contentsSize_ = length_.Value();
    return size_;
}

// The children fill the encoding from the header to its end, each one lying wholly within it.
int SnmpElement::ParseChildren(int header, int depth) {
    if (depth >= kMaxDepth)
        return -1;
    const BYTE* encoding = Encoding();
    // Room for the message, the PDU and a binding without growing; a longer binding list grows.
    children_.reserve(4);
    long long position = header;
    while (position < size_) {
        const int at = static_cast<int>(position);
        if (at + 1 >= size_)
            return -1; // a tag without a length byte
        BerLength length;
        if (ReadLength(encoding + at + 1, size_ - at - 1, length) != 0)
            return -1;
        const long long total = 1LL + length.Size() + length.Value();
        if (position + total > size_)
            return -1;
        SnmpElement& child =
            children_.emplace_back(SnmpElement(bytes_, offset_ + at, static_cast<int>(total)));
        // A child of one byte (an invalid length form) is too short to parse and stays empty.
        if (total >= 2) {
            child.tag_ = encoding[at];
            child.length_ = length;
            if (child.ParseBody(depth + 1) == -1)
                return -1;
        }
        position += total;
    }
    return size_;
}
