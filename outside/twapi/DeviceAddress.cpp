// Device settings, checked before any part of them reaches a socket path, a resolver or a URI.
#include "outside/twapi/DeviceAddress.h"

#include <cctype>
#include <charconv>

namespace twapi {

namespace {

bool PlainNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
}

bool PlainName(std::string_view text) {
    if (text.empty() || text.size() > 253)
        return false;
    for (char c : text)
        if (!PlainNameChar(c))
            return false;
    return true;
}

bool Visible(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F)
            return false;
    return true;
}

bool ParsePort(std::string_view text, int* port) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535)
        return false;
    *port = value;
    return true;
}

// "HOST", "HOST:PORT", "[V6]" or "[V6]:PORT".
bool ParseHostPort(std::string_view text, int defaultPort, std::string* host, int* port) {
    *port = defaultPort;
    std::string_view rest;
    if (!text.empty() && text[0] == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos || close < 2)
            return false;
        const std::string_view v6 = text.substr(1, close - 1);
        for (char c : v6)
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                return false;
        *host = std::string(v6);
        rest = text.substr(close + 1);
    } else {
        const std::size_t colon = text.find(':');
        const std::string_view name = text.substr(0, colon);
        if (!PlainName(name))
            return false;
        *host = std::string(name);
        rest = colon == std::string_view::npos ? std::string_view() : text.substr(colon);
    }
    if (rest.empty())
        return true;
    return rest[0] == ':' && ParsePort(rest.substr(1), port);
}

} // namespace

bool ParseDeviceAddress(const std::string& setting, DeviceAddress* device) {
    std::string_view text(setting);
    if (text.starts_with("orbsim:")) {
        device->kind = DeviceKind::Simulated;
        device->name = std::string(text.substr(7));
        return PlainName(device->name);
    }
    if (text.starts_with("snmp:")) {
        text.remove_prefix(5);
        device->kind = DeviceKind::Snmp;
        device->community = "public";
        const std::size_t slash = text.find('/');
        if (slash != std::string_view::npos) {
            device->community = std::string(text.substr(slash + 1));
            if (device->community.empty() || device->community.size() > 64 || !Visible(device->community))
                return false;
            text = text.substr(0, slash);
        }
        return ParseHostPort(text, 161, &device->host, &device->port);
    }
    for (std::string_view scheme : {"ipp://", "ipps://"}) {
        if (!text.starts_with(scheme))
            continue;
        device->kind = DeviceKind::Ipp;
        const std::string_view rest = text.substr(scheme.size());
        const std::size_t slash = rest.find('/');
        if (slash == std::string_view::npos || !Visible(rest) || rest.size() > 1000)
            return false;
        device->uri = setting;
        return ParseHostPort(rest.substr(0, slash), 631, &device->host, &device->port);
    }
    return false;
}

} // namespace twapi
