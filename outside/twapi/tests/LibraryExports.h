// The library's exports as a test calls them, and what the tests of real printers share: routing a port
// to a device, the exchange time limit, a window for the data notices and the answers that reach it.
#pragma once

#include "outside/twapi/TwApi.h"
#include "outside/twapi/tests/ModuleLoader.h"

#include "host/window/UserTypes.h"

#include <string>

namespace twapitest {

struct LibraryExports : LoadedModule {
    template <typename F>
    F* Get(const char* name) {
        return reinterpret_cast<F*>(Proc(name));
    }
    decltype(&TWInitialize) Initialize = Get<int WINAPI()>("TWInitialize");
    decltype(&TWRelease) Release = Get<int WINAPI()>("TWRelease");
    decltype(&TWGetDeviceID) GetDeviceID =
        Get<int WINAPI(int, const char*, host::BYTE*, int*)>("TWGetDeviceID");
    decltype(&TWGetAvailableChannel) GetChannels =
        Get<int WINAPI(int, const char*, host::BYTE*, int*)>("TWGetAvailableChannel");
    decltype(&TWOpenChannel) Open = Get<int WINAPI(int, const char*, host::DWORD)>("TWOpenChannel");
    decltype(&TWCloseChannel) Close = Get<int WINAPI(int)>("TWCloseChannel");
    decltype(&TWSetOption) SetOption = Get<int WINAPI(int, int, void*)>("TWSetOption");
    decltype(&TWGetStatus) GetStatus = Get<int WINAPI(int, host::BYTE*, int*)>("TWGetStatus");
    decltype(&TWReceive) Receive = Get<int WINAPI(int, host::BYTE*, int*, int)>("TWReceive");
    decltype(&TWSend) Send = Get<int WINAPI(int, const host::BYTE*, int)>("TWSend");
    decltype(&TWGetEnvInfo) GetEnv = Get<int WINAPI(int, const char*, host::BYTE*, int*)>("TWGetEnvInfo");

    // The state text of the last status of the device behind `port` ("?" when the library has none).
    std::string StateText(const char* port);
    // The next data on channel `handle` once its notice reached `window`; empty when none came in waitMs.
    std::string TakeAnswer(int handle, host::HWND window, int waitMs);
};

// Routes port `port` of the library to the device setting `device`.
void RouteDevice(const std::string& port, const std::string& device);
void SetTimeoutMs(long milliseconds);
// A window of the test's thread that only takes messages.
host::HWND MakeNoticeWindow();
// A TCP (SOCK_STREAM) or UDP (SOCK_DGRAM) port on 127.0.0.1 that nothing uses right now.
int FreeLoopbackPort(int socketType);

} // namespace twapitest
