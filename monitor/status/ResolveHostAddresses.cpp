// A computer's IPv4 addresses through the socket library loaded by name, as dotted text.
#include "monitor/status/ResolveHostAddresses.h"

#include "host/base/module/Module.h"
#include "host/base/module/Winsock.h"

#include <cstdio>

using host::DWORD;

namespace {

using WsaStartupProc = int(WINAPI*)(host::WORD, host::LPWSADATA);
using WsaCleanupProc = int(WINAPI*)();
using GetHostByNameProc = host::HOSTENT*(WINAPI*)(const char*);

// A socket library loaded for one look-up, freed on every way out.
class SocketLibrary {
public:
    SocketLibrary() {
        module_ = host::LoadLibraryA("WS2_32.DLL");
        if (!module_)
            module_ = host::LoadLibraryA("WSOCK32.DLL");
    }
    ~SocketLibrary() {
        if (module_)
            host::FreeLibrary(module_);
    }
    SocketLibrary(const SocketLibrary&) = delete;
    SocketLibrary& operator=(const SocketLibrary&) = delete;

    host::HMODULE get() const { return module_; }

private:
    host::HMODULE module_ = nullptr;
};

// Ends the socket library's start-up when the look-up is over.
class SocketSession {
public:
    explicit SocketSession(WsaCleanupProc cleanup) : cleanup_(cleanup) {}
    ~SocketSession() { cleanup_(); }
    SocketSession(const SocketSession&) = delete;
    SocketSession& operator=(const SocketSession&) = delete;

private:
    WsaCleanupProc cleanup_;
};

} // namespace

int ResolveHostAddresses(const char* name, char* buffer, DWORD* size) {
    if (!name || !size)
        return -1;
    SocketLibrary library;
    if (!library.get())
        return -2;
    const auto startup = host::ProcAs<WsaStartupProc>(host::GetProcAddress(library.get(), "WSAStartup"));
    const auto cleanup = host::ProcAs<WsaCleanupProc>(host::GetProcAddress(library.get(), "WSACleanup"));
    const auto lookup = host::ProcAs<GetHostByNameProc>(host::GetProcAddress(library.get(), "gethostbyname"));
    if (!startup || !cleanup || !lookup)
        return -3;

    const host::WORD version11 = host::MAKEWORD(1, 1);
    host::WSADATA data = {};
    if (startup(version11, &data) != 0)
        return -4;
    // Created only once start-up has succeeded, so a failed start-up is not paired with a
    // clean-up. Being declared after the library, it is destroyed first, while the clean-up
    // function is still loaded.
    SocketSession session(cleanup);
    if (data.wVersion != version11)
        return -5;
    const host::HOSTENT* entry = lookup(name);
    if (!entry)
        return -6;
    if (!entry->h_addr_list)
        return -7;

    int result = 1;
    DWORD count = 0;
    // Counting goes on after the buffer runs out, so the needed size comes out whole: with two
    // addresses and 16 bytes, the first is written, the result is -8 and the size becomes 32.
    for (; entry->h_addr_list[count]; ++count) {
        if (*size < kHostAddressTextSize * (count + 1) || !buffer) {
            result = -8;
            continue;
        }
        const auto* address = reinterpret_cast<const unsigned char*>(entry->h_addr_list[count]);
        std::snprintf(buffer + kHostAddressTextSize * count, kHostAddressTextSize, "%u.%u.%u.%u", address[0],
                      address[1], address[2], address[3]);
    }
    *size = kHostAddressTextSize * count;
    return result;
}
