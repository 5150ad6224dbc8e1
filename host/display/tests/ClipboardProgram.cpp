// host_display_clipboard_program: a rich edit control in a window of its own on the display, for the
// test that pastes from it with an X client.
//
// Prints the control's handle and runs its message loop until it is ended; the test sets the text,
// selects and copies by messages from its own process of the session.
#include "host/dialog/Controls.h"
#include "host/dialog/RichEdit.h"
#include "host/display/Display.h"
#include "host/window/MessageApi.h"
#include "host/window/WindowApi.h"

#include <cstdio>

using namespace host;

int main() {
    if (!SelectDisplayPresenter()) {
        std::fprintf(stderr, "host_display_clipboard_program: no display\n");
        return 1;
    }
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
