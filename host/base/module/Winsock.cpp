// WSAStartup, WSACleanup and gethostbyname as the socket libraries export them.
#include "host/base/module/Winsock.h"

#include "host/base/LastError.h"

#include <arpa/inet.h>
#include <array>
#include <atomic>
#include <cstring>
#include <netdb.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace host {

namespace {

std::atomic<int> startups{0};

int Startup(WORD versionRequested, LPWSADATA data, WORD highestVersion) {
    if (data == nullptr)
        return WSAEFAULT;
    BYTE major = versionRequested & 0xFF;
    BYTE minor = versionRequested >> 8;
    if (major == 0)
        return WSAVERNOTSUPPORTED;
    BYTE highMajor = highestVersion & 0xFF;
    BYTE highMinor = highestVersion >> 8;
    // The major number sits in the low byte, so the words cannot be compared as they are: 2.0 is
    // 0x0002 and 1.1 is 0x0101. A request for 2.0 from a library offering 1.1 is above it and gets
    // 1.1.
    bool above = major > highMajor || (major == highMajor && minor > highMinor);
    std::memset(data, 0, sizeof *data);
    data->wVersion = above ? highestVersion : versionRequested;
    data->wHighVersion = highestVersion;
    std::strcpy(data->szDescription, "WinSock 2.0");
    std::strcpy(data->szSystemStatus, "Running");
    data->iMaxSockets = 0;
    data->iMaxUdpDg = 0;
    // Counted after the checks have passed, so a refused start-up needs no clean-up.
    ++startups;
    return 0;
}

// The record gethostbyname answers, one per thread as on Windows.
struct HostEntryStorage {
    HOSTENT entry{};
    std::string name;
    std::vector<std::array<char, 4>> addresses;
    std::vector<char*> addressList;
    char* aliases[1] = {nullptr};
};

int LookupError(int code) {
    switch (code) {
    case EAI_NONAME:
#ifdef EAI_NODATA
    case EAI_NODATA:
#endif
    case EAI_ADDRFAMILY:
        return WSAHOST_NOT_FOUND;
    case EAI_AGAIN:
        return WSATRY_AGAIN;
    default:
        return WSANO_RECOVERY;
    }
}

} // namespace

int WINAPI Ws2WSAStartup(WORD versionRequested, LPWSADATA data) {
    return Startup(versionRequested, data, MAKEWORD(2, 2));
}

int WINAPI Wsock32WSAStartup(WORD versionRequested, LPWSADATA data) {
    return Startup(versionRequested, data, MAKEWORD(1, 1));
}

int WINAPI WSACleanup() {
    int count = startups.load();
    // A failed exchange reloads count, so racing clean-ups cannot take the total below zero. After
    // a successful one, count still holds the value before the decrement and is above zero.
    while (count > 0 && !startups.compare_exchange_weak(count, count - 1)) {
    }
    if (count <= 0) {
        SetLastError(WSANOTINITIALISED);
        return SOCKET_ERROR;
    }
    return 0;
}

HOSTENT* WINAPI gethostbyname(const char* name) {
    if (startups.load() <= 0) {
        SetLastError(WSANOTINITIALISED);
        return nullptr;
    }
    std::string wanted = name != nullptr ? name : "";
    if (wanted.empty()) {
        char local[256] = {};
        if (::gethostname(local, sizeof local - 1) != 0) {
            SetLastError(WSANO_RECOVERY);
            return nullptr;
        }
        wanted = local;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from answering each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* found = nullptr;
    if (int code = ::getaddrinfo(wanted.c_str(), nullptr, &hints, &found); code != 0) {
        SetLastError(static_cast<DWORD>(LookupError(code)));
        return nullptr;
    }
    thread_local HostEntryStorage storage;
    storage.name = found->ai_canonname != nullptr ? found->ai_canonname : wanted;
    storage.addresses.clear();
    for (addrinfo* item = found; item != nullptr; item = item->ai_next) {
        if (item->ai_family != AF_INET || item->ai_addrlen < sizeof(sockaddr_in))
            continue;
        std::array<char, 4> address;
        std::memcpy(address.data(), &reinterpret_cast<const sockaddr_in*>(item->ai_addr)->sin_addr, 4);
        bool seen = false;
        for (const auto& known : storage.addresses)
            seen = seen || known == address;
        if (!seen)
            storage.addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    // The pointers are gathered after the address vector has stopped growing, because push_back
    // may move its elements and leave earlier pointers dangling.
    storage.addressList.clear();
    for (auto& address : storage.addresses)
        storage.addressList.push_back(address.data());
    storage.addressList.push_back(nullptr);
    storage.entry.h_name = storage.name.data();
    storage.entry.h_aliases = storage.aliases;
    storage.entry.h_addrtype = AF_INET_WINDOWS;
    storage.entry.h_length = 4;
    storage.entry.h_addr_list = storage.addressList.data();
    return &storage.entry;
}

int WINAPI WSAGetLastError() {
    return static_cast<int>(GetLastError());
}

} // namespace host
