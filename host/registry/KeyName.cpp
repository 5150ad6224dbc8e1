// Folding key and value names to the form they compare in, and splitting key paths into names.
#include "host/registry/KeyName.h"

#include "host/base/CodePage.h"
#include "host/registry/Registry.h"

namespace host::registry {

namespace {

// Upper case of one byte of code page 1252, as Unicode upper-cases the character it stands for.
unsigned char UpperWestern(unsigned char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 'a' + 'A');
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<unsigned char>(c - 0x20);
    switch (c) {
    case 0x9A:
        return 0x8A; // s caron
    case 0x9C:
        return 0x8C; // oe
    case 0x9E:
        return 0x8E; // z caron
    case 0xFF:
        return 0x9F; // y diaeresis
    default:
        return c;
    }
}

} // namespace

std::string FoldName(std::string_view name) {
    std::string folded(name);
    const UINT codePage = GetACP();
    const bool doubleByte = codePage == 932;
    for (size_t i = 0; i < folded.size(); ++i) {
        auto c = static_cast<unsigned char>(folded[i]);
        if (doubleByte) {
            if (IsDBCSLeadByteEx(codePage, c)) {
                ++i; // the trail byte is part of the character, not a letter
                continue;
            }
            if (c >= 'a' && c <= 'z')
                folded[i] = static_cast<char>(c - 'a' + 'A');
            continue;
        }
        folded[i] = static_cast<char>(UpperWestern(c));
    }
    return folded;
}

LONG SplitKeyPath(LPCSTR path, std::vector<std::string>& names) {
    names.clear();
    if (path == nullptr || *path == '\0')
        return ERROR_SUCCESS;
    if (*path == '\\')
        return ERROR_BAD_PATHNAME;
    const UINT codePage = GetACP();
    std::string current;
    for (const char* p = path; *p != '\0'; ++p) {
        if (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(*p))) {
            // Half a character at the end would take the separator after it as its second byte as soon
            // as the key gets a subkey, so such a name is refused.
            if (p[1] == '\0')
                return ERROR_INVALID_PARAMETER;
            current += *p++;
            current += *p;
            continue;
        }
        if (*p != '\\') {
            current += *p;
            continue;
        }
        if (current.empty())
            return ERROR_BAD_PATHNAME;
        names.push_back(std::move(current));
        current.clear();
    }
    if (!current.empty())
        names.push_back(std::move(current));
    for (const auto& name : names)
        if (name.size() > MAX_KEY_NAME_LENGTH)
            return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

} // namespace host::registry
