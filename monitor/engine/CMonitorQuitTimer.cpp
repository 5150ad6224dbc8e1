// Monitor mode: whether to keep monitoring after each status, and the quit timer whose ticks end a hidden
// background monitor once printing is over.
#include "monitor/engine/CMonitor.h"

#include "monitor/bidi/CTraceScope.h"
#include "monitor/engine/TracedHandle.h"
#include "monitor/startup/CPrinterProfile.h"
#include "monitor/status/CStatusObject.h"

#include "host/base/Profile.h"
#include "host/window/MessageApi.h"

namespace {

// A category no status has, and that does not count as an error either.
constexpr int kCategoryQuietOther = 4;

// The categories that do not count as an error while nothing prints.
bool IsQuietCategory(int category) {
    return category == kMonitorCategoryReady || category == kMonitorCategoryWarning ||
           category == kMonitorCategoryCommError || category == kCategoryQuietOther;
}

} // namespace

int CMonitor::ReadProfileInt(const char* key, int defaultValue) {
    if (m_pProfile == nullptr || m_pProfile->m_szProfilePath[0] == '\0')
        return defaultValue;
    return static_cast<int>(host::GetPrivateProfileIntA(m_pProfile->m_szModelName, key, defaultValue,
                                                        m_pProfile->m_szProfilePath));
}

int CMonitor::GetTimeoutNum() {
    CTraceScope trace("CMonitor::GetTimeoutNum", 0);
    return ReadProfileInt("TIMEOUT", 0);
}

int CMonitor::IsNeedExtInfo(const char* profileFile) {
    CTraceScope trace("CMonitor::IsNeedExtInfo", 0);
    if (profileFile == nullptr || profileFile[0] == '\0' || m_pProfile == nullptr)
        return 0;
    return host::GetPrivateProfileIntA(m_pProfile->m_szModelName, "GetPrnInfo", 0, profileFile) == 1 ? 1 : 0;
}

void CMonitor::StartQuitTimer(host::HWND window, int seconds) {
    if (seconds <= 0)
        return;
    m_nQuitTicks = 0;
    // A TIMEOUT of 30 gives 30000 ms. If SetTimer fails, m_nQuitTimer is 0, which reads as no
    // timer, so a later status can try again.
    m_nQuitTimer = host::SetTimer(window, kQuitTimerId, static_cast<host::UINT>(seconds) * 1000u, nullptr);
}

void CMonitor::StopQuitTimer(host::HWND window) {
    if (m_nQuitTimer != 0)
        host::KillTimer(window, m_nQuitTimer);
    m_nQuitTimer = 0;
    m_nQuitTicks = 0;
}

int CMonitor::ChkKeepMonitor(int category, int notify, int printing, int sameStatus, int readResult,
                             host::HWND window) {
    CTraceScope trace("CMonitor::ChkKeepMonitor", 0);
    TraceLine(trace, "nStatusType : %d , nPopup : %d , nPrinting %d\n", category, notify, printing);
    TraceLine(trace, "nSameStatus : %d , nGetStatusRet : %d , hWnd %x\n", sameStatus, readResult,
              TracedHandle(window));
    int result = 1;
    if (m_bMonitorMode == 0) {
        result = 0;
    } else {
        if (sameStatus > 0) {
            ++m_nSameStatusCount;
            TraceLine(trace, "the same status continues. : %d count\n", m_nSameStatusCount);
        } else {
            m_nSameStatusCount = 0;
            TraceLine(trace, "status is changed. \n");
        }

        if (printing == kPrintingStatePrinting || printing == kPrintingStateSuspended) {
            TraceLine(trace, printing == kPrintingStatePrinting ? "*** PRINTING NOW ***\n"
                                                                : "*** SUSPEND PRINTING ***\n");
            StopQuitTimer(window);
        } else {
            TraceLine(trace, "*** NOT PRINTING NOW ***\n");
            const bool error = !IsQuietCategory(category);
            if (!error)
                TraceLine(trace, "Status is not Error or Comm/Conf Error\n");
            const int paused = ChkSpoolerPause();
            const int jobs = ChkSpoolerJob();
            const bool printFinished =
                m_nPrevPrinting == kPrintingStatePrinting && printing == kPrintingStateIdle;
            if (paused == 1 || error || jobs > 0) {
                TraceLine(trace, "*** ERROR NOW ***\n");
                if (printFinished) {
                    TraceLine(trace, "It regard as completing to print\n");
                    m_bPrintComplete = 1;
                }
                if (m_nQuitTimer != 0) {
                    TraceLine(trace, "Stop QuitTimer\n");
                    StopQuitTimer(window);
                }
            } else {
                TraceLine(trace, "Spooler is running, and no error, and no Job\n");
                if (printFinished) {
                    TraceLine(trace, "It regard as completing to print\n");
                    m_bPrintComplete = 1;
                } else if (m_nQuitTimer == 0) {
                    TraceLine(trace, "QuitTimer isn't set\n");
                    const int seconds = GetTimeoutNum();
                    if (seconds > 0) {
                        TraceLine(trace, "Set QuitTimer length(s) \n");
                        StartQuitTimer(window, seconds);
                    }
                }
            }
        }

        if (m_bPrintComplete != 0 &&
            IsNeedExtInfo(m_pProfile != nullptr ? m_pProfile->m_szProfilePath : "") == 1) {
            TraceLine(trace, "Print is complete and ExtInfo is needed\n");
            result = 0;
        } else if (notify == 0 && m_bPrintComplete != 0) {
            TraceLine(trace, "No popup and Printing complete\n");
            if (ChkSpoolerJob() <= 0) {
                TraceLine(trace, "It is no job in spooler\n");
                result = 0;
            } else if (m_nQuitTimer == 0) {
                TraceLine(trace, "QuitTimer isn't set\n");
                StartQuitTimer(window, GetTimeoutNum());
            }
        }
    }

    if (readResult > 0 && printing != kPrintingStateSuspended)
        m_nPrevPrinting = printing;
    m_bKeep = result;
    TraceLine(trace, "ChkKeepMonitor Return : %d\n", result);
    return result;
}

int CMonitor::ChkTimeout(host::HWND window, int category, int printing) {
    CTraceScope trace("CMonitor::ChkTimeout", 0);
    if (printing == kPrintingStatePrinting)
        return 0;
    const int paused = ChkSpoolerPause();
    const int jobs = ChkSpoolerJob();
    if (paused == 1 || category == kMonitorCategoryError || jobs > 0) {
        if (m_nQuitTimer != 0) {
            TraceLine(trace, "Stop the Quittimer\n");
            StopQuitTimer(window);
        }
        return 0;
    }

    // The limits are unsigned: a negative one in the profile file never ends monitoring.
    const auto limit = [this](const char* key, int defaultValue) {
        return static_cast<unsigned>(ReadProfileInt(key, defaultValue));
    };
    bool quit = false;
    if (jobs < 0) {
        quit = m_nQuitTicks > limit("TimeOutCount", 10);
        if (quit)
            TraceLine(trace, "It can't get JobInfo and it continues %d times on Quittimer\n",
                      static_cast<int>(m_nQuitTicks));
    } else {
        // A warning that lasts longer than "TimeOutCount" ends monitoring on its own; before that it is
        // taken like a ready status, so that with the usual settings a warning that nobody needs to see
        // (the window stays hidden) does not keep a background monitor alive longer than a ready printer.
        if (category == kMonitorCategoryWarning && m_nQuitTicks > limit("TimeOutCount", 10)) {
            TraceLine(trace, "Warnning continues %d times on Quittimer\n", static_cast<int>(m_nQuitTicks));
            quit = true;
        }
        const bool readyLike = category == kMonitorCategoryReady || category == kMonitorCategoryCommError ||
                               category == kMonitorCategoryWarning;
        if (!quit && readyLike && m_nQuitTicks > limit("TimeOutCountReadyErr", 1)) {
            TraceLine(trace, "No error or continues %d times on Quittimer\n", static_cast<int>(m_nQuitTicks));
            quit = true;
        }
    }
    if (!quit) {
        ++m_nQuitTicks;
        return 0;
    }
    TraceLine(trace, "TIMEOUT!!! Enter to Quit sequence\n");
    if (m_nQuitTimer != 0) {
        TraceLine(trace, "Stop the Quittimer\n");
        StopQuitTimer(window);
    }
    return 1;
}

int CMonitor::ResumeMon(host::HWND window) {
    CTraceScope trace("CMonitor::ResumeMon", 0);
    m_bPrintComplete = 0;
    m_bMonitorMode = 1;
    m_bKeep = 1;
    m_nPrevPrinting = kPrintingStateIdle;
    if (m_nQuitTimer != 0) {
        TraceLine(trace, "Reset the Quittimer\n");
        StopQuitTimer(window);
        StartQuitTimer(window, GetTimeoutNum());
    }
    return 1;
}

int CMonitor::CleanUp(host::HWND window) {
    CTraceScope trace("CMonitor::CleanUp", 0);
    // Also right when no timer runs: StopQuitTimer then only sets its two fields to zero.
    StopQuitTimer(window);
    return 1;
}
