// Whose job: this computer's names and addresses against the job's originating host.
#include "outside/twapi/OwnerHost.h"

#include "host/base/SystemInfo.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

namespace twapi {

namespace {

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string FirstLabel(const std::string& name) {
    return name.substr(0, name.find('.'));
}

std::string ComputerName() {
    char name[64] = {};
    host::DWORD size = sizeof name;
    return host::GetComputerNameA(name, &size) ? std::string(name, size) : std::string();
}

// The address's text in canonical form, or empty when `text` is no address.
std::string CanonicalAddress(const std::string& text, int* family) {
    unsigned char bytes[16];
    char out[INET6_ADDRSTRLEN] = {};
    if (inet_pton(AF_INET, text.c_str(), bytes) == 1) {
        *family = AF_INET;
        return inet_ntop(AF_INET, bytes, out, sizeof out) ? out : "";
    }
    if (inet_pton(AF_INET6, text.c_str(), bytes) == 1) {
        *family = AF_INET6;
        // An IPv4 address mapped into IPv6 is that IPv4 address.
        static const unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        if (std::equal(kMapped, kMapped + 12, bytes)) {
            *family = AF_INET;
            return inet_ntop(AF_INET, bytes + 12, out, sizeof out) ? out : "";
        }
        return inet_ntop(AF_INET6, bytes, out, sizeof out) ? out : "";
    }
    return {};
}

bool IsLoopback(const std::string& address, int family) {
    return family == AF_INET ? address.compare(0, 4, "127.") == 0 : address == "::1";
}

bool IsOwnAddress(const std::string& address) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    bool own = false;
    for (ifaddrs* a = list; a != nullptr && !own; a = a->ifa_next) {
        if (a->ifa_addr == nullptr)
            continue;
        char text[INET6_ADDRSTRLEN] = {};
        if (a->ifa_addr->sa_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
        else if (a->ifa_addr->sa_family == AF_INET6)
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(a->ifa_addr)->sin6_addr, text, sizeof text);
        own = address == text;
    }
    freeifaddrs(list);
    return own;
}

bool IsOwnName(const std::string& name) {
    const std::string lower = Lower(name);
    if (lower == "localhost" || lower == "localhost.localdomain" || lower == "ip6-localhost")
        return true;
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const std::string own = Lower(host);
    if (lower == own || FirstLabel(lower) == FirstLabel(own))
        return true;
    return Upper(FirstLabel(name)).substr(0, 15) == ComputerName();
}

bool ComputerNameResolves() {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(ComputerName().c_str(), nullptr, &hints, &found) != 0)
        return false;
    freeaddrinfo(found);
    return true;
}

} // namespace

std::string OwnerHostOf(const std::string& originating) {
    std::string host = originating;
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host.empty())
        return {};
    int family = 0;
    const std::string address = CanonicalAddress(host, &family);
    std::string owner;
    if (!address.empty()) {
        if (IsLoopback(address, family) || IsOwnAddress(address))
            owner = ComputerName();
        else if (family == AF_INET)
            owner = ComputerNameResolves() ? address : "[" + address + "]";
        else
            owner = address;
    } else {
        owner = IsOwnName(host) ? ComputerName() : Upper(FirstLabel(host)).substr(0, 15);
    }
    return owner.substr(0, 64);
}

} // namespace twapi
