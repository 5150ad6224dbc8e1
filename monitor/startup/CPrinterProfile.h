// The identity of the monitored printer for the whole process, built once at start-up.
#pragma once

#include "host/base/WinTypes.h"

class CPrinterProfile {
public:
    static constexpr int kTextSize = 260;
    static constexpr int kNameSize = 320;

    // Stores the four names and the instance; -1 when a name is empty (nothing else is filled),
    // else 1 when both paths are found and 0 when not. A given path is taken as it is; a missing
    // profile file path is read from the registry, a missing resource library path looked up.
    int Build(host::HINSTANCE instance, const char* printer, const char* driver, const char* port,
              const char* model, const char* profileFile, const char* resourceLibrary);
    // Stores the target entry's key path and the driver key path; always succeeds.
    void SetTarget(const char* targetKey, const char* driverKey);

    char m_szPrinterName[kNameSize] = {};
    char m_szPortName[kNameSize] = {};
    char m_szDriverName[kTextSize] = {};
    char m_szModelName[kTextSize] = {};
    char m_szProfilePath[kTextSize] = {};
    char m_szResourcePath[kTextSize] = {};
    char m_szUserName[kTextSize] = {};
    char m_szTargetKey[kTextSize] = {};
    char m_szDriverKey[kTextSize] = {};
    host::HINSTANCE m_hInstance = nullptr;
    host::HMODULE m_hResource = nullptr;
    int m_nBuildResult = -1;
};

// The published profile (null until start-up publishes it).
CPrinterProfile* GetPrinterProfile();
void SetPrinterProfile(CPrinterProfile* profile);

// The process-wide copy of the profile file path, for the settings import.
const char* GetProfileFileCopy();
void SetProfileFileCopy(const char* path);
