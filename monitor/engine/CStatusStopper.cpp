// Holding the shown status against newer ones until the printer acted or a weightier status comes.
#include "monitor/engine/CStatusStopper.h"

#include "monitor/bidi/CTraceScope.h"

#include <new>
#include <utility>

namespace {

constexpr int kDialogHidden = 1;
constexpr int kDialogCompact = 2;

// Copies the status, or answers null when there is none or no memory for it.
std::unique_ptr<CStatusObject> CopyOf(const CStatusObject* status) {
    if (status == nullptr)
        return nullptr;
    try {
        return std::make_unique<CStatusObject>(*status);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Whether the printer reports something else than the held status: another status or changed
// consumables warnings, or other auxiliary codes.
bool DiffersFromHeld(const CStatusObject& status, const CStatusObject& held) {
    if (status.CompareWarnings(&held) != 0)
        return true;
    return status.record.auxCode1 != held.record.auxCode1 || status.record.auxCode2 != held.record.auxCode2;
}

} // namespace

int CStatusStopper::SetStopper(int state, const CStatusObject* status) {
    CTraceScope trace("CStatusStopper::SetStopper", 0);
    TraceLine(trace, "dwCondition : %d\n", state);
    const int previous = std::exchange(m_nState, state);
    m_pHeldStatus.reset();
    // State 0 holds nothing, whatever status comes with it.
    if (state == kNothingHeld)
        return previous;
    m_pHeldStatus = CopyOf(status);
    if (m_pHeldStatus == nullptr) {
        TraceLine(trace, "Setting failure. (Save status)\n");
        m_nState = kNothingHeld;
    }
    return previous;
}

int CStatusStopper::CancelStopper() {
    CTraceScope trace("CStatusStopper::CancelStopper", 0);
    const int previous = std::exchange(m_nState, kNothingHeld);
    m_pHeldStatus.reset();
    return previous;
}

int CStatusStopper::AcceptStatus(const CStatusObject* status, int notify, int dialogType) {
    const bool holding = m_nState >= kAfterWindowCommand && m_nState <= kAfterAutoCommand2;
    if (!holding || status == nullptr)
        return 1;
    // Nothing to compare with: the hold ends.
    if (m_pHeldStatus == nullptr) {
        CancelStopper();
        return 1;
    }
    if (m_nState == kAfterWindowCommand) {
        if (!DiffersFromHeld(*status, *m_pHeldStatus))
            return 0;
        CancelStopper();
        return 1;
    }
    const bool windowShowsNoHold =
        dialogType == kDialogHidden || (m_nState == kAfterAutoCommand2 && dialogType != kDialogCompact);
    if (windowShowsNoHold) {
        CancelStopper();
        return 1;
    }
    if (notify == 0)
        return 0;
    if (ComparePriority(status, m_pHeldStatus.get()) < 0)
        return 0;
    CancelStopper();
    return 1;
}
