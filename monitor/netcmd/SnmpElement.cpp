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
    return n < children_.size() ? children_[n].get() : nullptr;
}

SnmpElement* SnmpElement::Child(std::size_t n) {
    return n < children_.size() ? children_[n].get() : nullptr;
}

std::unique_ptr<SnmpElement> SnmpElement::TakeChild(std::size_t n) {
    if (n >= children_.size())
        return nullptr;
    std::unique_ptr<SnmpElement> child = std::move(children_[n]);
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

int SnmpElement::ParseAt(int depth) {
    Clear();
    if (!bytes_ || size_ < 2)
        return 0;
    const BYTE* encoding = Encoding();
    tag_ = encoding[0];
    int header = 1;
    if (length_.Decode(encoding + 1, size_ - 1) != 0)
        header += length_.Size();
    else if (BerLength::FormSize(encoding[1]) != 0)
        return -1; // a well-formed long length whose bytes or value run past the encoding
    // Otherwise the length is of an invalid form: it counts as a header of one byte and a length of 0.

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
    long long position = header;
    while (position < size_) {
        const int at = static_cast<int>(position);
        if (at + 1 >= size_)
            return -1; // a tag without a length byte
        BerLength childLength;
        if (childLength.Decode(encoding + at + 1, size_ - at - 1) == 0 &&
            BerLength::FormSize(encoding[at + 1]) != 0)
            return -1;
        const long long total = 1LL + childLength.Size() + childLength.Value();
        if (position + total > size_)
            return -1;
        auto child =
            std::unique_ptr<SnmpElement>(new SnmpElement(bytes_, offset_ + at, static_cast<int>(total)));
        const int result = child->ParseAt(depth + 1);
        children_.push_back(std::move(child));
        if (result == -1)
            return -1;
        position += total;
    }
    return size_;
}
