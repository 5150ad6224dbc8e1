// What the status window and its view container ask of the upper band (the status view) beyond the
// operations every view has: the detail button and the printer control buttons.
#pragma once

#include "monitor/toolkit/CViewBase.h"

class CStatusBand {
public:
    CStatusBand() = default;
    virtual ~CStatusBand() = default;
    CStatusBand(const CStatusBand&) = delete;
    CStatusBand& operator=(const CStatusBand&) = delete;

    virtual CViewBase& View() = 0;
    // 1 shows the detail button (compact window), 0 hides it.
    virtual void ShowDetailButton(int flag) = 0;
    // Which printer control button `controlId` is: 1, 2, 3 (cancel from the status), 4 (cancel added by
    // the view), 0 none.
    virtual int GetButtonCommand(int controlId) = 0;
    // Enables or disables one button; id 0 sets the whole button row.
    virtual void EnableCommandButtons(int controlId, int enable) = 0;
    // Enables the buttons again as the status shows them; id 0 the whole row.
    virtual void RestoreCommandButtons(int controlId) = 0;
};

// The band over a concrete status view class that offers these operations by the same names.
template <class StatusView>
class CStatusBandOf final : public CStatusBand {
public:
    CViewBase& View() override { return m_View; }
    void ShowDetailButton(int flag) override { m_View.ShowDetailButton(flag); }
    int GetButtonCommand(int controlId) override { return m_View.GetButtonCommand(controlId); }
    void EnableCommandButtons(int controlId, int enable) override {
        m_View.EnableCommandButtons(controlId, enable);
    }
    void RestoreCommandButtons(int controlId) override { m_View.RestoreCommandButtons(controlId); }

    StatusView m_View;
};
