// The texts of a status: title, message, owner computer and trouble-shooting entries.
#include "monitor/status/CStatusObject.h"

#include "host/base/CodePage.h"
#include "host/base/module/Resource.h"

#include <algorithm>
#include <cstring>
#include <string>

using host::DWORD;

namespace {

inline constexpr host::UINT kFirstDigitText = 2200; // texts of the digits 0 to 9
inline constexpr int kDigitTextSize = 16;
inline constexpr int kFormatSize = 1024;

// The format's first "%s" replaced by `argument` and "%%" by "%". The title comes from the resource
// library, so it is never handed to printf as a format: any other '%' stands as it is.
std::string SubstituteArgument(const std::string& format, const std::string& argument) {
    std::string result;
    bool substituted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                result += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == 's' && !substituted) {
                result += argument;
                substituted = true;
                ++i;
                continue;
            }
        }
        result += format[i];
    }
    return result;
}

// The status number as exactly four digits, most significant first, each in the language's digit text.
std::string NumberInDigitTexts(host::HMODULE module, DWORD number) {
    std::string digits;
    for (DWORD divisor = 1000; divisor >= 1; divisor /= 10) {
        char text[kDigitTextSize] = {};
        host::LoadStringA(module, kFirstDigitText + number / divisor % 10, text, kDigitTextSize);
        digits += text;
    }
    return digits;
}

// How many bytes of `text` fit into `limit` without splitting a double-byte character.
std::size_t FittingLength(const std::string& text, std::size_t limit) {
    std::size_t length = 0;
    while (length < text.size()) {
        const bool pair =
            host::IsDBCSLeadByte(static_cast<host::BYTE>(text[length])) && length + 1 < text.size();
        const std::size_t width = pair ? 2 : 1;
        if (length + width > limit)
            break;
        length += width;
    }
    return length;
}

} // namespace

void CStatusObject::FormatTitle(host::HMODULE module, char* buffer, int size) const {
    if (!buffer || size <= 0)
        return;
    if (host::LoadStringA(module, row.titleTextId, buffer, size) == 0)
        return;
    if (!(row.flags & kFlagNumberedTitle))
        return;
    // The format is read again whole: cut to a small buffer it could lose its argument.
    char format[kFormatSize] = {};
    host::LoadStringA(module, row.titleTextId, format, kFormatSize);
    const std::string title = SubstituteArgument(format, NumberInDigitTexts(module, row.statusNo));
    const std::size_t length = FittingLength(title, static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, title.data(), length);
    buffer[length] = '\0';
}

void CStatusObject::FormatMessage(host::HMODULE module, char* buffer, int size) const {
    if (!buffer || size <= 0)
        return;
    host::LoadStringA(module, row.messageTextId, buffer, size);
}

bool CStatusObject::GetOwnerText(std::string& text) const {
    if (!hasRecord)
        return false;
    std::size_t length = kOwnerHostSize;
    while (length > 0 && (record.ownerHost[length - 1] == ' ' || record.ownerHost[length - 1] == '\0'))
        --length;
    if (length == 0)
        return false;
    text.assign(record.ownerHost, length);
    return true;
}

DWORD CStatusObject::GetDetailEntries(StatusDetailEntry* entries, int* count) const {
    int inUse = 0;
    while (inUse < kStatusDetailEntries && details[inUse].sortKey != 0)
        ++inUse;
    if (count) {
        if (entries)
            std::copy_n(details, std::min(std::max(*count, 0), inUse), entries);
        *count = inUse;
    }
    return row.detailBits;
}
