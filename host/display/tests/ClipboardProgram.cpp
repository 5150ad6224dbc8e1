// host_display_clipboard_program: a rich edit control in a window of its own on the display, for the
// test that pastes from it with an X client.
//
// Prints the control's handle and runs its message loop until it is ended; the test sets the text,
// selects and copies by messages from its own process of the session. With `paste`, it opens the
// clipboard once instead, prints its CF_TEXT in hexadecimal ("none" when there is none) and ends.
#include "host/base/GlobalMemory.h"
#include "host/dialog/Controls.h"
#include "host/dialog/RichEdit.h"
#include "host/display/Display.h"
#include "host/window/Clipboard.h"
#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"

#include <cstdio>
#include <cstring>

using namespace host;

namespace {

int PrintPastedText() {
    if (!OpenClipboard(nullptr))
        return 3;
    HANDLE text = GetClipboardData(CF_TEXT);
    if (text == nullptr) {
        std::printf("none");
    } else {
        const auto* bytes = static_cast<const unsigned char*>(GlobalLock(text));
        for (SIZE_T i = 0; i < GlobalSize(text) && bytes[i] != 0; ++i)
            std::printf("%02X", bytes[i]);
        GlobalUnlock(text);
    }
    std::printf("\n");
    CloseClipboard();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!SelectDisplayPresenter()) {
        std::fprintf(stderr, "host_display_clipboard_program: no display\n");
        return 1;
    }
    if (argc > 1 && std::strcmp(argv[1], "paste") == 0)
        return PrintPastedText();
    RegisterStandardControls();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ClipboardProgram";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "ClipboardProgram", "Clipboard", WS_POPUP | WS_VISIBLE, 20, 20, 240, 80,
                                  nullptr, nullptr, nullptr, nullptr);
    HWND edit = CreateWindowExA(0, "RichEdit", "", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY, 4, 4,
                                230, 70, window, nullptr, nullptr, nullptr);
    if (edit == nullptr)
        return 2;
    std::printf("%u\n", HwndValue(edit));
    std::fflush(stdout);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0)
        DispatchMessageA(&msg);
    return 0;
}
