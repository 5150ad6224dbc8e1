// The shared pieces of the library's tests against real printers.
#include "outside/twapi/tests/LibraryExports.h"

#include "host/registry/UniqueKey.h"
#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace twapitest {

// Two kinds of helper work together here. RouteDevice and SetTimeoutMs write settings under one
// registry root, through SettingsKey, for the library to read; StateText and TakeAnswer read back
// through its exports. TakeAnswer relies on a window from MakeNoticeWindow having been set as the
// channel's notify window, since it waits for a notice there before it receives anything.
// FreeLoopbackPort stands apart and finds a port for a test server.
std::string LibraryExports::StateText(const char* port) {
    std::vector<host::BYTE> text(512);
    int size = static_cast<int>(text.size());
    // A failed call gives "?", so that it is not mistaken for an empty state text.
    if (GetEnv(TW_ENV_STATE_TEXT, port, text.data(), &size) < 0)
        return "?";
    return std::string(reinterpret_cast<const char*>(text.data()));
}

std::string LibraryExports::TakeAnswer(int handle, host::HWND window, int waitMs) {
    host::MSG m{};
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // Both filter bounds are the same message, so other messages stay queued. PM_REMOVE takes the
    // notice off even when its handle turns out not to match.
    while (!host::PeekMessageA(&m, window, TW_DATA_NOTICE, TW_DATA_NOTICE, host::PM_REMOVE)) {
        if (std::chrono::steady_clock::now() >= until)
            return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (m.wParam != static_cast<host::WPARAM>(handle))
        return {};
    int size = 0;
    // A null buffer only asks for the size; an answer waiting to be fetched shows as
    // TW_ERR_BUFFER.
    if (Receive(handle, nullptr, &size, 0) != TW_ERR_BUFFER)
        return {};
    std::string data(static_cast<std::size_t>(size), '\0');
    Receive(handle, reinterpret_cast<host::BYTE*>(data.data()), &size, 0);
    return data;
}

namespace {

host::UniqueKey SettingsKey(const std::string& path) {
    host::UniqueKey key;
    // Opens the key when it exists already, so a setting can be written again.
    host::RegCreateKeyExA(host::HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, host::KEY_ALL_ACCESS,
                          nullptr, key.put(), nullptr);
    return key;
}

} // namespace

void RouteDevice(const std::string& port, const std::string& device) {
    host::UniqueKey key = SettingsKey("Software\\NORVA\\TWAPI\\Ports\\" + port);
    // The length counts the terminating zero, as REG_SZ data should.
    host::RegSetValueExA(key.get(), "Device", 0, host::REG_SZ,
                         reinterpret_cast<const host::BYTE*>(device.c_str()),
                         static_cast<host::DWORD>(device.size() + 1));
}

void SetTimeoutMs(long milliseconds) {
    host::UniqueKey key = SettingsKey("Software\\NORVA\\TWAPI");
    const auto value = static_cast<host::DWORD>(milliseconds);
    host::RegSetValueExA(key.get(), "TimeoutMs", 0, host::REG_DWORD,
                         reinterpret_cast<const host::BYTE*>(&value), sizeof value);
}

host::HWND MakeNoticeWindow() {
    host::WNDCLASSA wc{};
    wc.lpfnWndProc = [](host::HWND w, host::UINT msg, host::WPARAM wp, host::LPARAM lp) {
        return host::DefWindowProcA(w, msg, wp, lp);
    };
    wc.lpszClassName = "TwApiNoticeWindow";
    // The result is not looked at: a second call finds the class registered, and the window can be
    // created all the same.
    host::RegisterClassA(&wc);
    return host::CreateWindowExA(0, "TwApiNoticeWindow", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
}

int FreeLoopbackPort(int socketType) {
    const int fd = ::socket(AF_INET, socketType, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    // The zeroed address asks for port 0, which lets the system choose; getsockname then tells
    // which one it took. The port stays 0 when either call fails.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    // The socket is closed by now, so the port is free but not reserved; the caller should bind it
    // soon.
    return port;
}

} // namespace twapitest
