// The presenter without a display: windows exist, move and show, and nothing is put on a screen.
#pragma once

#include "host/window/Presenter.h"

namespace host {

class HeadlessPresenter : public Presenter {
public:
    // The screen of the host settings (GetScreenSize: ORB_SCREEN, default 1024 x 768).
    SIZE ScreenSize() const override;
    void WindowChanged(HWND, unsigned) override {}
};

} // namespace host
