// A private installation for the preferences dialog: the model's profile file and driver key, the
// resident helper beside the profile, and the dialog run from the built resource libraries with a
// script of user actions played inside its modal loop.
#pragma once

#include "monitor/prefs/COrbEnvDlg.h"
#include "monitor/prefs/RunPreferences.h"
#include "monitor/startup/CRegistryKey.h"
#include "monitor/startup/ResidentHelper.h"
#include "monitor/startup/TargetEntries.h"

#include "host/base/Files.h"
#include "host/base/Paths.h"
#include "host/base/SystemInfo.h"
#include "host/dialog/Controls.h"
#include "host/dialog/Dialog.h"
#include "host/dialog/ListView.h"
#include "host/gdi/WindowPaint.h"
#include "host/kernel/Process.h"
#include "host/window/MessageApi.h"
#include "host/window/MessageBox.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

inline constexpr const char* kPrinter = "Office Printer";
inline constexpr const char* kPort = "LPT1:";
inline constexpr const char* kModel = "NV-5000";
inline constexpr const char* kDriverKey = "software\\NORVA\\ORB3\\Driver\\NORVA NV-5000";

class PreferencesFixture : public ::testing::Test {
public:
    // What the user does once the dialog is up; it then ends the dialog itself.
    using Script = std::function<void(COrbEnvDlg&, host::HWND)>;

protected:
    void SetUp() override {
        environment.Set("ORB_DISPLAY", "none");
        UseLanguage("English", ORB_RESOURCE_EN, "1252");
        std::filesystem::copy_file(HELPER_PROGRAM, root.path() + "/drive_c/ORB/N_ORBIC1.EXE");
    }

    // The profile file with the language and the model's settings; `language` adds its own lines.
    void UseLanguage(const char* language, const char* library, const char* codePage,
                     const std::string& languageLines = "SOUND=1\r\n") {
        environment.Set("ORB_CODEPAGE", codePage);
        std::filesystem::create_directories(root.path() + "/drive_c/ORB");
        // The library stands beside the profile file, as installed.
        const std::string name = std::filesystem::path(library).filename().string();
        std::filesystem::copy_file(library, root.path() + "/drive_c/ORB/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
        libraryPath = "C:\\ORB\\" + name;
        CRegistryKey(host::HKEY_LOCAL_MACHINE, "software\\NORVA\\ORB3\\Profile", 1)
            .WriteString(kModel, "C:\\ORB\\NV5000.INI");
        CRegistryKey(host::HKEY_LOCAL_MACHINE, kDriverKey, 1).WriteString("ModelID", kModel);
        std::ofstream ini(root.path() + "/drive_c/ORB/NV5000.INI", std::ios::binary | std::ios::trunc);
        ini << "[Language]\r\n"
            << language << "=" << (std::string(language) == "Japanese" ? "17,1" : "9,1") << "\r\n["
            << language << "]\r\nResDll=" << name << "\r\n"
            << languageLines << "[Install]\r\nDRVNAME=NORVA NV-5000\r\n[NV-5000]\r\n"
            << modelLines;
    }

    // Runs the preferences (RunPreferences) with `script` played once the dialog is up.
    int Run(Script script) {
        current = this;
        pending = std::move(script);
        host::SetTimer(nullptr, 0, 1, PlayScript);
        return RunPreferences(kPrinter, kModel, kPort, libraryPath.c_str());
    }

    // Presses a button of the dialog as the user does.
    static void Click(host::HWND dialog, int id) {
        host::SendMessageA(host::GetDlgItem(dialog, id), host::BM_CLICK, 0, 0);
    }
    // Clicks the text of a row of the event list.
    static void ClickRow(host::HWND dialog, int row) {
        const host::HWND list = host::GetDlgItem(dialog, 200);
        host::RECT label{};
        label.left = host::LVIR_LABEL;
        host::SendMessageA(list, host::LVM_GETITEMRECT, row, reinterpret_cast<host::LPARAM>(&label));
        host::SendMessageA(list, host::WM_LBUTTONDOWN, 0,
                           host::MAKELONG(static_cast<host::WORD>(label.left + 2),
                                          static_cast<host::WORD>((label.top + label.bottom) / 2)));
        host::SendMessageA(list, host::WM_LBUTTONUP, 0, 0);
    }
    // The row of a notification type, -1 when the list has none.
    static int RowOfType(COrbEnvDlg& dialog, int type) {
        for (int row = 0; row < dialog.m_notifyList.RowCount(); ++row)
            if (dialog.m_notifyList.TypeOf(row) == type)
                return row;
        return -1;
    }
    static std::string RowText(host::HWND dialog, int row, int column) {
        char text[260] = {};
        host::LVITEMA item{};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        host::SendMessageA(host::GetDlgItem(dialog, 200), host::LVM_GETITEMTEXTA, row,
                           reinterpret_cast<host::LPARAM>(&item));
        return text;
    }
    static void Snapshot(host::HWND window, const std::string& name) {
        if (const char* dir = std::getenv("PREFS_SNAPSHOTS"))
            host::SnapshotWindowToPng(window, std::string(dir) + "/" + name + ".png");
    }

    // The printer's target entry, made as start-up makes it.
    static std::string TargetKey() {
        char key[260] = {};
        GetTargetKey(kPrinter, kPort, kModel, key, sizeof key);
        return key;
    }
    static host::DWORD Notify(const char* name) {
        return CRegistryKey(host::HKEY_CURRENT_USER, (TargetKey() + "\\Notify").c_str())
            .ReadDword(name, 0xDEAD);
    }
    static host::DWORD Setting(const char* name) {
        return CRegistryKey(host::HKEY_CURRENT_USER, TargetKey().c_str()).ReadDword(name, 0xDEAD);
    }
    static std::string RunValue() {
        return CRegistryKey(host::HKEY_CURRENT_USER, kRunKey).ReadString(kPrinter, "<none>");
    }
    std::string HelperLog() const {
        std::ifstream in(root.path() + "/helper.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The helper's log once the helper started `starts` times has taken its last command file (it
    // deletes the file after logging its lines).
    std::string HelperLogAfter(int starts) const {
        for (int waited = 0; waited < 30000; waited += 10) {
            const std::string log = HelperLog();
            int count = 0;
            for (std::size_t at = log.find("start: "); at != std::string::npos;
                 at = log.find("start: ", at + 1))
                ++count;
            const std::size_t last = log.rfind("/F \"");
            if (count >= starts && last != std::string::npos) {
                const std::string file = log.substr(last + 4, log.find('"', last + 4) - last - 4);
                char temp[host::MAX_PATH + 1] = {};
                host::GetTempPathA(sizeof temp, temp);
                if (!std::filesystem::exists(host::ResolvePath((std::string(temp) + file).c_str())))
                    return log;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return HelperLog();
    }
    std::string MessageBoxLog() const {
        std::ifstream in(root.path() + "/run/messagebox.log", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
    std::string libraryPath;
    // The model's section of the profile file.
    std::string modelLines = "SoundNotifyEnable=1\r\nTrayIconEnable=1\r\nTrayIconSelected=1\r\nITEMNUM=4\r\n"
                             "ITEM004=1\r\nITEM007=2\r\nITEM009=0\r\nITEM011=1\r\n";

private:
    // The preferences dialog of this process, once it is shown.
    static host::HWND FindDialog() {
        host::HWND found = nullptr;
        host::EnumWindows(
            [](host::HWND window, host::LPARAM data) -> host::BOOL {
                host::DWORD owner = 0;
                host::GetWindowThreadProcessId(window, &owner);
                if (owner != host::GetCurrentProcessId() || !host::IsWindowVisible(window) ||
                    host::GetWindowLongPtrA(window, host::DWLP_USER) == 0)
                    return 1;
                *reinterpret_cast<host::HWND*>(data) = window;
                return 0;
            },
            reinterpret_cast<host::LPARAM>(&found));
        return found;
    }
    static void PlayScript(host::HWND, host::UINT, host::UINT_PTR id, host::DWORD) {
        const host::HWND dialog = FindDialog();
        if (dialog == nullptr)
            return; // not up yet
        host::KillTimer(nullptr, id);
        Script script = std::move(current->pending);
        script(*reinterpret_cast<COrbEnvDlg*>(host::GetWindowLongPtrA(dialog, host::DWLP_USER)), dialog);
    }

    static inline PreferencesFixture* current = nullptr;
    Script pending;
};
