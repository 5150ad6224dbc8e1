// A second process for the clipboard tests:
//
//   host_window_clipboard_peer put TEXT    puts TEXT as CF_TEXT for a window of its own, closes the
//                                          clipboard, prints the window's handle and serves it until killed
//   host_window_clipboard_peer hold TEXT   the same but keeps the clipboard open; prints "open"
//   host_window_clipboard_peer get FORMAT  prints the bytes of FORMAT in hex ("none" when it is not
//                                          there, "denied" when the clipboard cannot be opened) and ends
#include "host/base/GlobalMemory.h"
#include "host/window/Clipboard.h"
#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace host;

namespace {

bool PutText(HWND owner, const char* text) {
    if (!OpenClipboard(owner) || !EmptyClipboard())
        return false;
    std::size_t size = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), text, size);
    GlobalUnlock(block);
    return SetClipboardData(CF_TEXT, block) == block;
}

int Get(UINT format) {
    if (!OpenClipboard(nullptr)) {
        std::printf("denied\n");
        return 0;
    }
    HANDLE block = GetClipboardData(format);
    if (block == nullptr) {
        std::printf("none\n");
    } else {
        auto* bytes = static_cast<const unsigned char*>(GlobalLock(block));
        for (SIZE_T i = 0; i < GlobalSize(block); ++i)
            std::printf("%02x", bytes[i]);
        std::printf("\n");
        GlobalUnlock(block);
    }
    CloseClipboard();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: host_window_clipboard_peer put|hold TEXT | get FORMAT\n");
        return 2;
    }
    std::string command = argv[1];
    if (command == "get")
        return Get(static_cast<UINT>(std::strtoul(argv[2], nullptr, 0)));
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ClipboardPeer";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "ClipboardPeer", "Clipboard peer", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
    if (window == nullptr || !PutText(window, argv[2]))
        return 3;
    if (command == "put") {
        if (!CloseClipboard())
            return 4;
        std::printf("%u\n", HwndValue(window));
    } else {
        std::printf("open\n");
    }
    std::fflush(stdout);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    return 0;
}
