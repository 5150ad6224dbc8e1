// Building and publishing the monitored printer's identity for the process at start-up.
#include "monitor/startup/CPrinterProfile.h"

#include "monitor/startup/FixedText.h"
#include "monitor/startup/ResourceLibrary.h"

#include <cstring>

namespace {

CPrinterProfile* publishedProfile = nullptr;
char profileFileCopy[CPrinterProfile::kTextSize] = {};

bool IsEmpty(const char* text) {
    return text == nullptr || *text == '\0';
}

} // namespace

int CPrinterProfile::Build(host::HINSTANCE instance, const char* printer, const char* driver,
                           const char* port, const char* model, const char* profileFile,
                           const char* resourceLibrary) {
    // Checked before anything is stored, so a failed call on a filled profile leaves its earlier
    // names and paths in place.
    if (IsEmpty(printer) || IsEmpty(driver) || IsEmpty(port) || IsEmpty(model))
        return m_nBuildResult = -1;
    CopyFixed(m_szPrinterName, printer);
    CopyFixed(m_szDriverName, driver);
    CopyFixed(m_szPortName, port);
    CopyFixed(m_szModelName, model);
    m_hInstance = instance;

    bool found = true;
    // Only null asks for the lookup; an empty string counts as a given path. If the lookup fails,
    // the resource library is still looked for.
    if (profileFile != nullptr) {
        CopyFixed(m_szProfilePath, profileFile);
    } else if (!GetProfileFilePath(model, m_szProfilePath, sizeof m_szProfilePath)) {
        m_szProfilePath[0] = '\0';
        found = false;
    }
    if (resourceLibrary != nullptr)
        CopyFixed(m_szResourcePath, resourceLibrary);
    else if (!GetResourceLibraryPath(driver, model, m_szResourcePath, sizeof m_szResourcePath))
        found = false;
    return m_nBuildResult = found ? 1 : 0;
}

void CPrinterProfile::SetTarget(const char* targetKey, const char* driverKey) {
    CopyFixed(m_szTargetKey, targetKey);
    CopyFixed(m_szDriverKey, driverKey);
}

CPrinterProfile* GetPrinterProfile() {
    return publishedProfile;
}

void SetPrinterProfile(CPrinterProfile* profile) {
    publishedProfile = profile;
}

const char* GetProfileFileCopy() {
    return profileFileCopy;
}

void SetProfileFileCopy(const char* path) {
    CopyFixed(profileFileCopy, path);
}
