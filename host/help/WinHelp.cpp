// WinHelpA: topics opened in the desktop's browser (or host's help window), "What's This?" popups.
#include "host/help/WinHelp.h"

#include "host/base/Files.h"
#include "host/base/Paths.h"
#include "host/base/Root.h"
#include "host/dialog/Menus.h"
#include "host/help/HelpFile.h"
#include "host/help/HelpWindows.h"
#include "host/shell/ShellExecute.h"
#include "host/window/WindowApi.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>

namespace host {

namespace {

// Turns each WinHelp command into a topic or a control's text, shows it and logs the outcome.
// WinHelpA picks the path: OpenTopic reads a topic and tries the desktop's opener before the help
// window, while ShowControlText goes from control id to help id to text to popup. Each request
// opens its help file anew and closes it on return. Every path records one outcome before it
// answers, so a new early return needs its own Record call.
constexpr UINT kWhatsThis = 1; // the one command of the "What's This?" menu

void Record(LPCSTR file, UINT command, ULONG_PTR data, const std::string& outcome) {
    // Keeps lines from different threads of the process apart. When the log cannot be opened, the
    // request goes on without a line.
    static std::mutex lock;
    std::lock_guard guard(lock);
    if (std::FILE* log = std::fopen((RootSubdirectory("run") + "/help.log").c_str(), "ab")) {
        std::fprintf(log, "%s: %u %#lx: %s\n", file != nullptr ? file : "", command,
                     static_cast<unsigned long>(data), outcome.c_str());
        std::fclose(log);
    }
}

// Writes a topic as an HTML file of the temporary directory and answers its path.
std::string WriteTopicFile(LPCSTR helpFile, DWORD context, const std::string& html) {
    char temp[MAX_PATH + 1] = {};
    GetTempPathA(sizeof temp, temp);
    // The name must not be null here; OpenTopic gets this far only after the file has opened.
    std::string base = helpFile;
    // With no separator the search gives npos, and npos + 1 is 0, so the whole name stays.
    // "C:\HELP\PREFS.HLP" becomes "PREFS", and context 0x3000 makes the file "PREFS-3000.htm".
    base = base.substr(base.find_last_of("\\/") + 1);
    base = base.substr(0, base.find('.'));
    char name[64] = {};
    std::snprintf(name, sizeof name, "-%04X.htm", static_cast<unsigned>(context));
    const std::string path = ResolvePath((std::string(temp) + base + name).c_str());
    // The name depends only on help file and context, so asking for a topic again overwrites its
    // earlier copy.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << html;
    // An empty path reports the failure and sends OpenTopic to the help window.
    return out ? path : std::string();
}

BOOL OpenTopic(HWND window, LPCSTR file, UINT command, DWORD context) {
    const help::HelpFile help(file);
    if (!help.IsOpen()) {
        Record(file, command, context, "no help file");
        return FALSE;
    }
    const auto html = help.Topic(context);
    if (!html) {
        Record(file, command, context, "no such topic");
        return FALSE;
    }
    const std::string path = WriteTopicFile(file, context, *html);
    // ShellExecuteA reports success by a value above 32; anything lower falls through to the help
    // window.
    if (!path.empty() && ShellExecuteA(window, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL) > 32) {
        Record(file, command, context, "opened " + path);
        return TRUE;
    }
    if (help::ShowTopicWindow(window, *html) == nullptr) {
        Record(file, command, context, "no window");
        return FALSE;
    }
    Record(file, command, context, "shown in the help window");
    return TRUE;
}

BOOL ShowControlText(HWND control, LPCSTR file, UINT command, ULONG_PTR data, POINT place) {
    // The data is the address of the pair table. A null address gives no help id and ends as "no
    // entry for the control".
    const auto helpId = help::HelpIdOf(reinterpret_cast<const DWORD*>(data), GetDlgCtrlID(control));
    if (!helpId) {
        Record(file, command, data, "no entry for the control");
        return FALSE;
    }
    const help::HelpFile help(file);
    // The file is asked only when it is open, and the log below tells a missing file from a
    // missing text.
    const auto text = help.IsOpen() ? help.Text(*helpId) : std::nullopt;
    if (!text) {
        Record(file, command, data, help.IsOpen() ? "no text" : "no help file");
        return FALSE;
    }
    // Only HELP_WM_HELP hands the control on, which puts the popup below it; after the menu a null
    // control makes the given place count.
    if (help::ShowPopup(command == HELP_WM_HELP ? control : nullptr, place, *text) == nullptr) {
        Record(file, command, data, "no popup");
        return FALSE;
    }
    char id[32] = {};
    std::snprintf(id, sizeof id, "%#x", static_cast<unsigned>(*helpId));
    Record(file, command, data, std::string("popup ") + id + ": " + *text);
    return TRUE;
}

} // namespace

BOOL WinHelpA(HWND window, LPCSTR helpFile, UINT command, ULONG_PTR data) {
    switch (command) {
    case HELP_CONTEXT:
        return OpenTopic(window, helpFile, command, static_cast<DWORD>(data));
    case HELP_CONTENTS:
    case HELP_FINDER:
        return OpenTopic(window, helpFile, command, help::HelpFile::kContentsTopic);
    case HELP_QUIT:
        help::CloseHelpWindows();
        Record(helpFile, command, data, "closed");
        return TRUE;
    case HELP_WM_HELP:
        // The control's id and position are read from the window later, so a dead handle is turned
        // away first.
        if (!IsWindow(window)) {
            Record(helpFile, command, data, "no window");
            return FALSE;
        }
        return ShowControlText(window, helpFile, command, data, POINT{});
    case HELP_CONTEXTMENU: {
        if (!IsWindow(window)) {
            Record(helpFile, command, data, "no window");
            return FALSE;
        }
        // The menu stands beside the control; the popup where the menu was.
        RECT box{};
        GetWindowRect(window, &box);
        // The centre of the control: a box from (100, 100) to (300, 160) gives (200, 130).
        const POINT place{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
        HMENU menu = CreatePopupMenu();
        AppendMenuA(menu, MF_STRING, kWhatsThis, "What's This?");
        // TPM_RETURNCMD makes the call answer the chosen item's id instead of sending WM_COMMAND.
        // A dismissed menu answers 0, so the item's id must not be 0.
        const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_RIGHTBUTTON,
                                           place.x, place.y, 0, window, nullptr);
        DestroyMenu(menu);
        if (chosen != static_cast<BOOL>(kWhatsThis)) {
            Record(helpFile, command, data, "menu dismissed");
            // Dismissing the menu is the user's choice and not a failure, so the answer is still
            // TRUE.
            return TRUE;
        }
        return ShowControlText(window, helpFile, command, data, place);
    }
    default:
        Record(helpFile, command, data, "command not offered");
        return FALSE;
    }
}

} // namespace host
