// The monitor controller: decides at start whether this copy of orbmon monitors the printer or hands its
// request to the copy that already shows a status window, and in Monitor mode runs the quit timer that
// ends a hidden background monitor once printing is over.
#pragma once

#include "host/base/Handle.h"
#include "host/base/WinTypes.h"
#include "host/window/UserTypes.h"

class CPrinterProfile;
class CRequestBlock;
class CTraceScope;

class CMonitor {
public:
    // Start modes.
    static constexpr int kStatusWindowMode = 1;
    static constexpr int kMonitorMode = 5;
    // Timer ids: the quit timer on the status window, the pause timer on the delay window.
    static constexpr host::UINT_PTR kQuitTimerId = 9;
    static constexpr host::UINT_PTR kDelayTimerId = 7;
    // Job state of a queue whose jobs cannot be listed (-2) or that cannot be opened (-1).
    static constexpr int kJobsUnreadable = -2;
    static constexpr int kPrinterNotOpened = -1;

    explicit CMonitor(CPrinterProfile* profile);
    // Releases the start mutex as ReleaseInitMutex does, and ends the delay window.
    virtual ~CMonitor();
    CMonitor(const CMonitor&) = delete;
    CMonitor& operator=(const CMonitor&) = delete;

    // Mode 1 (status window) or 5 (Monitor mode): 1 when this process goes on monitoring, 0 when it is
    // to end (another copy took the request, or the instance table or the start failed).
    int Startup(int mode);
    // Asked by the status window after every status: 1 keep monitoring, 0 stop. `category` 0 ready,
    // 1 warning, 2 error, 3 communication error; `printing` 2 printing, 3 suspended, 0/1 not printing.
    int ChkKeepMonitor(int category, int notify, int printing, int sameStatus, int readResult,
                       host::HWND window);
    // One tick of the quit timer: 1 when the quit sequence is to start, else 0.
    int ChkTimeout(host::HWND window, int category, int printing);
    // Another copy asks to go on monitoring: switches to Monitor mode and restarts a running quit timer.
    int ResumeMon(host::HWND window);
    // Stops the quit timer as the status window ends; answers 1.
    int CleanUp(host::HWND window);
    // Gives up the start mutex once the status window is registered; answers 1.
    int ReleaseInitMutex();
    int IsKeepMonitor() const { return m_bKeep; }

    // 1 the printer's queue is paused, 0 not, -1 its state cannot be read.
    int ChkSpoolerPause();
    // The monitored printer's job state, counted on the server for a printer connected through a share
    // that has no jobs locally: 1 jobs, 0 none, -1 the printer cannot be opened, -2 jobs not readable.
    int ChkSpoolerJob();
    // The job state of one queue (see above); a lone status-check job counts as none.
    int ChkSpoolerJob(const char* printerName);
    // 1 when the profile file names a model whose "GetPrnInfo" is 1.
    int IsNeedExtInfo(const char* profileFile);
    // The quit timer period in seconds ("TIMEOUT"; 0 = no quit timer).
    int GetTimeoutNum();

    host::HWND m_hDelayWnd = nullptr;
    host::UniqueHandle m_hStartMutex;
    CPrinterProfile* m_pProfile = nullptr;
    int m_bPrintComplete = 0;
    int m_bMonitorMode = 0;
    int m_nPrevPrinting = 0;
    host::UINT_PTR m_nQuitTimer = 0;
    unsigned m_nQuitTicks = 0;
    int m_bKeep = 0;
    int m_nSameStatusCount = 0;

private:
    int Init(int mode);
    int SendParam(int mode);
    int SendData(host::HWND window, host::ULONG_PTR dataId, const CRequestBlock& block);
    int DelaySleep(host::HINSTANCE instance);
    static host::LRESULT DelayWndProc(host::HWND window, host::UINT message, host::WPARAM wParam,
                                      host::LPARAM lParam);
    // The instance table probe for a status window of this printer and user: 0 none, 1 found (in
    // *window), 2 the table is full or cannot be mapped.
    int ProbeStatusWindow(const CTraceScope& trace, host::HWND* window);
    void StartQuitTimer(host::HWND window, int seconds);
    void StopQuitTimer(host::HWND window);
    // An integer of the model's section in the profile file; the default when there is no profile file.
    int ReadProfileInt(const char* key, int defaultValue);

    // True while DelaySleep's message loop runs, so that only then the delay window's end ends the loop.
    bool m_bPausing = false;
};
