// The consumables band of the status window, keeping its levels while the printer holds its status.
#include "monitor/toolkit/CConsumablesView.h"

#include "monitor/status/CStatusObject.h"

int CConsumablesView::SetViewStatus(CStatusObject* status) {
    // A held record carries the levels of a moment the printer froze; the last ones shown stay.
    if (status->hasRecord && status->record.holdFlag != 0)
        return 1;
    return CConsumablesViewBase::SetViewStatus(status);
}
