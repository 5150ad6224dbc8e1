// "WS2_32.DLL" and "WSOCK32.DLL": the socket library's start-up and name look-up.
#include "host/base/module/BuiltinModules.h"
#include "host/base/module/Winsock.h"

namespace host {

// The table is built on the first call and the same object is answered afterwards. WSAStartup
// leads to the variant that offers up to 2.2.
const BuiltinModule& Ws2_32Module() {
    static const BuiltinExport exports[] = {
        {"WSAStartup", reinterpret_cast<FARPROC>(&Ws2WSAStartup)},
        {"WSACleanup", reinterpret_cast<FARPROC>(&WSACleanup)},
        {"gethostbyname", reinterpret_cast<FARPROC>(&gethostbyname)},
        {"WSAGetLastError", reinterpret_cast<FARPROC>(&WSAGetLastError)},
    };
    static const BuiltinModule module{"WS2_32.DLL", exports};
    return module;
}

// Differs from the WS2_32 table in WSAStartup alone, which offers at most 1.1. The shared
// WSACleanup means start-ups through either library lower the same count.
const BuiltinModule& Wsock32Module() {
    static const BuiltinExport exports[] = {
        {"WSAStartup", reinterpret_cast<FARPROC>(&Wsock32WSAStartup)},
        {"WSACleanup", reinterpret_cast<FARPROC>(&WSACleanup)},
        {"gethostbyname", reinterpret_cast<FARPROC>(&gethostbyname)},
        {"WSAGetLastError", reinterpret_cast<FARPROC>(&WSAGetLastError)},
    };
    static const BuiltinModule module{"WSOCK32.DLL", exports};
    return module;
}

} // namespace host
