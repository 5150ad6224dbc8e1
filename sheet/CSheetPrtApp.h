// The application object of sheetprt: its start-up prints the sheet and ends the program.
#pragma once

#include "sheet/CWinApp.h"

class CSheetPrtApp : public CWinApp {
public:
    // Reads the settings file named by the whole command line, prints the sheet, deletes the file, and
    // answers FALSE so that the program ends.
    host::BOOL InitInstance() override;
};
