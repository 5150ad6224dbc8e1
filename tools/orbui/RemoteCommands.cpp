// orbui's snapshot, click and key commands, which drive another program's windows.
#include "tools/orbui/RemoteCommands.h"

#include "host/base/LastError.h"
#include "host/dialog/RemoteControl.h"
#include "host/window/KeyState.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "tools/orbui/MessageName.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace orbui {
namespace {

// Carries out snapshot, click and key by sending a message to the window and turning its answer
// into an exit status. Each command resolves its handle with Window, sends through Ask and reports
// a failure on standard error. The window's own process does the work; for a snapshot the picture
// passes through a file that both sides find by the same number. ParseKey touches no window: it
// only translates a key's text for Key to send.
int Fail(const std::string& what) {
    std::fprintf(stderr, "orbui: %s\n", what.c_str());
    return 1;
}

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A null result comes with *status already set to 1, so callers just return it. On success *status
// is left alone.
host::HWND Window(const std::string& text, int* status) {
    auto value = ParseHandle(text);
    if (!value) {
        *status = Fail("'" + text + "' is not a window handle");
        return nullptr;
    }
    host::HWND hwnd = host::HwndFromValue(*value);
    if (!host::IsWindow(hwnd)) {
        *status = Fail(text + ": no such window");
        return nullptr;
    }
    return hwnd;
}

// Sends one of the remote-control messages; the window's answer, or -1 when it did not answer.
long long Ask(host::HWND hwnd, host::UINT msg, host::WPARAM wParam, host::LPARAM lParam) {
    host::SetLastError(0);
    host::DWORD_PTR result = 0;
    // The wait is limited to 10000 ms, so a hung program makes the command fail instead of
    // blocking it. The result stays apart from a real answer of 0, which Click needs to tell the
    // two cases from each other.
    if (!host::SendMessageTimeoutA(hwnd, msg, wParam, lParam, host::SMTO_NORMAL, 10000, &result))
        return -1;
    return static_cast<long long>(result);
}

int Snapshot(const std::vector<std::string>& args) {
    if (args.size() != 3)
        return Fail("snapshot: needs HWND FILE");
    int status = 0;
    host::HWND hwnd = Window(args[1], &status);
    if (hwnd == nullptr)
        return status;
    // A number of this process: the picture's name under the session's run directory.
    auto number = static_cast<unsigned>(getpid());
    long long answer = Ask(hwnd, host::WM_HOST_SNAPSHOT, number, 0);
    if (answer != 1)
        return Fail("snapshot: the window did not write its picture");
    std::error_code error;
    // The error_code overload reports a failed copy without throwing, so the temporary picture can
    // still be removed below before the error is reported.
    std::filesystem::copy_file(host::SnapshotPath(number), args[2],
                               std::filesystem::copy_options::overwrite_existing, error);
    std::filesystem::remove(host::SnapshotPath(number));
    if (error)
        return Fail("snapshot: " + args[2] + ": " + error.message());
    return 0;
}

int Click(const std::vector<std::string>& args) {
    if (args.size() != 3)
        return Fail("click: needs HWND ID");
    int status = 0;
    host::HWND hwnd = Window(args[1], &status);
    if (hwnd == nullptr)
        return status;
    auto id = ParseInteger(args[2]);
    if (!id)
        return Fail("'" + args[2] + "' is not a control id");
    long long answer = Ask(hwnd, host::WM_HOST_CLICK, static_cast<host::WPARAM>(*id), 0);
    // Zero is the window's own refusal, while -1 from Ask means that no answer came; the user gets
    // a different message for each.
    if (answer == 0)
        return Fail("click: no visible control " + args[2] + " that takes input");
    if (answer != 1)
        return Fail("click: the window did not answer");
    return 0;
}

int Key(const std::vector<std::string>& args) {
    if (args.size() < 3)
        return Fail("key: needs HWND KEY...");
    int status = 0;
    host::HWND hwnd = Window(args[1], &status);
    if (hwnd == nullptr)
        return status;
    // Keys are read and sent one at a time, each waiting for its answer, so they arrive in order.
    // With "tab foo" the Tab has already been delivered when "foo" is refused.
    for (std::size_t i = 2; i < args.size(); ++i) {
        unsigned vk = 0, modifiers = 0;
        if (!ParseKey(args[i], &vk, &modifiers))
            return Fail("'" + args[i] + "' is not a key");
        if (Ask(hwnd, host::WM_HOST_KEY, vk, static_cast<host::LPARAM>(modifiers)) != 1)
            return Fail("key: the window did not answer");
    }
    return 0;
}

} // namespace

// Upper-casing once makes prefixes and names match in any case. *modifiers is written even when
// the result is false; *virtualKey is set only on success.
bool ParseKey(const std::string& name, unsigned* virtualKey, unsigned* modifiers) {
    std::string key = Upper(name);
    *modifiers = 0;
    // Passes repeat until none strips a prefix, so their order is free. For "CTRL+SHIFT+A" the
    // first pass removes CTRL+, the second SHIFT+, and the third finds nothing and ends the loop.
    for (bool more = true; more;) {
        more = false;
        for (auto [prefix, bit] : {std::pair<const char*, host::LPARAM>{"SHIFT+", host::HOST_KEY_SHIFT},
                                   {"CTRL+", host::HOST_KEY_CONTROL},
                                   {"ALT+", host::HOST_KEY_ALT}}) {
            std::size_t length = std::strlen(prefix);
            // The key must be longer than the prefix, so "SHIFT+" alone is not stripped to an
            // empty key; it matches no name below and is refused.
            if (key.size() > length && key.compare(0, length, prefix) == 0) {
                *modifiers |= static_cast<unsigned>(bit);
                key = key.substr(length);
                more = true;
            }
        }
    }
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') {
        *virtualKey = static_cast<unsigned char>(key[0]); // letter keys are their capital's code
        return true;
    }
    struct Name {
        const char* name;
        unsigned vk;
    } static const names[] = {{"TAB", host::VK_TAB},       {"ENTER", host::VK_RETURN},
                              {"RETURN", host::VK_RETURN}, {"ESCAPE", host::VK_ESCAPE},
                              {"ESC", host::VK_ESCAPE},    {"SPACE", host::VK_SPACE},
                              {"LEFT", host::VK_LEFT},     {"RIGHT", host::VK_RIGHT},
                              {"UP", host::VK_UP},         {"DOWN", host::VK_DOWN}};
    for (const auto& n : names)
        if (key == n.name) {
            *virtualKey = n.vk;
            return true;
        }
    // "F4" gives 4 and so VK_F1 + 3, which is 0x73. A lone "F" was already taken as a letter, and
    // "F13X" falls through to ParseInteger, which refuses it.
    if (key.size() >= 2 && key[0] == 'F' && key.find_first_not_of("0123456789", 1) == std::string::npos) {
        int n = std::stoi(key.substr(1));
        if (n < 1 || n > 12)
            return false;
        *virtualKey = host::VK_F1 + static_cast<unsigned>(n - 1);
        return true;
    }
    // A digit is a virtual key number, not the key that types it: "5" means virtual key 5, whereas
    // "65" is the same key as "A".
    auto number = ParseInteger(key);
    if (!number || *number <= 0 || *number > 255)
        return false;
    *virtualKey = static_cast<unsigned>(*number);
    return true;
}

bool IsRemoteCommand(const std::string& command) {
    return command == "snapshot" || command == "click" || command == "key";
}

// Expects a command that IsRemoteCommand has accepted: args must not be empty, and whatever is
// neither snapshot nor click runs as key.
int RunRemoteCommand(const std::vector<std::string>& args) {
    if (args[0] == "snapshot")
        return Snapshot(args);
    if (args[0] == "click")
        return Click(args);
    return Key(args);
}

} // namespace orbui
