// A window's whole caption as a string, however long it is.
#pragma once

#include "host/window/UserTypes.h"

#include <string>

// Fills `caption` with the window's text; empty for an empty caption or no window.
void GetWindowCaption(host::HWND window, std::string& caption);
