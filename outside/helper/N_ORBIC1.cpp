// N_ORBIC1.EXE, the resident helper: it records how it was started, takes the command file it is given,
// and, unless told /R, stays resident as the tray icon of the printers whose Run values start it.
//
// Each start appends one line to $ORB_ROOT/helper.log: "start: " and the exact command-line text.
// With /F "file" it reads the command file, appends its lines ("file: " and each line) and deletes it,
// as the real helper takes over the file orbmon wrote for it. Then (see README.md) it ends when /R is on
// its command line or in the file, when another helper of the user is resident, or when there is no
// session bus; otherwise it serves the tray icon until no printer needs it.
#include "host/base/Files.h"
#include "host/base/Handle.h"
#include "host/base/LastError.h"
#include "host/base/Paths.h"
#include "host/base/Root.h"
#include "host/base/SystemInfo.h"
#include "host/base/module/Module.h"
#include "host/gdi/Icons.h"
#include "host/gdi/ResourceImages.h"
#include "host/kernel/CommandLine.h"
#include "host/kernel/Mutex.h"
#include "host/notify/IconPixels.h"

#include "MonitoredPrinters.h"
#include "TrayIcon.h"

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

void Append(const std::string& text) {
    const std::string log = host::InstallRoot() + "/helper.log";
    host::UniqueHandle out(host::CreateFileA(log.c_str(), host::GENERIC_WRITE, host::FILE_SHARE_READ, nullptr,
                                             host::OPEN_ALWAYS, host::FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out)
        return;
    host::SetFilePointer(out.get(), 0, nullptr, host::FILE_END);
    host::DWORD written = 0;
    host::WriteFile(out.get(), text.data(), static_cast<host::DWORD>(text.size()), &written, nullptr);
}

// A command file named without a directory stands in the temporary directory, where orbmon writes it.
host::HANDLE OpenCommandFile(const std::string& file) {
    host::HANDLE in = host::CreateFileA(file.c_str(), host::GENERIC_READ, host::FILE_SHARE_READ, nullptr,
                                        host::OPEN_EXISTING, host::FILE_ATTRIBUTE_NORMAL, nullptr);
    if (in != host::INVALID_HANDLE_VALUE || host::IsFullPath(file))
        return in;
    char temp[host::MAX_PATH + 1] = {};
    host::GetTempPathA(sizeof temp, temp);
    return host::CreateFileA((std::string(temp) + file).c_str(), host::GENERIC_READ, host::FILE_SHARE_READ,
                             nullptr, host::OPEN_EXISTING, host::FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The value of /F in the helper's own arguments (quoted), "" when there is none.
std::string CommandFileOption(const std::string& text) {
    for (std::size_t pos = text.find('/'); pos != std::string::npos; pos = text.find('/', pos + 1)) {
        if (pos + 1 >= text.size() || (text[pos + 1] != 'F' && text[pos + 1] != 'f'))
            continue;
        const auto open = text.find('"', pos);
        const auto close = open == std::string::npos ? open : text.find('"', open + 1);
        if (close != std::string::npos)
            return text.substr(open + 1, close - open - 1);
    }
    return {};
}

void Log(const std::string& line) {
    Append(line + "\n");
}

// /R on the command line or in the command file: the tray icon is off, nothing to stay for.
bool AsksNoTray(const std::string& commandLine, const std::string& fileText) {
    std::vector<std::string> words = host::SplitCommandLine(commandLine);
    for (std::size_t start = 0; start < fileText.size();) {
        std::size_t end = fileText.find('\n', start);
        if (end == std::string::npos)
            end = fileText.size();
        words.push_back(fileText.substr(start, end - start));
        start = end + 1;
    }
    for (std::string& word : words) {
        while (!word.empty() && (word.back() == '\r' || word.back() == ' '))
            word.pop_back();
        if (word == "/R" || word == "/r")
            return true;
    }
    return false;
}

// A self-contained installation whose root was removed (a test's) has no printers left to show.
bool InstallationGone() {
    const char* root = std::getenv("ORB_ROOT");
    struct stat info {};
    return root != nullptr && *root != '\0' && stat((std::string(root) + "/registry").c_str(), &info) != 0;
}

// Tray icon 700 + `selected` of the resource library, 32 x 32, as the tray protocol carries pixels.
TrayIcon::Pixmap LoadTrayIcon(const std::string& library, int selected) {
    static std::map<std::pair<std::string, int>, TrayIcon::Pixmap> loaded;
    if (auto found = loaded.find({library, selected}); found != loaded.end())
        return found->second;
    TrayIcon::Pixmap pixmap;
    if (host::HMODULE module =
            host::LoadLibraryExA(library.c_str(), nullptr, host::LOAD_LIBRARY_AS_DATAFILE)) {
        auto icon = static_cast<host::HICON>(
            host::LoadImageA(module, host::MAKEINTRESOURCEA(static_cast<host::WORD>(700 + selected)),
                             host::IMAGE_ICON_TYPE, 32, 32, 0));
        host::IconPixels pixels;
        if (icon != nullptr && host::GetIconPixels(icon, pixels)) {
            pixmap.width = pixels.width;
            pixmap.height = pixels.height;
            for (std::size_t i = 0; i < pixels.rgba.size(); i += 4)
                pixmap.argb.insert(pixmap.argb.end(), {pixels.rgba[i + 3], pixels.rgba[i], pixels.rgba[i + 1],
                                                       pixels.rgba[i + 2]});
        }
        if (icon != nullptr)
            host::DestroyIcon(icon);
        host::FreeLibrary(module);
    }
    return loaded[{library, selected}] = pixmap;
}

int StayResident() {
    char user[257] = {};
    host::DWORD size = sizeof user;
    host::GetUserNameA(user, &size);
    // One resident helper per user of the installation; the mutex goes with the process.
    host::UniqueHandle resident(
        host::CreateMutexA(nullptr, host::FALSE, (std::string("N_ORBIC1_Resident_") + user).c_str()));
    if (!resident || host::GetLastError() == host::ERROR_ALREADY_EXISTS) {
        Log("resident: another helper is resident");
        return 0;
    }
    TrayIcon tray;
    if (!tray.Start(Log)) {
        Log("resident: no session bus; not resident");
        return 0;
    }
    Log("resident: serving");
    for (;;) {
        if (InstallationGone())
            return 0;
        const std::vector<MonitoredPrinter> printers = ReadMonitoredPrinters();
        if (printers.empty()) {
            Log("resident: no printer left");
            return 0;
        }
        // The icon the preferences chose for the first printer.
        const MonitoredPrinter& first = printers.front();
        tray.Show(printers, first.resourceLibrary.empty()
                                ? TrayIcon::Pixmap{}
                                : LoadTrayIcon(first.resourceLibrary, first.trayIcon));
        tray.Serve(1000);
    }
}

} // namespace

int main() {
    const std::string commandLine = host::GetCommandLineA();
    Append("start: " + commandLine + "\n");
    const std::string file = CommandFileOption(host::SkipProgramName(commandLine.c_str()));
    std::string text;
    if (!file.empty()) {
        host::UniqueHandle in(OpenCommandFile(file));
        if (!in) {
            Append("file: missing " + file + "\n");
            return 1;
        }
        char chunk[1024];
        host::DWORD got = 0;
        while (host::ReadFile(in.get(), chunk, sizeof chunk, &got, nullptr) && got > 0)
            text.append(chunk, got);
        in.reset();
        std::size_t start = 0;
        while (start < text.size()) {
            auto end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(start, end - start);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            Append("file: " + line + "\n");
            start = end + 1;
        }
        // Deleted where it was found: by name, else in the temporary directory.
        if (!host::DeleteFileA(file.c_str())) {
            char temp[host::MAX_PATH + 1] = {};
            host::GetTempPathA(sizeof temp, temp);
            host::DeleteFileA((std::string(temp) + file).c_str());
        }
    }
    if (AsksNoTray(host::SkipProgramName(commandLine.c_str()), text))
        return 0;
    return StayResident();
}
