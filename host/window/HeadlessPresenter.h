// The presenter without a display: windows exist, move and show, and nothing is put on a screen.
#pragma once

#include "host/window/Presenter.h"

namespace host {

class HeadlessPresenter : public Presenter {
public:
    // The screen is 1024 x 768 pixels, the size the system's windows were laid out for, unless
    // ORB_SCREEN_SIZE gives another as WIDTHxHEIGHT.
    HeadlessPresenter();
    SIZE ScreenSize() const override { return screen_; }
    void WindowChanged(HWND, unsigned) override {}

private:
    SIZE screen_;
};

} // namespace host
