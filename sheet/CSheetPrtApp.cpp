// sheetprt's application object: its start-up reads the settings file and prints the sheet.
#include "sheet/CSheetPrtApp.h"

#include "host/base/Files.h"
#include "sheet/SheetSettings.h"
#include "sheet/StatusSheetPrinter.h"

host::BOOL CSheetPrtApp::InitInstance() {
    // The whole command line, unchanged, is the settings file's path.
    const char* path = m_lpCmdLine != nullptr ? m_lpCmdLine : "";
    SheetSettings settings;
    const SheetSettings::ReadResult read = settings.Read(path);
    if (read == SheetSettings::ReadResult::NotOpened)
        return host::FALSE;
    if (read == SheetSettings::ReadResult::Read)
        PrintStatusSheet(m_hInstance, settings);
    // The file was written for this run only.
    host::DeleteFileA(path);
    return host::FALSE;
}
