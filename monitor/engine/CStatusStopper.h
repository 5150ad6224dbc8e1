// Holds the status the status window shows against newer statuses from the printer: after a printer
// command from the window until the printer has acted on it, and after an automatic command until a
// status that matters at least as much arrives.
#pragma once

#include "monitor/status/CStatusObject.h"

#include <memory>

class CStatusStopper {
public:
    // Why a status is held.
    static constexpr int kNothingHeld = 0;
    static constexpr int kAfterWindowCommand = 1;
    static constexpr int kAfterAutoCommand1 = 2; // the status thread's command 1
    static constexpr int kAfterAutoCommand2 = 3; // the status thread's command 2

    CStatusStopper() = default;
    virtual ~CStatusStopper() = default;
    CStatusStopper(const CStatusStopper&) = delete;
    CStatusStopper& operator=(const CStatusStopper&) = delete;

    // Holds a copy of `status` for the reason `state`; answers the previous state. Without a copy (no
    // status, or no memory for it) nothing is held and the state becomes 0.
    int SetStopper(int state, const CStatusObject* status);
    // Holds nothing any more; answers the previous state.
    int CancelStopper();
    int GetStopperState() const { return m_nState; }
    // Whether the window takes `status` (1) or keeps the held one (0). `notify` is the window's
    // notification decision for it, `dialogType` the window's form (1 hidden, 2 compact, 3 expanded).
    // Taking a status for a held reason ends the hold.
    int AcceptStatus(const CStatusObject* status, int notify, int dialogType);

    int m_nState = kNothingHeld;
    std::unique_ptr<CStatusObject> m_pHeldStatus;
};
