// Value names and data in the .reg text form, read and written.
#include "tools/orbreg/RegValueText.h"

#include "host/base/CodePage.h"
#include "host/registry/Registry.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace orbreg {

namespace {

using host::DWORD;

// Converts value names and data between registry bytes and .reg text, in both directions. Writing
// prefers the readable forms, quoted text and dword, and falls back to a hex list with the type
// number where these would lose something. Reading picks the form by its prefix, fills type and
// bytes, and describes a fault in an error text. Quote and ParseQuoted share IsDoubleByte and must
// agree on it, or a name written by one would be read differently by the other.
constexpr size_t kWrapColumn = 77;

// Whether text[i] and text[i + 1] form one double-byte character. A first byte before a byte that cannot
// be a second one (a quote, a line end) stands alone, so the closing quote is always found.
bool IsDoubleByte(std::string_view text, size_t i) {
    if (i + 1 >= text.size() || !host::IsDBCSLeadByte(static_cast<host::BYTE>(text[i])))
        return false;
    const auto next = static_cast<unsigned char>(text[i + 1]);
    // The range takes in 0x5C, the backslash, so a character such as 95 5C in code page 932 is
    // kept whole instead of being read as an escape. The quote, 0x22, lies outside.
    return (next >= 0x40 && next <= 0x7E) || (next >= 0x80 && next <= 0xFC);
}

// Puts a backslash before each backslash and quote, so C:\dir is written as "C:\\dir". Double-byte
// characters are copied as a pair, leaving their second byte alone.
std::string Quote(std::string_view text) {
    std::string quoted = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDoubleByte(text, i)) {
            quoted += c;
            quoted += text[++i];
            continue;
        }
        if (c == '\\' || c == '"')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// One string and its NUL, with no other NUL and no line break (which a quoted string cannot carry).
bool IsPlainString(std::string_view data) {
    // Data without a final NUL cannot be quoted, since reading it back would add one; it goes out
    // as hex instead.
    if (data.empty() || data.back() != '\0')
        return false;
    data.remove_suffix(1);
    // The length 3 is spelled out because the set begins with a NUL, which would otherwise end it
    // at once.
    return data.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Two-digit hex bytes separated by commas; spaces (left by joined continuation lines) may stand around them.
bool ParseHexList(std::string_view text, std::string& bytes, std::string& error) {
    bytes.clear();
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
    };
    skipSpace();
    // An empty list is valid and means a value with no data.
    if (i == text.size())
        return true;
    // Each round needs a full byte, so a list ending in a comma, "01,", fails on the next round,
    // as does a single digit. "0a, ff" gives two bytes.
    for (;;) {
        skipSpace();
        const int high = i < text.size() ? HexDigit(text[i]) : -1;
        const int low = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        if (high < 0 || low < 0) {
            error = "bad hex byte list";
            return false;
        }
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
        skipSpace();
        if (i == text.size())
            return true;
        if (text[i] != ',') {
            error = "bad hex byte list";
            return false;
        }
        ++i;
    }
}

// UTF-16LE bytes to the system code page (characters it lacks become '?').
std::string NarrowWide(std::string_view wide) {
    // Halving the size drops an odd last byte, which cannot form a unit.
    std::u16string units(wide.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(wide[2 * i]) |
                                         static_cast<unsigned char>(wide[2 * i + 1]) << 8);
    if (units.empty())
        return {};
    const int length = static_cast<int>(units.size());
    // The first call only measures and the second converts. The length is passed explicitly, so
    // NULs are converted like other characters and the separators of a multi-string survive.
    const int size =
        host::WideCharToMultiByte(host::CP_ACP, 0, units.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        host::WideCharToMultiByte(host::CP_ACP, 0, units.data(), length, narrow.data(), size, nullptr,
                                  nullptr);
    return narrow;
}

} // namespace

// A value really named "@" is written with quotes, so it stays distinct from the default value.
std::string FormatValueName(std::string_view name) {
    return name.empty() ? "@" : Quote(name);
}

// Quoted and dword forms are used only when the data fits them: a REG_SZ with an inner NUL becomes
// hex(1): and a REG_DWORD that is not four bytes long becomes hex(4):, so the exact bytes are
// kept. The column is the width already taken by the name and equals sign.
std::string FormatValueData(DWORD type, std::string_view data, size_t column) {
    if (type == host::REG_SZ && IsPlainString(data))
        return Quote(data.substr(0, data.size() - 1));
    if (type == host::REG_DWORD && data.size() == 4) {
        DWORD number = 0;
        std::memcpy(&number, data.data(), 4);
        char text[20];
        // Padded to eight digits: 10 is written as dword:0000000a.
        std::snprintf(text, sizeof text, "dword:%08x", number);
        return text;
    }
    std::string out = type == host::REG_BINARY ? "hex:" : "hex(" + [&] {
        char text[12];
        std::snprintf(text, sizeof text, "%x", type);
        return std::string(text);
    }() + "):";
    size_t lineLength = column + out.size();
    static const char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < data.size(); ++i) {
        const auto byte = static_cast<unsigned char>(data[i]);
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
        lineLength += 2;
        // Leaves before the comma, so neither a comma nor a line break follows the last byte.
        if (i + 1 == data.size())
            break;
        out += ',';
        ++lineLength;
        // Every byte takes three columns with its comma. Starting at column 14, the line breaks
        // after 21 bytes, as 14 + 63 = 77; the next lines begin with two spaces and hold 25 bytes,
        // 2 + 75 = 77. The backslash comes on top of that.
        if (lineLength >= kWrapColumn) {
            out += "\\\n  ";
            lineLength = 2;
        }
    }
    return out;
}

// On success pos moves just past the closing quote, where the caller goes on reading; on failure
// it is unchanged, though out may hold a partial text.
bool ParseQuoted(std::string_view text, size_t& pos, std::string& out) {
    out.clear();
    if (pos >= text.size() || text[pos] != '"')
        return false;
    for (size_t i = pos + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDoubleByte(text, i)) {
            out += c;
            out += text[++i];
            continue;
        }
        if (c == '"') {
            pos = i + 1;
            return true;
        }
        // The backslash is dropped and the next character taken literally, so \" does not close
        // the string. There are no special escapes: \n gives the letter n.
        if (c == '\\' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return false;
}

bool ParseValueData(std::string_view text, bool wideStrings, DWORD& type, std::string& data,
                    std::string& error) {
    if (!text.empty() && text.front() == '"') {
        size_t pos = 0;
        if (!ParseQuoted(text, pos, data)) {
            error = "string without its closing quote";
            return false;
        }
        if (text.substr(pos).find_first_not_of(" \t") != std::string_view::npos) {
            error = "text after the closing quote";
            return false;
        }
        type = host::REG_SZ;
        // The text form leaves out the terminator, but the stored REG_SZ data includes it.
        data += '\0';
        return true;
    }
    auto startsWith = [&](std::string_view prefix) {
        return text.size() >= prefix.size() && strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
    };
    if (startsWith("dword:")) {
        const std::string digits(text.substr(6));
        char* end = nullptr;
        const unsigned long number = std::strtoul(digits.c_str(), &end, 16);
        // Eight digits are at most 32 bits, so the cast below loses nothing. The end pointer must
        // be at the NUL, or some character was not a hex digit.
        if (digits.empty() || digits.size() > 8 || *end != '\0') {
            error = "dword: needs one to eight hex digits";
            return false;
        }
        const auto value = static_cast<DWORD>(number);
        type = host::REG_DWORD;
        data.assign(reinterpret_cast<const char*>(&value), sizeof value);
        return true;
    }
    if (startsWith("hex:")) {
        type = host::REG_BINARY;
        return ParseHexList(text.substr(4), data, error);
    }
    if (startsWith("hex(")) {
        const size_t close = text.find("):");
        // For "hex(2):00" the closing mark is at 5, so one character, "2", is taken from position
        // 4. Without a closing mark the text is left empty and the check below rejects it.
        const std::string digits(text.substr(4, close == std::string_view::npos ? 0 : close - 4));
        char* end = nullptr;
        const unsigned long number = std::strtoul(digits.c_str(), &end, 16);
        if (close == std::string_view::npos || digits.empty() || *end != '\0' || number > 0xFFFFFFFFul) {
            error = "hex(N): needs a hex type number";
            return false;
        }
        type = static_cast<DWORD>(number);
        if (!ParseHexList(text.substr(close + 2), data, error))
            return false;
        // Under the 5.00 header, hex(1):41,00,00,00 becomes the two bytes "A" and NUL; under
        // REGEDIT4 all four bytes are kept. Other types hold no text and are stored as given.
        if (wideStrings &&
            (type == host::REG_SZ || type == host::REG_EXPAND_SZ || type == host::REG_MULTI_SZ))
            data = NarrowWide(data);
        return true;
    }
    error = "unknown value data";
    return false;
}

} // namespace orbreg
