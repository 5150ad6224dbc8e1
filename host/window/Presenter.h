// What shows the windows: the window manager tells it what changed; it knows the screen.
//
// The headless presenter (the default) keeps windows off screen; an X11 presenter comes behind this
// interface with the display, and with drawing it learns about invalid regions too.
#pragma once

#include "host/window/UserTypes.h"

#include <memory>

namespace host {

class Presenter {
public:
    // What changed about a window.
    enum Change : unsigned {
        Created = 1,
        Destroyed = 2,
        Moved = 4,      // position or size
        Shown = 8,      // visibility or minimised/maximised state
        Restacked = 16, // Z order
        Retitled = 32,
        Activated = 64,
    };

    virtual ~Presenter() = default;
    // The screen in pixels; windows are placed on it.
    virtual SIZE ScreenSize() const = 0;
    // Called after the change, without any window manager lock held.
    virtual void WindowChanged(HWND hwnd, unsigned changes) = 0;
};

// The presenter in use; the headless one until another is set.
Presenter& CurrentPresenter();
void SetPresenter(std::shared_ptr<Presenter> presenter);

} // namespace host
