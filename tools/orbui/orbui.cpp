// orbui: the windows of a running desktop session (the ORB_ROOT of the environment), from outside.
#include "host/base/CodePage.h"
#include "host/base/LastError.h"
#include "host/window/DesktopProtocol.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "tools/orbui/MessageName.h"
#include "tools/orbui/RemoteCommands.h"

#include "tools/common/OptionTable.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace host;

namespace {

// Lists, reads and messages the windows of a desktop session, one command per run. main has the
// option table check the command line, then hands the arguments to List, Message or the remote
// commands, and handles close and text itself. The table has counted the arguments by then, so the
// code here indexes args without checking its size. Handles given to the commands handled here
// pass through WindowArgument before anything is sent.
const orbtool::OptionTable& Table() {
    // Built by the lambda on the first call and shared by later ones, so parsing and Fail use the
    // same table.
    static const orbtool::OptionTable table = [] {
        orbtool::OptionTable t("orbui", "COMMAND [ARGUMENTS]",
                               "The windows of the desktop session of $ORB_ROOT.");
        // The two numbers that end an entry are the least and the most arguments it takes. key
        // gives only the least, 2, because any number of keys may follow the first.
        t.Command("list", "",
                  "the top-level windows, top first: handle, class, title,\n"
                  "visible or hidden, process id (tab-separated)",
                  0, 0)
            .Command("close", "HWND", "send WM_CLOSE and return once the window has handled it", 1, 1)
            .Command("post", "HWND MSG WPARAM LPARAM",
                     "post a message (MSG: WM_CLOSE, WM_USER+1, 1025, 0x401 ...)", 4, 4)
            .Command("send", "HWND MSG WPARAM LPARAM", "send a message and print the window's result", 4, 4)
            .Command("text", "HWND", "print the window's text", 1, 1)
            .Command("snapshot", "HWND FILE", "write the window as it is drawn to a PNG file", 2, 2)
            .Command("click", "HWND ID", "click the control ID of the window as a user's mouse does", 2, 2)
            .Command("key", "HWND KEY...",
                     "type keys into the window's focus: TAB, ENTER, ESCAPE, SPACE,\n"
                     "LEFT, RIGHT, UP, DOWN, A to Z or a virtual key number, each\n"
                     "after any SHIFT+ and CTRL+ (SHIFT+TAB, CTRL+C)",
                     2)
            .Epilogue("HWND is decimal or 0x-hexadecimal, as list prints it. Messages that carry pointers\n"
                      "(WM_COPYDATA, WM_SETTEXT, ...) cannot be given.\n"
                      "Exit status: 0 on success, 1 on failure, 2 for a wrong command line.");
        return t;
    }();
    return table;
}

int Fail(const std::string& what) {
    return Table().Fail(what);
}

// Eight digits, the 0x and the terminator take 11 of the 16 bytes. ParseHandle reads this form
// back, so a handle printed by list can be pasted into another command.
std::string Hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

int List() {
    std::vector<HWND> windows;
    // The callback has to be a plain function, so the lambda captures nothing and gets the vector
    // through its LPARAM. Returning TRUE keeps the enumeration going.
    EnumWindows(
        [](HWND hwnd, LPARAM list) {
            reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    for (HWND hwnd : windows) {
        // The buffers start empty for each window, so no text carries over from the one before.
        char className[256] = "";
        char title[1024] = "";
        DWORD pid = 0;
        if (GetWindowThreadProcessId(hwnd, &pid) == 0)
            continue; // gone meanwhile
        GetClassNameA(hwnd, className, sizeof className);
        GetWindowTextA(hwnd, title, sizeof title);
        // Titles are kept in the code page of the session; a terminal reads UTF-8.
        std::printf("%s\t%s\t%s\t%s\t%u\n", Hex(HwndValue(hwnd)).c_str(), className, AcpToUtf8(title).c_str(),
                    IsWindowVisible(hwnd) ? "visible" : "hidden", pid);
    }
    return 0;
}

// The window named on the command line; null with the error reported.
HWND WindowArgument(const std::string& text, int* status) {
    auto value = orbui::ParseHandle(text);
    if (!value) {
        *status = Fail("'" + text + "' is not a window handle");
        return nullptr;
    }
    HWND hwnd = HwndFromValue(*value);
    // The message shows the handle in list's form, whatever was typed: 4194305 is reported as
    // 0x00400001.
    if (!IsWindow(hwnd)) {
        *status = Fail(Hex(*value) + ": no such window");
        return nullptr;
    }
    return hwnd;
}

// args: the command, then HWND MSG WPARAM LPARAM (the option table has counted them).
int Message(bool send, const std::vector<std::string>& args) {
    int status = 0;
    HWND hwnd = WindowArgument(args[1], &status);
    if (hwnd == nullptr)
        return status;
    auto message = orbui::ParseMessage(args[2]);
    if (!message)
        return Fail("'" + args[2] + "' is not a message");
    // A pointer typed here would mean nothing in the other process. The test is on the number, so
    // it also catches messages given without a name, such as 74.
    if (desktop::CarriesPointer(*message))
        return Fail(args[2] + ": the message carries pointers and cannot be given here");
    // ParseInteger and not ParseHandle, because parameters may be zero or negative.
    auto wParam = orbui::ParseInteger(args[3]);
    auto lParam = orbui::ParseInteger(args[4]);
    if (!wParam || !lParam)
        return Fail("parameters must be integers");
    if (!send) {
        // Posting only queues the message: status 0 does not say that the window has handled it.
        if (!PostMessageA(hwnd, *message, static_cast<WPARAM>(*wParam), static_cast<LPARAM>(*lParam)))
            return Fail("post: the window took no message (error " + std::to_string(GetLastError()) + ")");
        return 0;
    }
    // A result of 0 can be a real answer or a failed send. Clearing the last error first lets the
    // check below tell them apart.
    SetLastError(0);
    LRESULT result = SendMessageA(hwnd, *message, static_cast<WPARAM>(*wParam), static_cast<LPARAM>(*lParam));
    if (result == 0 && GetLastError() != 0)
        return Fail("send: the window did not answer (error " + std::to_string(GetLastError()) + ")");
    std::printf("%lld\n", static_cast<long long>(result));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    // Parse gives an exit status when the run ends here, as after --help or a wrong command line.
    // Otherwise args holds the command and its arguments.
    if (auto exit = Table().Parse(argc, argv, args))
        return *exit;
    const std::string& command = args[0];
    if (command == "list")
        return List();
    if (command == "post" || command == "send")
        return Message(command == "send", args);
    if (orbui::IsRemoteCommand(command))
        return orbui::RunRemoteCommand(args);
    // Only close and text get this far, and both take their window from args[1].
    int status = 0;
    HWND hwnd = WindowArgument(args[1], &status);
    if (hwnd == nullptr)
        return status;
    if (command == "close") {
        SetLastError(0);
        SendMessageA(hwnd, WM_CLOSE, 0, 0);
        // The window may vanish while it handles WM_CLOSE, so an error counts only if it still
        // exists. A window that answers but stays open is a success too.
        if (GetLastError() != 0 && IsWindow(hwnd))
            return Fail("close: the window did not answer");
        return 0;
    }
    // Holds 65535 bytes of text and the terminator; a longer text is cut off.
    char text[65536];
    GetWindowTextA(hwnd, text, sizeof text);
    std::printf("%s\n", text);
    return 0;
}
