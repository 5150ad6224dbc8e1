// The preferences mode: the dialog for one printer, then the resident helper registered and started.
#include "monitor/prefs/RunPreferences.h"

#include "monitor/prefs/COrbEnvDlg.h"
#include "monitor/prefs/HelperRunEntry.h"
#include "monitor/startup/ResourceLibrary.h"

#include <cstdio>

int RunPreferences(const char* printer, const char* model, const char* port, const char* resourceLibrary) {
    COrbEnvDlg dialog(resourceLibrary, model, nullptr);
    if (!dialog.m_bValid)
        return 255;
    std::snprintf(dialog.m_szPrinterName, sizeof dialog.m_szPrinterName, "%s", printer);
    std::snprintf(dialog.m_szPortName, sizeof dialog.m_szPortName, "%s", port);
    // The lookup reads the dialog's m_szProfileFile, so it comes after the m_bValid check.
    std::snprintf(dialog.m_szDriverName, sizeof dialog.m_szDriverName, "%s",
                  GetDriverNameForModel(nullptr, model, dialog.m_szProfileFile).c_str());
    switch (dialog.DoModal()) {
    case 1:
        UpdateRunEntry(dialog.m_bTrayIconEnabled, printer, port, model);
        StartTrayProgram(dialog.m_bTrayIconEnabled, printer, port, model);
        return 0;
    case 2:
        return 1;
    default:
        return 253;
    }
}
