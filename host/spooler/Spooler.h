// The print spooler: printers, their level-2 information, jobs, pause and resume.
//
// A local store: printers are keys of HKEY_LOCAL_MACHINE "System\CurrentControlSet\Control\Print\Printers"
// (driver, port, print processor, attributes, status with the paused bit); jobs live in
// $ORB_ROOT/spool/, one folder per printer, a ".shd" file with the job's description and a ".spl" file
// with its data. Every process of one installation sees the same printers and jobs.
#pragma once

#include "host/base/SystemInfo.h"
#include "host/base/WinTypes.h"

namespace host {

struct PRINTER_DEFAULTSA {
    LPSTR pDatatype;
    void* pDevMode;
    DWORD DesiredAccess;
};

struct PRINTER_INFO_1A {
    DWORD Flags;
    LPSTR pDescription;
    LPSTR pName;
    LPSTR pComment;
};

struct PRINTER_INFO_2A {
    LPSTR pServerName;
    LPSTR pPrinterName;
    LPSTR pShareName;
    LPSTR pPortName;
    LPSTR pDriverName;
    LPSTR pComment;
    LPSTR pLocation;
    void* pDevMode;
    LPSTR pSepFile;
    LPSTR pPrintProcessor;
    LPSTR pDatatype;
    LPSTR pParameters;
    void* pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};

struct JOB_INFO_1A {
    DWORD JobId;
    LPSTR pPrinterName;
    LPSTR pMachineName;
    LPSTR pUserName;
    LPSTR pDocument;
    LPSTR pDatatype;
    LPSTR pStatus;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD TotalPages;
    DWORD PagesPrinted;
    SYSTEMTIME Submitted;
};

struct DOC_INFO_1A {
    LPSTR pDocName;
    LPSTR pOutputFile;
    LPSTR pDatatype;
};

inline constexpr DWORD PRINTER_ACCESS_ADMINISTER = 0x00000004;
inline constexpr DWORD PRINTER_ACCESS_USE = 0x00000008;
inline constexpr DWORD PRINTER_ALL_ACCESS = 0x000F000C;

inline constexpr DWORD PRINTER_STATUS_PAUSED = 0x00000001;
inline constexpr DWORD PRINTER_STATUS_PRINTING = 0x00000400;

inline constexpr DWORD PRINTER_ATTRIBUTE_QUEUED = 0x00000001;
inline constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;
inline constexpr DWORD PRINTER_ATTRIBUTE_NETWORK = 0x00000010;
inline constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
inline constexpr DWORD PRINTER_ATTRIBUTE_SHARED = 0x00000008;

inline constexpr DWORD PRINTER_CONTROL_PAUSE = 1;
inline constexpr DWORD PRINTER_CONTROL_RESUME = 2;
inline constexpr DWORD PRINTER_CONTROL_PURGE = 3;

inline constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;

inline constexpr DWORD JOB_STATUS_PAUSED = 0x00000001;
inline constexpr DWORD JOB_STATUS_SPOOLING = 0x00000008;
inline constexpr DWORD JOB_STATUS_PRINTING = 0x00000010;
inline constexpr DWORD JOB_STATUS_PRINTED = 0x00000080;

inline constexpr DWORD JOB_CONTROL_PAUSE = 1;
inline constexpr DWORD JOB_CONTROL_RESUME = 2;
inline constexpr DWORD JOB_CONTROL_CANCEL = 3;
inline constexpr DWORD JOB_CONTROL_DELETE = 5;

// OpenPrinterA: opens a printer by name; a name "\\server\queue" opens the local printer "queue" when
// no local printer has the whole name. FALSE with ERROR_INVALID_PRINTER_NAME when there is none.
BOOL OpenPrinterA(LPCSTR printerName, HANDLE* printer, const PRINTER_DEFAULTSA* defaults);
// ClosePrinter: closes a handle of OpenPrinterA.
BOOL ClosePrinter(HANDLE printer);

// GetPrinterA: levels 1 and 2, packed as Windows packs them (the strings follow the record in the
// buffer). A null or short buffer: FALSE, ERROR_INSUFFICIENT_BUFFER and the size needed in *needed.
BOOL GetPrinterA(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
// SetPrinterA: level 0 with PRINTER_CONTROL_PAUSE, _RESUME or _PURGE (other levels are not offered).
BOOL SetPrinterA(HANDLE printer, DWORD level, LPBYTE info, DWORD command);

// EnumJobsA: level 1, `count` jobs from position `firstJob`, in submission order, packed; the size
// protocol is that of GetPrinterA.
BOOL EnumJobsA(HANDLE printer, DWORD firstJob, DWORD count, DWORD level, LPBYTE buffer, DWORD size,
               LPDWORD needed, LPDWORD returned);
// SetJobA: with level 0, JOB_CONTROL_DELETE or _CANCEL removes the job, _PAUSE and _RESUME mark it.
BOOL SetJobA(HANDLE printer, DWORD jobId, DWORD level, LPBYTE info, DWORD command);

// EnumPrintersA: PRINTER_ENUM_LOCAL at levels 1 and 2, in name order, with GetPrinterA's size protocol.
BOOL EnumPrintersA(DWORD flags, LPSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                   LPDWORD returned);

// AddPrinterA: level 2 with name, port, driver and print processor ("WinPrint" when none); answers an
// open handle, or null with ERROR_PRINTER_ALREADY_EXISTS.
HANDLE AddPrinterA(LPSTR serverName, DWORD level, LPBYTE info);
// DeletePrinter: removes the printer and its queued jobs.
BOOL DeletePrinter(HANDLE printer);

// StartDocPrinterA / WritePrinter / EndDocPrinter: queue one job; the answer of StartDocPrinterA is
// its id (0 on failure). The job's machine is this computer and its user the logged-on user.
DWORD StartDocPrinterA(HANDLE printer, DWORD level, LPBYTE docInfo);
BOOL WritePrinter(HANDLE printer, LPVOID data, DWORD size, LPDWORD written);
BOOL EndDocPrinter(HANDLE printer);
// StartPagePrinter / EndPagePrinter: bracket each page of the open job (FALSE, ERROR_INVALID_PARAMETER
// without one); the job's TotalPages is the number of pages ended, recorded by EndDocPrinter (Windows
// counts them as they end), and stays as it was when no page was ended.
BOOL StartPagePrinter(HANDLE printer);
BOOL EndPagePrinter(HANDLE printer);

// Extensions of this spooler for the tools and the simulated printer (no Windows counterpart).
// Queues a job with the given owner, as a job sent from another computer would arrive.
DWORD SubmitJobAs(HANDLE printer, LPCSTR document, LPCSTR machine, LPCSTR user, DWORD pages, const void* data,
                  DWORD size);
// Marks a job as printing, with the pages printed so far.
BOOL SetJobProgress(HANDLE printer, DWORD jobId, DWORD status, DWORD pagesPrinted);
// The path of a job's data file, for the device that prints it.
BOOL GetJobDataPath(HANDLE printer, DWORD jobId, LPSTR path, DWORD size);

inline constexpr LONG ERROR_NOT_SUPPORTED = 50;
inline constexpr LONG ERROR_INVALID_LEVEL = 124;
inline constexpr LONG ERROR_PRINTER_ALREADY_EXISTS = 1802;
inline constexpr LONG ERROR_INVALID_PRINTER_COMMAND = 1803;

} // namespace host
