// Reads key addresses as people write them (HKEY_LOCAL_MACHINE\..., HKLM\...) into a root and a path.
#include "tools/orbreg/KeyAddress.h"

#include <strings.h>

namespace orbreg {

namespace {

struct Root {
    const char* name;
    const char* shortName;
    host::HKEY key;
};

} // namespace

// address is written only on a match. "hklm\Software\Norva" gives the root name HKEY_LOCAL_MACHINE
// and the subkey Software\Norva.
bool ParseKeyAddress(std::string_view text, KeyAddress& address) {
    const Root roots[] = {
        {"HKEY_LOCAL_MACHINE", "HKLM", host::HKEY_LOCAL_MACHINE},
        {"HKEY_CURRENT_USER", "HKCU", host::HKEY_CURRENT_USER},
        {"HKEY_CLASSES_ROOT", "HKCR", host::HKEY_CLASSES_ROOT},
    };
    // The root name is ASCII, so the first backslash ends it whatever the code page.
    const size_t separator = text.find('\\');
    // Without a backslash substr takes the whole text, so "HKCU" alone is the root with an empty
    // subkey.
    const std::string rootText(text.substr(0, separator));
    std::string rest =
        separator == std::string_view::npos ? std::string() : std::string(text.substr(separator + 1));
    for (const Root& root : roots) {
        if (strcasecmp(rootText.c_str(), root.name) == 0 ||
            strcasecmp(rootText.c_str(), root.shortName) == 0) {
            address.root = root.key;
            address.rootName = root.name;
            address.subKey = rest;
            return true;
        }
    }
    return false;
}

} // namespace orbreg
