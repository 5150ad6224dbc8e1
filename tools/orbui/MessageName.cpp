// Reads window handles, message names and numbers, and parameters from orbui's command line.
#include "tools/orbui/MessageName.h"

#include "host/window/Messages.h"

#include <cerrno>
#include <cstdlib>
#include <strings.h>

namespace orbui {

namespace {

// Turns command-line text into numbers and answers nullopt for text it cannot take, leaving the
// error message to the caller. ParseInteger does the strict reading, and ParseHandle and
// ParseMessage narrow its result to their own ranges. ParseMessage looks for a name first and
// falls back to a plain number.
struct Named {
    const char* name;
    host::UINT number;
};

// The messages people send to a window from outside.
constexpr Named Names[] = {
    {"WM_NULL", host::WM_NULL},
    {"WM_CLOSE", host::WM_CLOSE},
    {"WM_QUIT", host::WM_QUIT},
    {"WM_COMMAND", host::WM_COMMAND},
    {"WM_SYSCOMMAND", host::WM_SYSCOMMAND},
    {"WM_TIMER", host::WM_TIMER},
    {"WM_USER", host::WM_USER},
    {"WM_APP", host::WM_APP},
};

} // namespace

std::optional<long long> ParseInteger(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    // strtoll sets errno on overflow but never clears it, so an older error would otherwise look
    // like a failure here.
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

std::optional<host::DWORD> ParseHandle(const std::string& text) {
    auto value = ParseInteger(text);
    // Zero is refused because it would be the null handle; the upper limit keeps the cast to 32
    // bits from losing digits.
    if (!value || *value <= 0 || *value > 0xFFFFFFFFLL)
        return std::nullopt;
    return static_cast<host::DWORD>(*value);
}

std::optional<host::UINT> ParseMessage(const std::string& text) {
    std::string name = text;
    long long offset = 0;
    if (auto plus = text.find('+'); plus != std::string::npos) {
        auto number = ParseInteger(text.substr(plus + 1));
        if (!number || *number < 0)
            return std::nullopt;
        name = text.substr(0, plus);
        offset = *number;
    }
    for (const auto& named : Names) {
        if (strcasecmp(named.name, name.c_str()) == 0) {
            // With WM_USER at 1024, "WM_USER+150" gives 1174.
            long long value = named.number + offset;
            if (value > 0xFFFF)
                return std::nullopt;
            return static_cast<host::UINT>(value);
        }
    }
    // An offset needs a known name before it. With "+0" the whole text goes on to ParseInteger,
    // which stops at the plus and refuses it.
    if (offset != 0)
        return std::nullopt;
    auto number = ParseInteger(text);
    if (!number || *number < 0 || *number > 0xFFFF)
        return std::nullopt;
    return static_cast<host::UINT>(*number);
}

} // namespace orbui
