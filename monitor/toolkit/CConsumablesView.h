// The consumables band as the status window shows it: while the printer holds its status, the band goes
// on showing the levels it had.
#pragma once

#include "monitor/toolkit/CConsumablesViewBase.h"

class CConsumablesView : public CConsumablesViewBase {
public:
    // Changes nothing for a record whose hold flag is set: 1.
    int SetViewStatus(CStatusObject* status) override;
};
