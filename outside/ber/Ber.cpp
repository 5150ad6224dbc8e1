// Reading and writing BER elements within the bounds of the bytes given.
#include "outside/ber/Ber.h"

#include <algorithm>
#include <charconv>

namespace ber {

bool Reader::Next(Element* element) {
    if (failed_ || rest_.empty())
        return false;
    auto fail = [this] {
        failed_ = true;
        return false;
    };
    if (rest_.size() < 2)
        return fail();
    const auto tag = static_cast<std::uint8_t>(rest_[0]);
    if ((tag & 0x1F) == 0x1F)
        return fail();
    const auto first = static_cast<std::uint8_t>(rest_[1]);
    std::size_t header = 2;
    std::size_t length = first;
    if (first & 0x80) {
        const std::size_t count = first & 0x7F;
        if (count == 0 || count > 4 || rest_.size() < 2 + count)
            return fail();
        length = 0;
        for (std::size_t i = 0; i < count; ++i)
            length = (length << 8) | static_cast<std::uint8_t>(rest_[2 + i]);
        header += count;
    }
    if (length > rest_.size() - header)
        return fail();
    element->tag = tag;
    element->contents = rest_.substr(header, length);
    rest_.remove_prefix(header + length);
    return true;
}

bool ReadOnly(std::string_view bytes, std::uint8_t tag, std::string_view* contents) {
    Reader reader(bytes);
    Element element;
    if (!reader.Next(&element) || element.tag != tag || !reader.AtEnd())
        return false;
    *contents = element.contents;
    return true;
}

bool ReadInteger(std::string_view contents, std::int64_t* value) {
    if (contents.empty() || contents.size() > 8)
        return false;
    std::uint64_t bits = static_cast<std::uint8_t>(contents[0]) & 0x80 ? ~std::uint64_t{0} : 0;
    for (char c : contents)
        bits = (bits << 8) | static_cast<std::uint8_t>(c);
    *value = static_cast<std::int64_t>(bits);
    return true;
}

bool ReadObjectId(std::string_view contents, Oid* oid) {
    oid->clear();
    if (contents.empty() || contents.size() > 1024)
        return false;
    std::uint64_t arc = 0;
    bool first = true;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(contents[i]);
        arc = (arc << 7) | (byte & 0x7F);
        if (arc > 0xFFFFFFFFu)
            return false;
        if (byte & 0x80) {
            if (i + 1 == contents.size())
                return false; // the last sub-identifier is unfinished
            continue;
        }
        if (first) {
            const std::uint32_t top = arc < 40 ? 0 : (arc < 80 ? 1 : 2);
            oid->push_back(top);
            oid->push_back(static_cast<std::uint32_t>(arc - 40 * top));
            first = false;
        } else {
            oid->push_back(static_cast<std::uint32_t>(arc));
        }
        arc = 0;
    }
    return true;
}

std::string EncodeLength(std::size_t length) {
    if (length < 0x80)
        return std::string(1, static_cast<char>(length));
    std::string bytes;
    for (std::size_t rest = length; rest != 0; rest >>= 8)
        bytes.insert(bytes.begin(), static_cast<char>(rest & 0xFF));
    return static_cast<char>(0x80 | bytes.size()) + bytes;
}

std::string Encode(std::uint8_t tag, std::string_view contents) {
    return static_cast<char>(tag) + EncodeLength(contents.size()) + std::string(contents);
}

std::string EncodeInteger(std::int64_t value, std::uint8_t tag) {
    std::string bytes;
    auto bits = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i, bits >>= 8)
        bytes.insert(bytes.begin(), static_cast<char>(bits & 0xFF));
    // Drop leading bytes that only repeat the sign of the next one.
    std::size_t skip = 0;
    while (skip + 1 < bytes.size()) {
        const auto lead = static_cast<std::uint8_t>(bytes[skip]);
        const bool nextNegative = static_cast<std::uint8_t>(bytes[skip + 1]) & 0x80;
        if (!((lead == 0 && !nextNegative) || (lead == 0xFF && nextNegative)))
            break;
        ++skip;
    }
    return Encode(tag, std::string_view(bytes).substr(skip));
}

namespace {

void AppendArc(std::string* out, std::uint64_t arc) {
    std::string bytes(1, static_cast<char>(arc & 0x7F));
    for (arc >>= 7; arc != 0; arc >>= 7)
        bytes.insert(bytes.begin(), static_cast<char>(0x80 | (arc & 0x7F)));
    *out += bytes;
}

} // namespace

std::string EncodeObjectId(const Oid& oid) {
    std::string contents;
    if (oid.size() >= 2 && oid[0] <= 2) {
        AppendArc(&contents, std::uint64_t{oid[0]} * 40 + oid[1]);
        for (std::size_t i = 2; i < oid.size(); ++i)
            AppendArc(&contents, oid[i]);
    }
    return Encode(kObjectId, contents);
}

std::string OidText(const Oid& oid) {
    std::string text;
    for (std::uint32_t arc : oid)
        text += (text.empty() ? "" : ".") + std::to_string(arc);
    return text;
}

bool ParseOid(std::string_view text, Oid* oid) {
    oid->clear();
    if (!text.empty() && text[0] == '.')
        text.remove_prefix(1);
    while (!text.empty()) {
        std::uint32_t arc = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), arc);
        if (error != std::errc() || end == text.data())
            return false;
        oid->push_back(arc);
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        if (text.empty())
            break;
        if (text[0] != '.' || text.size() == 1)
            return false;
        text.remove_prefix(1);
    }
    return !oid->empty();
}

bool StartsWith(const Oid& oid, const Oid& prefix) {
    return oid.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), oid.begin());
}

} // namespace ber
