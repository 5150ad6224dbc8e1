// The X11 display: with DISPLAY set (and ORB_DISPLAY not "none"), each visible top-level window of this
// process is an X11 window showing exactly the pixels host drew for it; mouse and keys on it become the
// usual messages. Without a display windows stay headless.
#pragma once

namespace host {

// Selects the X11 presenter once per process when a display is configured and can be opened; true when
// windows are shown on it. Dialog functions call it before making their windows.
bool SelectDisplayPresenter();

} // namespace host
