// The about box: on five lines, the versions of the installed printer support (driver package, the
// driver's settings module, this program, the communication library, the driver's rendering module).
// A line whose version is not found keeps the template's text.
#pragma once

#include "monitor/toolkit/CDialogBase.h"

#include <string>

class CAboutBox : public CDialogBase {
public:
    static constexpr host::WORD kTemplateId = 104;
    static constexpr int kDriverPackageLine = 289;   // "NVWVER" of the model's profile section
    static constexpr int kDriverSettingsLine = 290;  // the driver module "N_SENV"
    static constexpr int kMonitorLine = 291;         // this program's file
    static constexpr int kCommunicationLine = 292;   // the communication library
    static constexpr int kDriverRenderingLine = 293; // the driver module "N_SRCV"

    // No parent: the caller sets m_hParent before Run.
    CAboutBox();
    ~CAboutBox() override;

    // WM_INITDIALOG fills the lines; OK ends the box with 1, WM_CLOSE with 2.
    int DialogProc(host::HWND window, host::UINT msg, host::WPARAM wParam, host::LPARAM lParam) override;
    void OnAttach(host::HWND window) override;
    // Fills the five lines and shows the box; answers 1.
    virtual int GetVersionString();

    // The "ProductVersion" text of a file's version information (first translation): 1 with the text,
    // 0 with an empty text when the file, its version information or the text is missing.
    static int GetProductVersion(const char* path, std::string& version);
    // A component version record of the communication library as "major.minor" (minor in two digits
    // below 100); empty for a record shorter than 8 bytes.
    static std::string GetComponentVersionText(const host::BYTE* record, int length);

    host::HWND m_hDriverPackageLine = nullptr;
    host::HWND m_hDriverSettingsLine = nullptr;
    host::HWND m_hMonitorLine = nullptr;
    host::HWND m_hCommunicationLine = nullptr;
    host::HWND m_hDriverRenderingLine = nullptr;

private:
    std::string GetCommunicationVersion(const char* driverKey) const;
};
