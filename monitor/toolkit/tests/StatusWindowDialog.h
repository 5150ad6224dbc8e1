// The fixture of the view tests: the status window's own template from the product's resource library
// (English unless a test switches), made headless and shown, with status objects made from status
// blocks and the model's profile file in a private root.
#pragma once

#include "monitor/startup/CPrinterProfile.h"
#include "monitor/status/CStatusInfo.h"
#include "monitor/status/tests/StatusBlockBuilder.h"
#include "monitor/toolkit/CIconAnimator.h"
#include "monitor/toolkit/CViewBase.h"

#include "host/base/module/Module.h"
#include "host/dialog/Dialog.h"
#include "host/gdi/Drawing.h"
#include "host/gdi/WindowPaint.h"
#include "host/window/MessageApi.h"
#include "host/window/Messages.h"
#include "host/window/WindowApi.h"
#include "testing/ScopedEnvironment.h"
#include "testing/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace viewtest {

inline constexpr char kModel[] = "NV5000";

struct Language {
    const char* library;
    const char* codePage;
    const char* languageId;
};
inline void PrintTo(const Language& language, std::ostream* out) {
    *out << "code page " << language.codePage;
}
inline const Language kEnglish{ORB_RESOURCE_EN, "1252", "0x0409"};
inline const Language kJapanese{ORB_RESOURCE_JP, "932", "0x0411"};

class StatusWindowDialog : public ::testing::Test {
protected:
    void SetUp() override {
        environment.Set("ORB_DISPLAY", "none");
        environment.Set("ORB_COMPUTERNAME", statustest::kTestComputer);
        profileFile = root.path() + "/NV5000.INI";
        WriteProfile("");
        Open(kEnglish);
    }
    void TearDown() override {
        Close();
        SetPrinterProfile(nullptr);
    }

    void Open(const Language& language) {
        Close();
        environment.Set("ORB_CODEPAGE", language.codePage);
        environment.Set("ORB_LANGID", language.languageId);
        environment.Set("ORB_DBCS", std::string(language.codePage) == "932" ? "1" : "0");
        module = host::LoadLibraryExA(language.library, nullptr, host::LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        profile.m_hResource = module;
        SetPrinterProfile(&profile);
        dialog = host::CreateDialogParamA(module, host::MAKEINTRESOURCEA(102), nullptr, Proc, 0);
        ASSERT_NE(dialog, nullptr);
        host::ShowWindow(dialog, host::SW_SHOWNORMAL);
        Pump();
    }
    void Close() {
        drawingView = nullptr;
        closeItemRequests = 0;
        closeItemEnabled = -1;
        if (dialog && host::IsWindow(dialog))
            host::DestroyWindow(dialog);
        dialog = nullptr;
        if (module)
            host::FreeLibrary(module);
        module = nullptr;
    }

    // The model's section of the profile file, holding `lines` ("Key=value" lines).
    void WriteProfile(const std::string& lines) {
        std::ofstream(profileFile) << "[" << kModel << "]\n" << lines;
    }
    ViewContext Context() const { return ViewContext{profileFile.c_str(), kModel}; }

    std::unique_ptr<CStatusObject> Make(const statustest::BlockFields& fields,
                                        const std::vector<std::pair<int, host::BYTE>>& bytes = {}) const {
        std::vector<host::BYTE> block = statustest::MakeStatusBlock(fields);
        for (auto [at, value] : bytes)
            block[at] = value;
        return info.CreateStatusObject(kStatusChannel, block.data(), static_cast<host::DWORD>(block.size()),
                                       0);
    }
    // A status the status thread sets without a block (10, 20, 30, 40).
    std::unique_ptr<CStatusObject> MakeInternal(host::DWORD number) const {
        return info.CreateStatusObject(0, nullptr, 0, number);
    }

    static void Pump() {
        host::MSG msg{};
        for (int i = 0; i < 1000 && host::PeekMessageA(&msg, nullptr, 0, 0, host::PM_REMOVE); ++i) {
            host::TranslateMessage(&msg);
            host::DispatchMessageA(&msg);
        }
    }
    void Repaint() {
        host::UpdateWindow(dialog);
        Pump();
    }
    host::HWND Item(int id) const { return host::GetDlgItem(dialog, id); }
    bool Visible(int id) const { return host::IsWindowVisible(Item(id)) != 0; }
    bool Enabled(int id) const { return host::IsWindowEnabled(Item(id)) != 0; }
    std::string Text(int id) const {
        char text[1100] = {};
        host::GetWindowTextA(Item(id), text, sizeof text);
        return text;
    }
    host::DWORD Style(int id) const {
        return static_cast<host::DWORD>(host::GetWindowLongA(Item(id), host::GWL_STYLE));
    }
    // The dialog as a snapshot paints it, kept under VIEWS_SNAPSHOTS when that is set.
    void Snapshot(const std::string& name) {
        Repaint();
        const char* kept = std::getenv("VIEWS_SNAPSHOTS");
        std::string dir = kept ? kept : root.path();
        ASSERT_TRUE(host::SnapshotWindowToPng(dialog, dir + "/" + name + ".png"));
    }
    // A control's top-left corner in the dialog's client area.
    host::POINT ClientPosition(int id) const {
        host::RECT r{};
        host::GetWindowRect(Item(id), &r);
        host::POINT p{r.left, r.top};
        host::ScreenToClient(dialog, &p);
        return p;
    }
    // The icons an animator cycles through.
    static std::vector<host::DWORD> IconsOf(const CIconAnimator& animator) {
        return std::vector<host::DWORD>(animator.m_pIconIds.get(),
                                        animator.m_pIconIds.get() + animator.m_nIconCount);
    }
    static host::COLORREF PixelOf(host::HWND window, int x, int y) {
        host::HDC dc = host::GetDC(window);
        host::COLORREF colour = host::GetPixel(dc, x, y);
        host::ReleaseDC(window, dc);
        return colour;
    }

    // The view that the dialog's WM_DRAWITEM goes to, as the status window hands it on.
    static inline CViewBase* drawingView = nullptr;
    // What the views asked of the window's Close item (WM_USER + 150): how often, and the last wParam.
    static inline int closeItemRequests = 0;
    static inline int closeItemEnabled = -1;

    orbtest::TempRoot root;
    orbtest::ScopedEnvironment environment;
    std::string profileFile;
    CPrinterProfile profile;
    CStatusInfo info;
    host::HMODULE module = nullptr;
    host::HWND dialog = nullptr;

private:
    static host::INT_PTR Proc(host::HWND, host::UINT msg, host::WPARAM wParam, host::LPARAM lParam) {
        if (msg == host::WM_INITDIALOG)
            return host::TRUE;
        if (msg == host::WM_USER + 150) {
            ++closeItemRequests;
            closeItemEnabled = static_cast<int>(wParam);
            return host::TRUE;
        }
        if (msg == host::WM_DRAWITEM && drawingView) {
            drawingView->DrawItem(static_cast<int>(wParam), reinterpret_cast<host::DRAWITEMSTRUCT*>(lParam));
            return host::TRUE;
        }
        return host::FALSE;
    }
};

} // namespace viewtest
