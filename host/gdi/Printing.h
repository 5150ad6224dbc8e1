// Printing device contexts: a printer's pages drawn with the usual drawing calls and spooled as one job.
//
// A printer DC draws through cairo into a PDF document at the device mode's resolution; EndDoc hands
// the finished PDF to the spooler as a job of that printer (host/spooler), where the printer takes it.
#pragma once

#include "host/gdi/GdiTypes.h"
#include "host/spooler/DevMode.h"

namespace host {

struct DOCINFOA {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput;
    LPCSTR lpszDatatype;
    DWORD fwType;
};

inline constexpr int SP_ERROR = -1;

// Capabilities a printer answers besides those of Gdi.h.
inline constexpr int DT_RASPRINTER = 2;
inline constexpr int PHYSICALWIDTH = 110;
inline constexpr int PHYSICALHEIGHT = 111;
inline constexpr int PHYSICALOFFSETX = 112;
inline constexpr int PHYSICALOFFSETY = 113;

// CreateDCA: a DC for the printer named by `device` (the driver and port names are not needed to find
// it), with `devMode` or, when null, the printer's current device mode (DocumentPropertiesA). The page
// is dmPaperSize's (Letter, Legal, A3, A4, A5, B5; any other is A4), turned for DMORIENT_LANDSCAPE, at
// dmPrintQuality dpi across and dmYResolution dpi down (600 when not given). The whole page is
// printable. NULL with ERROR_INVALID_PRINTER_NAME when there is no such printer; display DCs are not
// offered here.
HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODEA* devMode);

// StartDocA: starts a job of the DC's printer: its id (> 0), or SP_ERROR when the DC is no printer DC,
// a document is already open, or the spooler refuses the job. lpszOutput is not a file to print into
// here: every job goes to the printer's queue.
int StartDocA(HDC hdc, const DOCINFOA* info);
// StartPage/EndPage: bracket each page; > 0 on success, SP_ERROR (or <= 0) outside a document.
int StartPage(HDC hdc);
int EndPage(HDC hdc);
// EndDoc: ends an open page, finishes the PDF and queues it with the job, whose page count is the pages
// ended: > 0, or SP_ERROR.
int EndDoc(HDC hdc);
// AbortDoc: drops the document and its job. DeleteDC of a DC with an open document does the same.
int AbortDoc(HDC hdc);

} // namespace host
