// Reading a window's whole caption, however long, into a string.
#include "monitor/toolkit/WindowCaption.h"

#include "host/window/WindowApi.h"

#include <vector>

void GetWindowCaption(host::HWND window, std::string& caption) {
    // The length is not asked first: the buffer grows by 64 bytes until the text fits with room to
    // spare, which also covers a caption that changes while it is read.
    constexpr int kStep = 64;
    std::vector<char> buffer(kStep);
    int length = host::GetWindowTextA(window, buffer.data(), static_cast<int>(buffer.size()));
    while (length + 1 >= static_cast<int>(buffer.size())) {
        buffer.resize(buffer.size() + kStep);
        length = host::GetWindowTextA(window, buffer.data(), static_cast<int>(buffer.size()));
    }
    caption.assign(buffer.data(), length > 0 ? static_cast<std::size_t>(length) : 0);
}
