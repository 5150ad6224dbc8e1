// MessageBoxA: the display's box through the hook, else a line and the default button.
#include "host/window/MessageBox.h"

#include "host/base/Root.h"
#include "host/window/WindowHooks.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace host {

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    const std::string line =
        std::string(caption != nullptr ? caption : "Error") + ": " + (text != nullptr ? text : "");
    std::fprintf(stderr, "%s\n", line.c_str());
    static std::mutex lock;
    {
        std::lock_guard guard(lock);
        if (std::FILE* log = std::fopen((RootSubdirectory("run") + "/messagebox.log").c_str(), "ab")) {
            std::fprintf(log, "%s\n", line.c_str());
            std::fclose(log);
        }
    }
    // With a display the dialogs show a real box (see WindowHooks.h); the line above is written either way.
    if (MessageBoxShower shower = CurrentMessageBoxShower()) {
        int answer = shower(owner, text, caption, type);
        if (answer > 0)
            return answer;
    }
    return (type & 0x0F) == MB_YESNO ? IDYES : IDOK;
}

} // namespace host
